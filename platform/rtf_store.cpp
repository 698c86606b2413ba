#include "platform/rtf_store.h"

#include <span>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"

namespace qv {
namespace {
constexpr char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
    "\\viewkind4\\pard\\f0\\fs20 ";

// Destinations whose text is not part of the document's text.
constexpr const char* kSkippedDestinations[] = {
    "fonttbl",   "colortbl",     "stylesheet", "info",        "pict",
    "object",    "objdata",      "header",     "headerl",     "headerr",
    "headerf",   "footer",       "footerl",    "footerr",     "footerf",
    "footnote",  "fldinst",      "xmlnstbl",   "listtable",   "listoverridetable",
    "revtbl",    "rsidtbl",      "generator",  "themedata",   "colorschememapping",
    "datastore", "latentstyles", "pgdsctbl",   "filetbl",     "pntext",
    "pntxta",    "pntxtb",       "listtext",   "annotation",  "atnid",
    "atnauthor", "template",     "userprops",  "docvar",      "nonshppict",
    "shpinst",   "xe",           "tc",         "bkmkstart",   "bkmkend",
    "mmathPr",   "defchp",       "defpap",     "protusertbl", "panose",
    "falt",
};

// Control words that stand for one character.
struct SymbolWord {
    const char* word;
    char16_t ch;
};
constexpr SymbolWord kSymbolWords[] = {
    {"par", u'\n'},        {"line", u'\n'},       {"sect", u'\n'},    {"page", u'\n'},    {"row", u'\n'},
    {"tab", u'\t'},        {"cell", u'\t'},       {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003},
    {"enspace", 0x2002},   {"qmspace", 0x2005},   {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},    {"zwnj", 0x200C},   {"ltrmark", 0x200E},
    {"rtlmark", 0x200F},
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A printable ASCII character that stands for itself in RTF text.
bool IsPlainText(char c)
{
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

// IsPlainText as a table, for the runs of plain text.
constexpr auto kPlainText = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[size_t(c)] = c != '\\' && c != '{' && c != '}';
    return plain;
}();

// The leading bytes of data (at most count) that are plain text, taken 16 at a time while all 16 are,
// widened to characters at out; returns how many were taken (the rest of the run is for the caller).
qsizetype WidenPlainBlocks(const char* data, qsizetype count, char16_t* out)
{
    qsizetype k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i belowSpace = _mm_set1_epi8(0x1F); // bytes from 0x80 on compare as negative
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    for (; k + 16 <= count; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, belowSpace), _mm_cmplt_epi8(v, del));
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, open)),
                                             _mm_cmpeq_epi8(v, close));
        if (_mm_movemask_epi8(_mm_andnot_si128(special, printable)) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(v, zero));
    }
#else
    (void)data;
    (void)count;
    (void)out;
#endif
    return k;
}

// Reads one RTF document into plain text, handed to a sink in pieces as it is decoded. Iterative (no
// recursion), so deep nesting is harmless.
class RtfReader {
public:
    using Sink = std::function<void(QStringView)>;
    RtfReader(const QByteArray& rtf, const Sink& sink) : m_data(rtf), m_sink(sink), m_piece(size_t(kPiece)) {}

