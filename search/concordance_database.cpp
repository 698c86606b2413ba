/*
 * Turns a folder of transcription files into concordance records, each one cleaned line of text
 * with its word count, and saves and reloads them as a text database. Build takes the names
 * ScanFolder found and runs FileText, CleanText and CountWords on each in turn. FileText settles
 * the format, lets the matching reader fill the layer tables and flattens them to plain text. The
 * flag for texts counted without blanks travels from FileText to CountWords and into the record,
 * but is not saved, so ReadWft works it out again from text and count. WriteWft and ReadWft must
 * agree on three lines per record.
 */
#include "search/concordance_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <memory>

#include "alignment/aligned_text.h"
#include "corpus/corpus_dialect.h"
#include "corpus/cts_cn_reader.h"
#include "corpus/json_annotation.h"
#include "corpus/necte_reader.h"
#include "corpus/text_conversions.h"
#include "corpus/textgrid_reader.h"
#include "corpus/transcription_imports.h"
#include "datafiles/alignment_xml.h"
#include "platform/long_operation.h"
#include "platform/rtf_store.h"

namespace {

struct FormatLabel {
    const char* label;
    int code;
};
// The position of a row is the choice index: FormatLabels lists the labels in this order and
// CodeOfChoice looks the index up here, so a row can be moved or added without touching either.
constexpr FormatLabel kFormats[] = {
    {"Any format ", kCorpusAny},
    {"Quavelon (*.qv2)", kCorpusDataFile},
    {"Quavelon (*.xml)", kCorpusAlignment},
    {"Transcriber (*.trs;*.trs.txt)", kCorpusTranscriber},
    {"Transcriber (*.tag)", kCorpusTranscriberTag},
    {"Praat (*.TextGrid;*.TextGrid.txt)", kCorpusTextGrid},
    {"CRF-ALG (*.txt)", kCorpusContextText},
    {"Necte (*.xml)", kCorpusNecte},
    {"Text (*.txt)", kCorpusText},
    {"Text (*.rtf)", kCorpusRtf},
};

bool ReadBytes(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Error reading file");
        return false;
    }
    // The size is tested before anything is read, so an oversized file never reaches memory; one
    // of exactly kMaxFileBytes is still taken.
    if (file.size() > CConcordanceDatabase::kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("File size too large, not enough memory!");
        return false;
    }
    bytes = file.readAll();
    return true;
}

AlignmentLayers LayersFromNames(const std::array<LAYERNAMES, kLayerCount>& names)
{
    AlignmentLayers layers{};
    for (int i = 0; i < kLayerCount; ++i) {
        const LAYERNAMES& n = names[size_t(i)];
        ALIGNMENTLAYER& l = layers[size_t(i)];
        // Each empty name gets its own default, so a layer may mix names from the file with
        // numbered ones. For i = 0 the defaults are "Layer 1", "Layer1" and "L 1", the last padded
        // with a blank to two places.
        l.title = n.m_strTitle.isEmpty() ? QStringLiteral("Layer %1").arg(i + 1) : n.m_strTitle;
        l.id = n.m_strId.isEmpty() ? QStringLiteral("Layer%1").arg(i + 1) : n.m_strId;
        l.shortName = n.m_strShort.isEmpty() ? QStringLiteral("L%1").arg(i + 1, 2) : n.m_strShort;
        l.rank = 1;
    }
    return layers;
}

// The plain aligned text of layers just read, every layer ranked.
QString LayerText(const CLayerBank& tables, AlignmentLayers layers, const CCorpusDialect& dialect)
{
    // The layers came in by value, so ranking them here leaves the caller's copy as it was.
    for (ALIGNMENTLAYER& l : layers)
        l.rank = 1;
    return CAlignedText::BuildPlainTextFromLayers(tables, layers, dialect);
}

} // namespace

QStringList CConcordanceDatabase::FormatLabels()
{
    QStringList out;
    for (const FormatLabel& f : kFormats)
        out << QString::fromLatin1(f.label);
    return out;
}

int CConcordanceDatabase::CodeOfChoice(int choice)
{
    // An index outside the table, such as -1 for no selection, gives kCorpusUnknown, which
    // FileText handles like a text file.
    if (choice < 0 || choice >= int(std::size(kFormats)))
        return kCorpusUnknown;
    return kFormats[choice].code;
}

