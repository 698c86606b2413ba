/*
 * Saves and loads a table of highlight definitions as tagged text. Saving runs
 * BuildHighlightTableText, then EncodeHighlightTableText, and replaces the target only once all
 * bytes are written; loading decodes the bytes and lets ParseHighlightTableText collect the
 * blocks. The tag names are the contract between the builder and the parser, so a change to one
 * needs the same change in the other. The parser looks tags up by name within a block, so their
 * order is free and absent ones fall back to defaults.
 */
#include "annotation/highlight_table_file.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <optional>
#include <algorithm>

#include "datafiles/data_file_text.h"
#include "datafiles/xml_entities.h"
#include "platform/codepage.h"
#include "platform/rtf_store.h"

namespace {
using qv::datafile::DecodeText;
using qv::datafile::EscapeText;
using qv::datafile::FormatRgb;
using qv::datafile::ParseRgbString;

// The date of the header: "%A, %B %d, %Y time %Hh %Mm %Ss" in the C locale.
QString HeaderDate(const QDateTime& when)
{
    // The C locale keeps the day and month names in English whatever the user's settings; the
    // quoted letters are literal text.
    return QLocale::c().toString(when, QStringLiteral("dddd, MMMM dd, yyyy 'time' HH'h' mm'm' ss's'"));
}

// The text between <tag> and </tag> inside block; nullopt when the block lacks the opening tag.
std::optional<QStringView> TagValue(QStringView block, const QString& tag)
{
    // Including the brackets makes the match exact: looking for "Glissando" does not stop at
    // "<GlissandoThreshold>".
    const QString open = QStringLiteral("<") + tag + QStringLiteral(">");
    const qsizetype a = block.indexOf(open);
    if (a < 0)
        return std::nullopt;
    const qsizetype from = a + open.size();
    const qsizetype b = block.indexOf(QString(QStringLiteral("</") + tag + QStringLiteral(">")), from);
    // Without a closing tag the value runs to the end of the block. The result is a view into the
    // block's text and must not outlive it.
    return b < 0 ? block.sliced(from) : block.sliced(from, b - from);
}

// A decimal conversion that skips leading blanks and stops at the first non-digit: "1 " reads 1.
// Values written as unsigned 32-bit numbers come back as the same bits.
int32_t TagInt(QStringView block, const QString& tag)
{
    const auto v = TagValue(block, tag);
    if (!v)
        return 0;
    qsizetype i = 0;
    while (i < v->size() && ((*v)[i] == u' ' || (*v)[i] == u'\t' || (*v)[i] == u'\r' || (*v)[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < v->size() && ((*v)[i] == u'-' || (*v)[i] == u'+'))
        negative = (*v)[i++] == u'-';
    uint64_t n = 0;
    while (i < v->size() && (*v)[i] >= u'0' && (*v)[i] <= u'9') {
        // Capped on each digit, so a long number stays at UINT32_MAX instead of wrapping around.
        n = std::min<uint64_t>(n * 10 + ((*v)[i].unicode() - u'0'), UINT32_MAX);
        ++i;
    }
    const uint32_t bits = uint32_t(n);
    // The builder writes -1 as 4294967295, which turns back into -1 here. A signed text works too:
    // "-1" gives 0u - 1, the same bits.
    return int32_t(negative ? 0u - bits : bits);
}

QString TagText(QStringView block, const QString& tag)
{
    const auto v = TagValue(block, tag);
    return v ? DecodeText(*v) : QString();
}
} // namespace

QString BuildHighlightTableText(const std::vector<HIGHLIGHT>& definitions, const QDateTime& when)
{
    QString t;
    const auto line = [&t](const QString& s) { t += s + QStringLiteral("\r\n"); };
    const auto element = [&](const char* tag, const QString& value, const char* tail = "") {
        const QString name = QString::fromLatin1(tag);
        // The three-argument arg() fills all places in one pass, so a "%1" inside a highlight's
        // name is kept as text and not replaced in turn.
        line(QStringLiteral("\t<%1>%2%3</%1>").arg(name, value, QString::fromLatin1(tail)));
    };
    const auto number = [&](const char* tag, int32_t v, const char* tail = "") {
        element(tag, QString::number(uint32_t(v)), tail);
    };
    // This line is for people only: the parser goes straight to the first <Highlight> and reads
    // nothing from it.
    line(QStringLiteral("<Quavelux  Highlight table creationDate=") + HeaderDate(when) + QStringLiteral(">"));
    line(QString());
    for (const HIGHLIGHT& d : definitions) {
        line(QStringLiteral("<Highlight>"));
        element("Name", EscapeText(d.Name));
        number("StartIndex", d.StartIndex);
        number("EndIndex", d.EndIndex);
        // The times are written empty, so after loading, HighlightToColumns finds no texts and
        // computes them from the indexes. StereoSide, RecordIndex and NbImitation are written as 0
        // whatever the definition holds, and the two glissando fields are not written at all, so
        // they come back as 0.
        element("StartTime", QString());
        element("EndTime", QString());
        number("StereoSide", 0);
        number("FZeroWidth", d.FZeroWidth);
        element("FZeroColor", FormatRgb(d.FZeroColor));
        element("IntensityColor", FormatRgb(d.IntensityColor));
        element("WaveColor", FormatRgb(d.WaveColor));
        element("SpectroColor", FormatRgb(d.SpectroColor));
        element("BackgroundColor", FormatRgb(d.BackgroundColor));
        number("FZeroOn", d.FZeroOn, " ");
        number("IntensityOn", d.IntensityOn);
        number("WaveOn", d.WaveOn);
        number("SpectroOn", d.SpectroOn);
        number("BackgroundOn", d.BackgroundOn);
        number("DottedOn", d.DottedOn);
        number("RecordIndex", 0);
        number("NbImitation", 0);
        element("Text", EscapeText(d.Text));
        element("URL", EscapeText(d.URL));
        line(QStringLiteral("</Highlight>"));
        line(QString());
    }
    return t;
}

QByteArray EncodeHighlightTableText(const QString& text)
{
    // Runs the code page holds are converted as they are; any other character becomes a reference.
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text[i].unicode();
        qsizetype n = 1;
        // A surrogate pair is joined first so that a character such as U+1F600 gives one
        // reference, not two halves. A surrogate without its partner is handled alone, with its
        // own value.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        if (code < 0x80) {
            safe += text[i];
        } else {
            const QString one = text.mid(i, n);
            // Converting there and back shows whether the code page holds the character: é returns
            // unchanged and stays as it is, while one that comes back different would be lost and
            // becomes a reference.
            if (n == 1 && !QChar::isSurrogate(code) && qv::FromWindows1252(qv::ToWindows1252(one)) == one)
                safe += one;
            else
                qv::xml::AppendHexReference(safe, code);
        }
        i += n;
    }
    // By now each character outside ASCII has either passed the round trip or been replaced by its
    // reference, so this conversion loses nothing.
    return qv::ToWindows1252(safe);
}