    void Read()
    {
        const char* data = m_data.constData();
        const qsizetype n = m_data.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = data[i];
            if (IsPlainText(c) && !m_state.skip && m_pendingSkip == 0) {
                // A run of printable ASCII: the bulk of most documents, copied as it is scanned.
                FlushBytes();
                // The run is found first, then widened into the piece in one go.
                char16_t* out = m_piece.data();
                qsizetype used = m_used;
                do {
                    if (used == kPiece) {
                        m_used = used;
                        FlushPiece();
                        used = 0;
                    }
                    const qsizetype limit = std::min(n, i + (kPiece - used));
                    qsizetype end = i + WidenPlainBlocks(data + i, limit - i, out + used);
                    const qsizetype tail = end;
                    while (end < limit && kPlainText[static_cast<unsigned char>(data[end])])
                        ++end;
                    const unsigned char* from = reinterpret_cast<const unsigned char*>(data) + tail;
                    std::copy(from, from + (end - tail), out + used + (tail - i));
                    used += end - i;
                    i = end;
                } while (i < n && IsPlainText(data[i]));
                m_used = used;
                continue;
            }
            if (c == '{') {
                FlushBytes();
                m_stack.push_back(m_state);
                m_pendingSkip = 0;
                ++i;
            } else if (c == '}') {
                FlushBytes();
                m_pendingSkip = 0;
                if (m_stack.empty())
                    break; // the end of the document
                m_state = m_stack.back();
                m_stack.pop_back();
                ++i;
                if (m_stack.empty())
                    break;
            } else if (c == '\\') {
                i = ReadControl(i + 1);
            } else if (c == '\r' || c == '\n' || c == '\0') {
                ++i;
            } else {
                if (static_cast<unsigned char>(c) >= 0x80)
                    EmitByte(static_cast<unsigned char>(c));
                else
                    Emit(QChar(static_cast<char16_t>(c)));
                ++i;
            }
        }
        FlushBytes();
        FlushPiece();
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 16;

    struct State {
        bool skip = false; // inside a destination whose text is dropped
        int uc = 1;        // fallback characters that follow a \uN
    };

    // Reads the control word or symbol after a backslash at i; returns the position after it.
    qsizetype ReadControl(qsizetype i)
    {
        const qsizetype n = m_data.size();
        if (i >= n)
            return i;
        const char c = m_data[i];
        if (IsLetter(c)) {
            const qsizetype wordStart = i;
            while (i < n && IsLetter(m_data[i]))
                ++i;
            const QByteArrayView word(m_data.constData() + wordStart, std::min<qsizetype>(i - wordStart, 32));
            bool hasParam = false;
            long long param = 0;
            bool negative = false;
            if (i < n && m_data[i] == '-' && i + 1 < n && IsDigit(m_data[i + 1])) {
                negative = true;
                ++i;
            }
            while (i < n && IsDigit(m_data[i])) {
                hasParam = true;
                if (param < 100000000000LL)
                    param = param * 10 + (m_data[i] - '0');
                ++i;
            }
            if (i < n && m_data[i] == ' ')
                ++i;
            param = std::clamp(negative ? -param : param, -2147483648LL, 2147483647LL);
            return Word(word, hasParam, static_cast<int>(param), i);
        }
        if (c != '\'')
            FlushBytes();
        switch (c) {
        case '\'': {
            if (i + 2 < n && HexDigitValue(m_data[i + 1]) >= 0 && HexDigitValue(m_data[i + 2]) >= 0) {
                EmitByte(static_cast<unsigned char>(HexDigitValue(m_data[i + 1]) * 16 +
                                                    HexDigitValue(m_data[i + 2])));
                return i + 3;
            }
            // A broken escape: drop it with the hex digit that follows, if any.
            return i + 1 < n && HexDigitValue(m_data[i + 1]) >= 0 ? i + 2 : i + 1;
        }
        case '\\':
        case '{':
        case '}':
            Emit(QChar(static_cast<char16_t>(c)));
            return i + 1;
        case '~':
            Emit(QChar(0x00A0));
            return i + 1;
        case '_':
            Emit(QChar(0x2011));
            return i + 1;
        case '-': // optional hyphen: not part of the text, but counts as a fallback character
            if (!m_state.skip && m_pendingSkip > 0)
                --m_pendingSkip;
            return i + 1;
        case '*':
            m_state.skip = true;
            return i + 1;
        case '\r':
        case '\n':
            Emit(QChar(u'\n'));
            return i + 1;
        default:
            return i + 1;
        }
    }

