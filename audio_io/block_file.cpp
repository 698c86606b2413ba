/*
 * Turns the main frame's table of sound blocks into tagged text plus one wave file of samples, and
 * reads both back. The text side builds or parses the entries, and RtfStore handles the storage.
 * The wave side joins the sample arrays end to end, with nothing in the file to mark where a block
 * begins; only the index ranges of the table tell that. Loading therefore needs the table entries
 * in place before the samples are read. Both loaders check everything they read before they change
 * the caller's data.
 */
#include "audio_io/block_file.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstring>

#include "app/main_frame_edits.h"
#include "app/wave_file.h"
#include "platform/rtf_store.h"

namespace {
const char* TypeName(int type)
{
    switch (type) {
    case 0:
        return "ByteBlock";
    case 2:
        return "DWordBlock";
    // Every value other than 0 and 2 is written as a word block, so an unknown type does not
    // survive a save and load.
    default:
        return "WordBlock";
    }
}

QString Tag(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype begin = text.indexOf(open);
    // A missing opening or closing tag gives a null string, which TagInt turns into 0. Only the
    // first occurrence is read.
    if (begin < 0)
        return QString();
    const qsizetype from = begin + open.size();
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), from);
    return end < 0 ? QString() : text.mid(from, end - from);
}

int TagInt(const QString& text, const QString& tag)
{
    // Text that is no number, or one outside the range of int, also gives 0, so a caller cannot
    // tell it from a written zero.
    return Tag(text, tag).trimmed().toInt();
}
} // namespace

QString BuildBlockTableText(const std::vector<BLOCKNAME>& blocks, bool differential, const QDateTime& when)
{
    // A fixed locale keeps the day and month names in English whatever the system language is.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("<Quavelux  Block table creationDate=") +
                   c.toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'")) +
                   QLatin1Char('>') + crlf + crlf;
    for (const BLOCKNAME& b : blocks) {
        // An entry with equal indexes ends the table, even when it is not at index 0.
        if (b.StartIndex == b.EndIndex)
            break;
        // Formed in 64 bits: an entry is written as it stands, whatever its range.
        const int64_t start = differential ? 0 : b.StartIndex;
        // With differential set, an entry from 100 to 8100 is written as 0 to 8000, so its length
        // is kept and its place in the sound is not.
        const int64_t end = differential ? int64_t(b.EndIndex) - b.StartIndex : b.EndIndex;
        auto line = [&](const char* tag, const QString& value) {
            const QString t = QString::fromLatin1(tag);
            text += QStringLiteral("\t<") + t + QLatin1Char('>') + value + QStringLiteral("</") + t +
                    QLatin1Char('>') + crlf;
        };
        text += QStringLiteral("<Block>") + crlf;
        line("ID", QString::number(uint32_t(b.ID)));
        line("Name", b.Name);
        line("StartIndex", QString::number(uint32_t(start)));
        line("EndIndex", QString::number(uint32_t(end)));
        line("BlockType", QString::fromLatin1(TypeName(b.BlockType)));
        line("Freq", QString::number(uint32_t(b.Freq)));
        line("NbByte", QString::number(uint32_t(b.NbByte)));
        line("NbChannel", QString::number(uint32_t(b.NbChannel)));
        text += QStringLiteral("</Block>") + crlf + crlf;
    }
    return text;
}