QString DecodeHighlightTableBytes(const QByteArray& bytes)
{
    QString text = qv::RtfStore::DecodeFileBytes(bytes);
    // An empty result for bytes marked as RTF is retried as plain Windows-1252 text; for any other
    // bytes an empty result stands.
    if (text.isEmpty() && qv::RtfStore::IsRtf(bytes))
        text = qv::FromWindows1252(bytes);
    return text;
}

std::vector<HIGHLIGHT> ParseHighlightTableText(const QString& text)
{
    static const QString open = QStringLiteral("<Highlight>");
    static const QString close = QStringLiteral("</Highlight>");
    std::vector<HIGHLIGHT> out;
    const QStringView all(text);
    qsizetype pos = 0;
    // Blocks beyond the limit are ignored without an error.
    while (int(out.size()) < kMaxHighlightDefinitions) {
        const qsizetype k = all.indexOf(open, pos);
        if (k < 0)
            break;
        const qsizetype e = all.indexOf(close, k + open.size());
        // A block without its end tag stops the parse; the blocks collected before it are kept.
        if (e < 0)
            break;
        const QStringView b = all.sliced(k + open.size(), e - k - open.size());
        HIGHLIGHT h;
        h.Name = TagText(b, QStringLiteral("Name"));
        h.StartIndex = TagInt(b, QStringLiteral("StartIndex"));
        h.EndIndex = TagInt(b, QStringLiteral("EndIndex"));
        h.StartTime = TagText(b, QStringLiteral("StartTime"));
        h.EndTime = TagText(b, QStringLiteral("EndTime"));
        h.StereoSide = TagInt(b, QStringLiteral("StereoSide"));
        h.FZeroWidth = TagInt(b, QStringLiteral("FZeroWidth"));
        h.Glissando = TagInt(b, QStringLiteral("Glissando"));
        h.GlissandoThreshold = TagInt(b, QStringLiteral("GlissandoThreshold"));
        h.FZeroColor = ParseRgbString(TagText(b, QStringLiteral("FZeroColor")));
        h.IntensityColor = ParseRgbString(TagText(b, QStringLiteral("IntensityColor")));
        h.WaveColor = ParseRgbString(TagText(b, QStringLiteral("WaveColor")));
        h.SpectroColor = ParseRgbString(TagText(b, QStringLiteral("SpectroColor")));
        h.BackgroundColor = ParseRgbString(TagText(b, QStringLiteral("BackgroundColor")));
        h.FZeroOn = TagInt(b, QStringLiteral("FZeroOn"));
        h.IntensityOn = TagInt(b, QStringLiteral("IntensityOn"));
        h.WaveOn = TagInt(b, QStringLiteral("WaveOn"));
        h.SpectroOn = TagInt(b, QStringLiteral("SpectroOn"));
        h.BackgroundOn = TagInt(b, QStringLiteral("BackgroundOn"));
        h.DottedOn = TagInt(b, QStringLiteral("DottedOn"));
        h.RecordIndex = TagInt(b, QStringLiteral("RecordIndex"));
        h.NbImitation = TagInt(b, QStringLiteral("NbImitation"));
        h.Text = TagText(b, QStringLiteral("Text"));
        h.URL = TagText(b, QStringLiteral("URL"));
        out.push_back(std::move(h));
        // Continuing after the end tag makes sure that each pass moves forward and no block is
        // read twice.
        pos = e + close.size();
    }
    return out;
}

bool SaveHighlightTableFile(const QString& path, const std::vector<HIGHLIGHT>& definitions, const QDateTime& when,
                            QString& error)
{
    const QByteArray bytes = EncodeHighlightTableText(BuildHighlightTableText(definitions, when));
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so a
    // failure before that leaves the previous table as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        // The message is taken before cancelWriting() so that it describes the failed write.
        error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

bool LoadHighlightTableFile(const QString& path, std::vector<HIGHLIGHT>& definitions, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    // Reading one byte past the limit is enough to tell that a file is too large without loading
    // all of it; a file of exactly the limit passes.
    const QByteArray bytes = f.read(kMaxHighlightTableBytes + 1);
    if (bytes.size() > kMaxHighlightTableBytes) {
        error = QStringLiteral("The file is larger than %1 MB.").arg(kMaxHighlightTableBytes / (1024 * 1024));
        return false;
    }
    // The caller's table is replaced only here, so the failures above leave it untouched. A file
    // without any complete block succeeds and gives an empty table.
    definitions = ParseHighlightTableText(DecodeHighlightTableBytes(bytes));
    return true;
}