    qsizetype Word(QByteArrayView word, bool hasParam, int param, qsizetype next)
    {
        FlushBytes();
        if (word == "bin") {
            // Binary data: skip its bytes whatever the destination.
            const qsizetype count = hasParam && param > 0 ? param : 0;
            return std::min(m_data.size(), next + count);
        }
        if (word == "uc") {
            if (hasParam)
                m_state.uc = std::clamp(param, 0, 16);
            return next;
        }
        if (word == "u") {
            if (!hasParam || param < -32768 || param > 65535)
                return next; // not a UTF-16 code unit: ignored, with no fallback to skip
            const int code = param < 0 ? param + 65536 : param;
            Emit(QChar(static_cast<char16_t>(code & 0xFFFF)));
            if (!m_state.skip)
                m_pendingSkip = m_state.uc;
            return next;
        }
        if (word == "ansicpg") {
            if (hasParam)
                SetCodePage(param);
            return next;
        }
        for (const SymbolWord& symbol : kSymbolWords) {
            if (word == symbol.word) {
                Emit(QChar(symbol.ch));
                return next;
            }
        }
        for (const char* skipped : kSkippedDestinations) {
            if (word == skipped) {
                m_state.skip = true;
                return next;
            }
        }
        // Any other control word is formatting; it still counts as a fallback character.
        if (!m_state.skip && m_pendingSkip > 0)
            --m_pendingSkip;
        return next;
    }

    void SetCodePage(int codePage)
    {
        m_codePage = codePage;
        m_decoder.reset();
        if (codePage != 1252 && codePage > 0) {
            m_decoder = std::make_unique<QStringDecoder>(QByteArrayLiteral("windows-") +
                                                         QByteArray::number(codePage));
            if (!m_decoder->isValid())
                m_decoder =
                    std::make_unique<QStringDecoder>(QByteArrayLiteral("CP") + QByteArray::number(codePage));
            if (!m_decoder->isValid())
                m_decoder.reset();
        }
    }

    // One character of the text, unless it is dropped as a destination's text or as a \uN fallback.
    void Emit(QChar ch)
    {
        if (m_state.skip)
            return;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        FlushBytes();
        Put(ch.unicode());
    }

    void Put(char16_t ch)
    {
        if (m_used == kPiece)
            FlushPiece();
        m_piece[size_t(m_used++)] = ch;
    }

    void FlushPiece()
    {
        if (m_used > 0)
            m_sink(QStringView(m_piece.data(), m_used));
        m_used = 0;
    }

    // One byte of the document's code page; consecutive bytes are decoded together so that double-byte
    // code pages read correctly.
    void EmitByte(unsigned char byte)
    {
        if (m_state.skip)
            return;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        m_bytes.append(static_cast<char>(byte));
    }

    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString decoded = m_decoder ? QString(m_decoder->decode(m_bytes)) : FromWindows1252(m_bytes);
        m_bytes.clear();
        for (const QChar ch : decoded)
            Put(ch.unicode());
    }

    const QByteArray& m_data;
    std::vector<State> m_stack;
    State m_state;
    int m_pendingSkip = 0;
    int m_codePage = 1252;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_bytes;
    const Sink& m_sink;
    std::vector<char16_t> m_piece; // the text not yet handed to the sink
    qsizetype m_used = 0;
};
} // namespace

namespace {
// The RTF document of a text appended in pieces, handed to the sink in pieces of about 64 KiB, so
// that a large text is never held twice in memory. The pieces may be cut anywhere, even inside a
// "\r\n" pair: the document is the one of the joined text.
class RtfEncoder {
public:
    using Sink = std::function<bool(const char*, qsizetype)>;
    // header: the document starts with the RTF header; without it the bytes are those of text inside
    // a document (see RtfStore::AppendRtfBody).
    explicit RtfEncoder(Sink sink, bool header = true) : m_sink(std::move(sink)), m_buffer(size_t(kChunk + 32))
    {
        if (header) {
            std::memcpy(m_buffer.data(), kHeader, sizeof(kHeader) - 1);
            m_used = sizeof(kHeader) - 1;
        }
    }