int CConcordanceDatabase::CodeOfName(const QString& name)
{
    // The first mark found anywhere in the name wins, so the order counts: "a.trs.txt" is a
    // Transcriber file and "a.textgrid.txt" a TextGrid because ".txt" comes last. The marks are
    // lower case, and the name must be too.
    static const std::pair<const char*, int> kCodes[] = {
        {".qv2", kCorpusDataFile},      {".xml", kCorpusAlignmentXml},
        {".trs", kCorpusTranscriber},   {".tag", kCorpusTranscriberTag},
        {".textgrid", kCorpusTextGrid}, {".awd", kCorpusCgn},
        {".rtf", kCorpusRtf},           {".json", kCorpusJson},
        {".txt", kCorpusAnyText},
    };
    for (const auto& [mark, code] : kCodes)
        if (name.contains(QLatin1String(mark)))
            return code;
    return kCorpusUnknown;
}

// Returns the names in lower case. The extension is given without its dot, or as "*" for every
// kind in kTaken.
QStringList CConcordanceDatabase::SelectCorpusFiles(const QStringList& entries, const QString& extension)
{
    static const QStringList kTaken = {".qv2", ".xml",      ".trs",  ".tag", ".rtf",
                                       ".awd", ".textgrid", ".json", ".txt"};
    QStringList names;
    bool xml = false;
    for (const QString& entry : entries) {
        const QString name = entry.toLower();
        if (name == u"." || name == u".." || name.contains(u'~'))
            continue;
        // Only the part after the last dot is compared, so "a.trs.txt" is selected as ".txt" here
        // although CodeOfName later reads it as a Transcriber file.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const QString ext = name.mid(dot);
        if (!kTaken.contains(ext))
            continue;
        if (extension != u"*" && ext != u'.' + extension.toLower())
            continue;
        xml = xml || ext == u".xml";
        names << name;
    }
    // One XML file among the names taken drops every name ending in ".txt", double endings such as
    // ".trs.txt" included. When only "txt" was asked for, XML names were already passed over above
    // and the text files stay.
    if (xml)
        names.removeIf([](const QString& n) { return n.endsWith(QStringLiteral(".txt")); });
    return names;
}

QStringList CConcordanceDatabase::ScanFolder(const QString& folder, const QString& extension)
{
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The names are kept in lower case in the records; the files are opened by their real names.
    QStringList names = SelectCorpusFiles(entries, extension);
    // The folder listing was ordered by the real names; this puts the lower-cased ones in order.
    names.sort();
    return names;
}

QString CConcordanceDatabase::DecodeTextFile(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    // Big-endian UTF-16 is recognised here by its byte order mark, which is cut off before
    // decoding; other bytes go on to DecodeTextBytes.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return CTranscriptionImports::DecodeTextBytes(bytes);
}

QString CConcordanceDatabase::ReadTextFile(const QString& path)
{
    // An empty path, an unreadable file and an empty file all give an empty string, so the caller
    // cannot tell them apart.
    if (path.isEmpty())
        return QString();
    QByteArray bytes;
    if (!ReadBytes(path, bytes, nullptr))
        return QString();
    return DecodeTextFile(bytes);
}

namespace {

// The real path of a lower-cased name in folder (names are kept in lower case in the records).
QString RealPath(const QString& folder, const QString& name)
{
    QDir dir(folder);
    // The name as given is tried first, which saves listing the folder. Otherwise the entries are
    // compared in lower case, so name has to be lower case to match. With no match the plain path
    // is returned and opening it fails in ReadBytes, which reports the error.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.toLower() == name)
            return dir.filePath(entry);
    return dir.filePath(name);
}

} // namespace