std::vector<BLOCKNAME> ParseBlockTableText(const QString& text, bool differential, int currentType,
                                           int capacity)
{
    std::vector<BLOCKNAME> blocks;
    // Carried from block to block: a block with an unknown type name takes the type of the one
    // before it, and the first takes currentType.
    int type = currentType;
    qsizetype at = 0;
    while (int(blocks.size()) < capacity) {
        const qsizetype begin = text.indexOf(QStringLiteral("<Block>"), at);
        if (begin < 0)
            break;
        // A block without its closing tag ends the parse, and the blocks read before it are kept.
        const qsizetype end = text.indexOf(QStringLiteral("</Block>"), begin);
        if (end < 0)
            break;
        // The body stops before the closing tag, so a field missing from this block cannot be
        // taken from the next one.
        const QString body = text.mid(begin, end - begin);
        BLOCKNAME b;
        b.ID = TagInt(body, QStringLiteral("ID"));
        b.Name = Tag(body, QStringLiteral("Name"));
        b.StartIndex = TagInt(body, QStringLiteral("StartIndex"));
        b.EndIndex = TagInt(body, QStringLiteral("EndIndex"));
        const QString typeName = Tag(body, QStringLiteral("BlockType"));
        if (typeName == u"ByteBlock")
            type = 0;
        else if (typeName == u"WordBlock")
            type = 1;
        else if (typeName.contains(QStringLiteral("DWordBlock")))
            type = 2;
        b.BlockType = type;
        b.Freq = TagInt(body, QStringLiteral("Freq"));
        b.NbByte = TagInt(body, QStringLiteral("NbByte"));
        b.NbChannel = TagInt(body, QStringLiteral("NbChannel"));
        // Only a range that is one can be made relative; any other is kept as read, for the loader to
        // refuse, and never computed with (the difference could overflow).
        if (differential && b.StartIndex >= 0 && b.EndIndex >= b.StartIndex) {
            // The end is changed first because it needs the old start: 100 to 8100 becomes 0 to
            // 8000.
            b.EndIndex -= b.StartIndex;
            b.StartIndex = 0;
        }
        blocks.push_back(b);
        // Skips the eight characters of the closing tag, so the next search starts behind this
        // block.
        at = end + 8;
    }
    return blocks;
}

QString BlockWaveFileName(const QString& blockTablePath)
{
    QString name = blockTablePath;
    // The last match in any letter case is replaced, so "blk_a.BLK" gives "blk_a.wav". A name
    // without a match gets the extension appended.
    const qsizetype at = name.lastIndexOf(QStringLiteral("blk"), -1, Qt::CaseInsensitive);
    if (at >= 0)
        name.replace(at, 3, QStringLiteral("wav"));
    else
        name += QStringLiteral(".wav");
    return name;
}

bool SaveBlockTableFile(const QString& path, const std::vector<BLOCKNAME>& blocks, bool differential,
                        const QDateTime& when, QString* error)
{
    return qv::RtfStore::Save(path, BuildBlockTableText(blocks, differential, when), error);
}

bool LoadBlockTableFile(const QString& path, bool differential, int currentType,
                        std::vector<BLOCKNAME>& blocks, QString* error)
{
    QString text;
    if (!qv::RtfStore::Load(path, text, error))
        return false;
    // Anything from the first null character on is cut off before the header check and the parse.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // Must match the header written by BuildBlockTableText, including its two blanks. The date
    // after it is not read.
    if (!text.contains(QStringLiteral("<Quavelux  Block table"))) {
        if (error)
            *error = QStringLiteral("%1 is not a block table file.").arg(QFileInfo(path).fileName());
        return false;
    }
    std::vector<BLOCKNAME> read = ParseBlockTableText(text, differential, currentType);
    for (const BLOCKNAME& b : read) {
        // Ranges the parser left as read because they were negative or reversed are caught here.
        // Equal indexes pass, as an empty block is valid, and so does a table without blocks.
        if (b.StartIndex < 0 || b.EndIndex < b.StartIndex || b.Freq < 0 || b.NbByte < 0 || b.NbChannel < 0) {
            if (error)
                *error = QStringLiteral("%1: block %2 has a bad range or format.")
                             .arg(QFileInfo(path).fileName())
                             .arg(b.ID);
            return false;
        }
    }
    // The caller's table is replaced only after every block has passed, so one bad block leaves it
    // whole.
    blocks = std::move(read);
    return true;
}

namespace {
template <class T> void AppendArray(std::vector<uint8_t>& out, const std::vector<T>& a)
{
    // Samples are copied as they lie in memory, so T must be a plain number type and the bytes
    // keep the machine's order.
    const size_t at = out.size();
    out.resize(at + a.size() * sizeof(T));
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!a.empty())
        std::memcpy(out.data() + at, a.data(), a.size() * sizeof(T));
}

template <class T> void TakeArray(std::vector<T>& a, const uint8_t* from, size_t frames)
{
    // The resize also drops samples held before, so an entry of zero frames ends up with an empty
    // array. The source must hold at least frames times the size of T.
    a.resize(frames);
    if (frames)
        std::memcpy(a.data(), from, frames * sizeof(T));
}
} // namespace