    // False once the sink has failed.
    bool Append(QStringView text)
    {
        char* buffer = m_buffer.data();
        qsizetype used = m_used;
        const auto put = [&](const char* bytes, qsizetype count) {
            std::memcpy(buffer + used, bytes, size_t(count));
            used += count;
        };
        const char16_t* data = text.utf16();
        const qsizetype n = text.size();
        // The state in locals: the bytes written through buffer could alias the members, which would
        // have them read again for every character.
        bool ok = m_ok;
        bool pendingReturn = m_pendingReturn;
        for (qsizetype i = 0; i < n && ok; ++i) {
            if (used >= kChunk) {
                ok = m_sink(buffer, used);
                used = 0;
            }
            const char16_t u = data[i];
            if (pendingReturn) {
                // A "\r" that ended the previous piece: one paragraph, with this "\n" if it is one.
                pendingReturn = false;
                put("\\par\r\n", 6);
                if (u == u'\n')
                    continue;
            }
            if (u >= 0x20 && u < 0x7F && u != u'\\' && u != u'{' && u != u'}') {
                buffer[used++] = static_cast<char>(u);
            } else if (u == u'\r' && i + 1 == n) {
                pendingReturn = true;
            } else if (u == u'\r' || u == u'\n') {
                if (u == u'\r' && data[i + 1] == u'\n')
                    ++i;
                put("\\par\r\n", 6);
            } else {
                used = PutRtfCharacter(buffer + used, u) - buffer;
            }
        }
        m_used = used;
        m_ok = ok;
        m_pendingReturn = pendingReturn;
        return m_ok;
    }
    // Ends the document and hands over the rest; false when the sink failed at any point.
    bool Finish()
    {
        EndPendingReturn();
        std::memcpy(m_buffer.data() + m_used, "}\r\n", 3);
        m_used += 3;
        return Flush();
    }
    // Hands over the bytes so far, a "\r" that ended the text written as a paragraph.
    bool FinishBody()
    {
        EndPendingReturn();
        return Flush();
    }
    // Bytes of text encoded elsewhere (RtfStore::AppendRtfBody), written after what was appended so
    // far; a "\r" that ended it becomes a paragraph, as the next character is not a "\n".
    bool AppendEncoded(const char* bytes, qsizetype count)
    {
        EndPendingReturn();
        if (!Flush())
            return false;
        m_ok = count == 0 || m_sink(bytes, count);
        return m_ok;
    }

private:
    void EndPendingReturn()
    {
        if (m_pendingReturn) {
            m_pendingReturn = false;
            std::memcpy(m_buffer.data() + m_used, "\\par\r\n", 6);
            m_used += 6;
        }
    }
    bool Flush()
    {
        if (m_ok && m_used > 0)
            m_ok = m_sink(m_buffer.data(), m_used);
        m_used = 0;
        return m_ok;
    }

    static constexpr qsizetype kChunk = qsizetype(1) << 16;
    Sink m_sink;
    std::vector<char> m_buffer; // room for the longest escape past the flush point
    qsizetype m_used = 0;
    bool m_pendingReturn = false;
    bool m_ok = true;
};
} // namespace