// formatChoice is a format code as CodeOfChoice returns it, not a list index; kCorpusAny lets the
// name decide. On failure the result is empty and error is filled. An empty result with no error
// is a file without text.
QString CConcordanceDatabase::FileText(const QString& folder, const QString& name, int formatChoice,
                                       QString* error, bool* noBlankCorpus)
{
    if (noBlankCorpus)
        *noBlankCorpus = false;
    const QString path = RealPath(folder, name);
    const QString lower = name.toLower();
    int code = formatChoice == kCorpusAny ? CodeOfName(lower) : formatChoice;
    QByteArray bytes;
    if (!ReadBytes(path, bytes, error))
        return QString();
    CCorpusDialect dialect;
    dialect.SetCorpusFlavourFromName(path);
    auto tables = std::make_unique<CLayerBank>();
    TRANSCRIPTIONREAD read;
    QString message;
    QString text;
    // Build takes an empty error for success, so a failure without a reason still gets a message.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Error reading file") : why;
        return QString();
    };

    // Text files: a bracketed time pair makes a CTS-CN transcription; anything else is plain text.
    if (code == kCorpusText || code == kCorpusRtf || code == kCorpusAnyText || code == kCorpusUnknown) {
        // RTF is recognised by its content as well as by its code, so an RTF file named ".txt" is
        // converted too. The plain text serves to tell the two kinds apart; a CTS-CN file is
        // parsed again from its bytes below.
        QString plain = code == kCorpusRtf || qv::RtfStore::IsRtf(bytes) ? qv::RtfStore::FromRtf(bytes)
                                                                         : DecodeTextFile(bytes);
        if (plain.contains(QStringLiteral("&#x")))
            plain = CTextConversions::DecodeHexEntities(plain);
        if (CTextConversions::IsBracketedPair(plain.toLower())) {
            code = kCorpusCtsCn;
        } else {
            // Only plain text loses its commas and double quotes here. The new code leads to the
            // empty case in the switch, as the text is already complete.
            text = CTextConversions::RepairImportedText(plain);
            text.remove(u',');
            text.remove(u'"');
            code = kCorpusPlainText;
        }
    }
    switch (code) {
    case kCorpusPlainText:
        break;
    case kCorpusCtsCn: {
        message = CCtsCnReader::ParseCtsCn(bytes, CCtsCnReader::IsCtsCnPath(path), *tables, read);
        if (!message.isEmpty())
            return fail(message);
        // The dialect must be marked before LayerText, which builds the text by it.
        dialect.m_bCtsCn = 1;
        if (noBlankCorpus)
            *noBlankCorpus = true;
        text = LayerText(*tables, LayersFromNames(read.m_aNames), dialect);
        break;
    }
    case kCorpusDataFile:
    case kCorpusAlignment:
    case kCorpusAlignmentXml: {
        // Data files go through the decoder of the RTF store, the XML formats through the general
        // text decoder; both then share one reader.
        const QString xml = code == kCorpusDataFile ? qv::RtfStore::DecodeFileBytes(bytes)
                                                    : CTranscriptionImports::DecodeTextBytes(bytes);
        ALIGNMENTREAD result;
        // Gives each layer its default names and rank before ReadAlignment is handed the result to
        // fill.
        for (int i = 0; i < kLayerCount; ++i)
            result.layers[size_t(i)] = LayersFromNames({})[size_t(i)];
        message = CAlignmentXml::ReadAlignment(xml, {}, result);
        if (!message.isEmpty())
            return fail(message);
        if (code == kCorpusDataFile &&
            (path.contains(QStringLiteral("A00")) || path.contains(QStringLiteral("a00")))) {
            // Data files with this mark are built with their own dialect setting and, like CTS-CN,
            // counted without blanks.
            dialect.m_bA00 = 1;
            if (noBlankCorpus)
                *noBlankCorpus = true;
        }
        text = LayerText(result.tables, result.layers, dialect);
        text.replace(u'*', u' ');
        break;
    }
    case kCorpusTranscriber:
    case kCorpusTranscriberTag: {
        const QString xml = CTranscriptionImports::DecodeTextBytes(bytes);
        message = code == kCorpusTranscriber ? CTranscriptionImports::ParseTranscriber(xml, *tables, read)
                                             : CTranscriptionImports::ParseTranscriberTag(xml, *tables, read);
        if (!message.isEmpty())
            return fail(message);
        text = LayerText(*tables, LayersFromNames(read.m_aNames), dialect);
        text.replace(u'$', u' ');
        break;
    }
    case kCorpusTextGrid:
    case kCorpusCgn: {
        TEXTGRIDOPTIONS options;
        TEXTGRIDREAD result;
        message = CTextGridReader::ReadTextGrid(bytes, path, *tables, options, result);
        if (!message.isEmpty())
            return fail(message);
        // Uses the dialect the reader returned, not the one set from the path above.
        text = LayerText(*tables, LayersFromNames(result.m_aNames), result.m_dialect);
        break;
    }
    case kCorpusContextText: {
        // The alignment lies beside the text under the same name: "s1.txt" needs "s1.alg". Cutting
        // three characters relies on a three-letter extension. The text cannot be read without it,
        // so a missing file ends the call.
        const QString algPath = path.left(path.size() - 3) + QStringLiteral("alg");
        QByteArray alg;
        if (!ReadBytes(algPath, alg, nullptr))
            return fail(QStringLiteral("The alignment file %1 could not be read.")
                            .arg(QFileInfo(algPath).fileName()));
        message = CTranscriptionImports::ParseContextText(CTranscriptionImports::DecodeTextBytes(bytes),
                                                          CTranscriptionImports::DecodeTextBytes(alg), 1e9,
                                                          *tables, read, [](const QString&) { return true; });
        if (!message.isEmpty())
            return fail(message);
        text = LayerText(*tables, LayersFromNames(read.m_aNames), dialect);
        break;
    }
    case kCorpusNecte: {
        message = CNecteReader::ParseNecteTei(CTranscriptionImports::DecodeTextBytes(bytes), {}, true,
                                              *tables, read);
        if (!message.isEmpty())
            return fail(message);
        text = LayerText(*tables, LayersFromNames(read.m_aNames), dialect);
        break;
    }
    case kCorpusJson: {
        JSONANNOTATIONREAD result;
        message = CJsonAnnotation::ParseJsonAnnotation(CJsonAnnotation::DecodeFileBytes(bytes), *tables,
                                                       false, result);
        if (!message.isEmpty())
            return fail(message);
        // The annotation supplies three sets of names; further layers stay empty here and get
        // their defaults from LayersFromNames.
        std::array<LAYERNAMES, kLayerCount> names{};
        for (int i = 0; i < 3; ++i)
            names[size_t(i)] = result.m_aNames[i];
        dialect.m_bJson = 1;
        text = LayerText(*tables, LayersFromNames(names), dialect);
        break;
    }
    default:
        return fail(QStringLiteral("Please select a format"));
    }
    return text;
}