namespace {
// Bytes of one frame of a block type: 1, 2 or 4; 0 for an unknown type.
uint32_t FrameBytesOfType(int32_t type)
{
    switch (type) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// The wave format of the table's samples: the format the first entry records, when it describes frames
// of that entry's type; otherwise the format given (the sound's), when its frames have that size.
// Every non-empty entry must hold frames of the same size. False with the reason when the samples
// cannot go into one wave file.
bool BlockWaveFormat(const CMainFrameEdits& edits, uint32_t rate, uint32_t channels, uint32_t bytesPerSample,
                     WAVEFORMATEX& wfx, QString* error)
{
    // The samples of the first entry tell whether the table holds any (a table read without its wave
    // file has none).
    if (edits.BlockLength(0) == 0) {
        if (error)
            *error = QStringLiteral("Error: no Block wav file loaded!");
        return false;
    }
    const BLOCKNAME& first = edits.m_blocks[0];
    const uint32_t frameBytes = FrameBytesOfType(first.BlockType);
    // The arguments are 64 bits wide so that signed entry fields and unsigned parameters both
    // arrive unchanged, and negative fields are refused. An unknown block type has a frame size of
    // 0, which no format matches.
    const auto fits = [frameBytes](int64_t r, int64_t c, int64_t b) {
        return r > 0 && r <= 0x7FFFFFFF && (c == 1 || c == 2) && (b == 1 || b == 2) && c * b == frameBytes;
    };
    // The type alone does not settle the format: a two-byte frame can be 8-bit stereo or 16-bit
    // mono. The entry's own record decides when it agrees with the size, and the caller's values
    // are the fallback.
    if (fits(first.Freq, first.NbChannel, first.NbByte)) {
        rate = uint32_t(first.Freq);
        channels = uint32_t(first.NbChannel);
        bytesPerSample = uint32_t(first.NbByte);
    } else if (!fits(rate, channels, bytesPerSample)) {
        if (error)
            *error = QStringLiteral("The blocks are not in the format of the sound and cannot be saved.");
        return false;
    }
    for (int n = 1; n < CMainFrameEdits::kBlockCount; ++n) {
        const BLOCKNAME& b = edits.m_blocks[n];
        // Only the frame size is compared; rate and channels come from the first entry for the
        // whole file.
        if (b.StartIndex != b.EndIndex && FrameBytesOfType(b.BlockType) != frameBytes) {
            if (error)
                *error = QStringLiteral("Block %1 is not in the format of the blocks before it: the blocks "
                                        "cannot be saved in one wave file.")
                             .arg(b.ID);
            return false;
        }
    }
    // Starts from zeroed fields, so those not set below do not hold leftover values. Tag 1 is PCM.
    // For 16-bit stereo at 44100 Hz this gives 4 bytes a frame and 176400 bytes a second.
    wfx = WAVEFORMATEX();
    wfx.wFormatTag = 1;
    wfx.nChannels = uint16_t(channels);
    wfx.nSamplesPerSec = rate;
    wfx.nBlockAlign = uint16_t(channels * bytesPerSample);
    wfx.nAvgBytesPerSec = rate * wfx.nBlockAlign;
    wfx.wBitsPerSample = uint16_t(bytesPerSample * 8);
    return true;
}
} // namespace

bool SaveBlockWaveFile(const QString& path, const CMainFrameEdits& edits, uint32_t rate, uint32_t channels,
                       uint32_t bytesPerSample, QString* error)
{
    WAVEFORMATEX wfx;
    // Checked before any sample is gathered, so a table of mixed frame sizes fails without
    // touching the disk.
    if (!BlockWaveFormat(edits, rate, channels, bytesPerSample, wfx, error))
        return false;
    std::vector<uint8_t> data;
    for (int n = 0; n < CMainFrameEdits::kBlockCount; ++n) {
        const BLOCKNAME& b = edits.m_blocks[n];
        if (b.StartIndex == b.EndIndex)
            continue;
        // The block type selects which of the three parallel arrays holds the samples of entry n.
        switch (b.BlockType) {
        case 0:
            AppendArray(data, edits.m_blockBytes[n]);
            break;
        case 1:
            AppendArray(data, edits.m_blockWords[n]);
            break;
        case 2:
            AppendArray(data, edits.m_blockDwords[n]);
            break;
        }
    }
    // Sizes in a WAVE file are 32 bits wide. The margin leaves room for the headers, and the check
    // keeps the cast in the write below from cutting the length.
    if (data.size() > UINT32_MAX - 64) {
        if (error)
            *error = QStringLiteral("The blocks are too long for a wave file.");
        return false;
    }
    if (WriteWaveFile(path, wfx, data.data(), uint32_t(data.size())) != 0) {
        if (error)
            *error = QStringLiteral("Cannot write %1.").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

bool SaveBlockFiles(const QString& path, const CMainFrameEdits& edits, bool differential, const QDateTime& when,
                    uint32_t rate, uint32_t channels, uint32_t bytesPerSample, QString* error)
{
    // The samples first: a table is never left without the wave file it needs.
    if (!SaveBlockWaveFile(BlockWaveFileName(path), edits, rate, channels, bytesPerSample, error))
        return false;
    if (!SaveBlockTableFile(path, edits.m_blocks, differential, when, error)) {
        // Fills in a general message only when the store gave none, so a more exact reason is
        // kept.
        if (error && error->isEmpty())
            *error = QStringLiteral("Cannot write %1.").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

bool LoadBlockWaveFile(const QString& path, CMainFrameEdits& edits, uint32_t rate, uint32_t channels,
                       uint32_t bytesPerSample, QString* error)
{
    HWAVEFILE file = nullptr;
    WAVEFORMATEX wfx;
    MMCKINFO riff, data;
    if (WaveFileOpenRead(path, &file, &wfx, &riff) != 0) {
        // Closed after a failed open too, since the open may have failed with the handle already
        // set.
        WaveFileCloseRead(&file);
        if (error)
            *error = QStringLiteral("Cannot read %1.").arg(QFileInfo(path).fileName());
        return false;
    }
    // All three values must agree with the sound, because the samples are copied without any
    // conversion.
    if (wfx.nSamplesPerSec != rate || wfx.nChannels != channels || wfx.wBitsPerSample != bytesPerSample * 8) {
        WaveFileCloseRead(&file);
        if (error)
            *error = QStringLiteral("Block file format (%1 Channel(s), %2 Bits, %3 Hz)\nis not compatible with "
                                    "sound audio parameters!\nFile load aborted.")
                         .arg(wfx.nChannels)
                         .arg(wfx.wBitsPerSample)
                         .arg(wfx.nSamplesPerSec);
        return false;
    }
    const uint64_t frameBytes = uint64_t(channels) * bytesPerSample;
    uint64_t total = 0;
    const auto framesOf = [](const BLOCKNAME& b) {
        // The difference is formed in 64 bits so it cannot overflow, and a reversed range counts
        // as no frames.
        return uint64_t(std::max<int64_t>(0, int64_t(b.EndIndex) - b.StartIndex));
    };
    for (const BLOCKNAME& b : edits.m_blocks)
        total += framesOf(b) * frameBytes;
    std::vector<uint8_t> bytes;
    uint32_t got = 0;
    // The tests run in this order for a reason: the total must fit the 32-bit read length, and the
    // data chunk must be entered before its size is known. The size must match exactly, so a wave
    // file longer than the table needs is refused as well.
    bool ok = total <= UINT32_MAX && WaveFileStartRead(file, &data, &riff) == 0 && data.cksize == total;
    if (ok) {
        bytes.resize(size_t(total));
        // A table without frames needs no read. Otherwise the count read is compared too, so a
        // short read is not taken for a full one.
        ok = total == 0 || (WaveFileRead(file, uint32_t(total), bytes.data(), &data, &got) == 0 && got == total);
    }
    // Closed before the result is looked at, so success and failure both release the file.
    WaveFileCloseRead(&file);
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1 does not hold the samples of the block table.")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    // The sample arrays change only from here on, after every check. For 16-bit mono entries of
    // 100 and 50 frames the total is 300 bytes, and the second entry starts at byte 200.
    size_t at = 0;
    for (int n = 0; n < CMainFrameEdits::kBlockCount; ++n) {
        const BLOCKNAME& b = edits.m_blocks[n];
        const size_t frames = size_t(framesOf(b));
        const uint8_t* from = bytes.data() + at;
        // The frame size of the checked format selects the array, and T in TakeArray has that same
        // size, so frames and bytes stay in step.
        switch (frameBytes) {
        case 1:
            TakeArray(edits.m_blockBytes[n], from, frames);
            break;
        case 2:
            TakeArray(edits.m_blockWords[n], from, frames);
            break;
        case 4:
            TakeArray(edits.m_blockDwords[n], from, frames);
            break;
        }
        // Moves on by exactly what this entry took. Empty entries add 0, so they do not shift the
        // ones behind them.
        at += frames * frameBytes;
    }
    return true;
}