struct RtfFileWriter::Impl {
    explicit Impl(const QString& path)
        : file(path), encoder([this](const char* bytes, qsizetype count) { return Write(bytes, count); })
    {
        opened = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool Write(const char* bytes, qsizetype count)
    {
        if (file.write(bytes, count) != count)
            return false;
        written += count;
        // The system is asked to start writing what is written so far to the disk, a few megabytes at
        // a time, while the rest is composed: the wait for the whole file to reach the disk before it
        // replaces the old one is then short. Only a hint.
        if (written - sent >= kWriteBehind) {
#ifdef SYNC_FILE_RANGE_WRITE
            if (const int fd = file.handle(); fd >= 0)
                ::sync_file_range(fd, sent, written - sent, SYNC_FILE_RANGE_WRITE);
#endif
            sent = written;
        }
        return true;
    }

    static constexpr qint64 kWriteBehind = qint64(8) << 20;
    QSaveFile file;
    RtfEncoder encoder;
    qint64 written = 0; // bytes written to the file
    qint64 sent = 0;    // bytes the system was asked to start writing to the disk
    bool opened = false;
    bool ok = true;
};

RtfFileWriter::RtfFileWriter(const QString& path) : d(std::make_unique<Impl>(path)) {}

RtfFileWriter::~RtfFileWriter()
{
    if (d->opened)
        d->file.cancelWriting();
}

bool RtfFileWriter::Append(QStringView text)
{
    if (d->opened && d->ok)
        d->ok = d->encoder.Append(text);
    return d->opened && d->ok;
}

bool RtfFileWriter::AppendEncoded(QByteArrayView bytes)
{
    if (d->opened && d->ok)
        d->ok = d->encoder.AppendEncoded(bytes.data(), bytes.size());
    return d->opened && d->ok;
}

namespace {
// The file a new one is about to replace, held open so that the system frees the old file's blocks
// when it is let go (ReleaseLater) rather than while the new file is put in its place. -1 when there
// is none (or it is not a plain file).
int HoldReplacedFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < (qint64(1) << 20))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lets a held file go on a thread of its own: freeing a large file's blocks takes a while.
void ReleaseLater(int fd)
{
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
}
} // namespace

bool RtfFileWriter::Commit(QString* error)
{
    const bool written = d->opened && d->ok && d->encoder.Finish();
    const int replaced = written ? HoldReplacedFile(d->file.fileName()) : -1;
    const bool committed = written && d->file.commit();
    ReleaseLater(replaced);
    if (!committed) {
        if (error)
            *error = d->file.errorString();
        if (d->opened)
            d->file.cancelWriting();
        d->opened = false;
        return false;
    }
    d->opened = false;
    return true;
}

QByteArray RtfStore::ToRtf(const QString& text)
{
    QByteArray out;
    out.reserve(sizeof(kHeader) + text.size() + text.size() / 8 + 8);
    RtfEncoder encoder([&out](const char* bytes, qsizetype count) {
        out.append(bytes, count);
        return true;
    });
    encoder.Append(text);
    encoder.Finish();
    return out;
}

void RtfStore::AppendRtfBody(QStringView text, QByteArray& out)
{
    RtfEncoder encoder(
        [&out](const char* bytes, qsizetype count) {
            out.append(bytes, count);
            return true;
        },
        false);
    encoder.Append(text);
    encoder.FinishBody();
}

QString RtfStore::FromRtf(const QByteArray& rtf)
{
    QString text;
    text.reserve(rtf.size()); // every character of the text takes at least one byte of the document
    DecodeRtf(rtf, [&text](QStringView piece) { text.append(piece); });
    return text;
}

void RtfStore::DecodeRtf(const QByteArray& rtf, const std::function<void(QStringView)>& sink)
{
    RtfReader reader(rtf, sink);
    reader.Read();
}

bool RtfStore::IsRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

QString RtfStore::DecodeFileBytes(const QByteArray& bytes)
{
    if (IsRtf(bytes))
        return FromRtf(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return FromWindows1252(bytes);
}

bool RtfStore::Save(const QString& path, const QString& text, QString* error)
{
    const QStringView parts[] = {text};
    return SaveParts(path, parts, error);
}

bool RtfStore::SaveParts(const QString& path, std::span<const QStringView> parts, QString* error)
{
    RtfFileWriter writer(path);
    for (QStringView part : parts)
        writer.Append(part);
    return writer.Commit(error);
}

bool RtfStore::Load(const QString& path, QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    text = DecodeFileBytes(bytes);
    return true;
}
} // namespace qv