// Brings a text to the single trimmed line that CountWords and the record layout expect. The order
// of the steps matters.
QString CConcordanceDatabase::CleanText(QString text)
{
    // The carriage return becomes the blank and the line feed goes, so a CR LF line end leaves one
    // blank, not two.
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    // Done before the single "$" so that "a$ b" becomes "a b"; the other way round it would gain a
    // second blank.
    text.replace(QStringLiteral("$ "), QStringLiteral(" "));
    text.replace(u'$', u' ');
    // Joins an apostrophe to the word after it, so "l' ami" becomes "l'ami" and counts as one
    // word.
    text.replace(QStringLiteral("' "), QStringLiteral("'"));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.trimmed();
}

// Expects text from CleanText, without blanks at either end. With noBlankCorpus each character is
// a word; otherwise words are what blanks separate.
int CConcordanceDatabase::CountWords(const QString& t, bool noBlankCorpus)
{
    const qsizetype n = t.size();
    if (n == 0)
        return 0;
    if (noBlankCorpus) {
        qsizetype taken = 0;
        // Takes off one for each blank and for each comma after a character: "ab c" has four
        // characters and one blank, which gives 3. The last character needs no blank test, as the
        // text is trimmed.
        for (qsizetype j = 0; j + 1 < n; ++j)
            if (t[j] == u' ' || t[j + 1] == u',')
                ++taken;
        return int(n - taken);
    }
    // Starts at 1 for the last word, which has no blank after it. Counting only the step from a
    // character to a blank keeps double blanks from adding words.
    int count = 1;
    for (qsizetype j = 0; j + 1 < n; ++j) {
        if (t[j] != u' ' && t[j + 1] == u' ')
            ++count;
        // Takes back the word just counted when it ends in a hyphen, so "a - b" gives 2 and "well-
        // known" gives 1.
        if (t[j] == u'-' && t[j + 1] == u' ')
            --count;
    }
    return std::max(count, 0);
}

// Reads the files one after another. A file that fails goes to skipped with its reason and does
// not stop the rest; one without words is left out of both lists. After a cancel the records made
// so far are still returned.
CONCORDANCEBUILD CConcordanceDatabase::Build(const QString& folder, const QStringList& names,
                                             int formatChoice,
                                             const std::function<void(int, int, const QString&)>& progress,
                                             const std::function<bool()>& confirmStop)
{
    CONCORDANCEBUILD build;
    qv::LongOperation operation;
    for (int i = 0; i < names.size(); ++i) {
        if (operation.Pump()) {
            // An Escape the user takes back lets the build go on.
            if (qv::EscapeSeen() && confirmStop && !confirmStop())
                qv::ResetEscape();
            if (operation.Cancelled()) {
                build.cancelled = true;
                break;
            }
        }
        // Reported before the file is read, with an index counted from 0.
        if (progress)
            progress(i, int(names.size()), names[i]);
        QString error;
        bool noBlank = false;
        const QString raw = FileText(folder, names[i], formatChoice, &error, &noBlank);
        if (!error.isEmpty()) {
            build.skipped.push_back({names[i], error});
            continue;
        }
        const QString text = CleanText(raw);
        const int words = CountWords(text, noBlank);
        if (words != 0 && !text.isEmpty())
            build.records.push_back({names[i].toLower(), text, QString::number(words), noBlank});
    }
    return build;
}

// Writes name, text and word count as one line each, in UTF-16 with the low byte first and no byte
// order mark. No field may be empty, because ReadWft skips empty lines and would then group the
// wrong ones; Build keeps no record without text or words.
QByteArray CConcordanceDatabase::WriteWft(const std::vector<WAVEFILETEXT>& records)
{
    QString all;
    for (const WAVEFILETEXT& r : records) {
        // A line end inside a field would shift every later record: fields are one line each.
        for (const QString* field : {&r.name, &r.text, &r.words}) {
            QString line = *field;
            line.replace(u'\n', u' ');
            all += line;
            all += u'\n';
        }
    }
    QByteArray bytes;
    bytes.resize(all.size() * 2);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char16_t u = all[i].unicode();
        // Splitting by hand fixes the byte order whatever the machine: "A" (0x0041) is stored as
        // 41 00.
        bytes[2 * i] = char(u & 0xFF);
        bytes[2 * i + 1] = char(u >> 8);
    }
    return bytes;
}

bool CConcordanceDatabase::SaveWft(const QString& path, const std::vector<WAVEFILETEXT>& records,
                                   QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the earlier database in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteWft(records)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Stands in for the flag that the file does not hold. "ab c" counted by characters has 3 words and
// one blank, and 3 > 2 gives true; "go home now" has 3 words and two blanks, and 3 > 3 gives
// false.
bool CConcordanceDatabase::CountedWithoutBlanks(const QString& text, int words)
{
    // A text counted by its blanks has at most one word more than it has blanks.
    return qsizetype(words) > text.count(u' ') + 1;
}

std::vector<WAVEFILETEXT> CConcordanceDatabase::ReadWft(const QByteArray& bytes)
{
    // Half the byte count, rounded down, so an odd last byte is ignored.
    QString all(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    const QStringList fields = all.split(u'\n', Qt::SkipEmptyParts);
    std::vector<WAVEFILETEXT> records;
    // Takes only whole groups of three: with 7 lines the records start at 0 and 3, and the line
    // left over is dropped.
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        WAVEFILETEXT r;
        QString name = fields[i];
        name.remove(u'\r');
        // Names are plain file names of the database's folder; a folder part is not followed.
        name.replace(u'\\', u'/');
        r.name = name.section(u'/', -1);
        r.text = CTextConversions::RepairImportedText(fields[i + 1]);
        r.words = fields[i + 2].trimmed();
        // A count that is not a number reads as 0 and leaves the flag false.
        r.noBlank = CountedWithoutBlanks(r.text, r.words.toInt());
        records.push_back(std::move(r));
    }
    return records;
}

bool CConcordanceDatabase::LoadWft(const QString& path, std::vector<WAVEFILETEXT>& records, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Replaces the caller's records only once the file is open; on failure they stay as they were.
    records = ReadWft(file.readAll());
    return true;
}
