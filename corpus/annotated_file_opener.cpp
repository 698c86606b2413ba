/*
 * Works out from a hit's file name what is needed to open it: the edited name, its stem and
 * extension, the format code, the sound files to look for and the message when there is none.
 * These are string rules only; no file is touched and no state is kept. EditOpenName comes before
 * SplitStemAndExtension, whose stem feeds SoundCandidates and NoSoundMessage and whose extension
 * feeds ClassifyExtension. CutHitContexts stands apart and shortens the texts shown around a hit.
 */
#include "corpus/annotated_file_opener.h"

namespace corpus {

QString EditOpenName(QString name)
{
    static const struct {
        const char* from;
        const char* to;
    } edits[] = {{"w+p_anon.", ""},
                 {".TextGrid.txt", ".TextGrid"},
                 {".textgrid.txt", ".textgrid"},
                 {".w+p.textgrid", ".textgrid"},
                 {".trs.txt", ".trs"},
                 {".normalized.txt", ".txt"},
                 {"_annot.json", ".wav"}};
    // Each edit works on the result of the one before, so the table order matters:
    // "w+p_anon.talk.w+p.textgrid.txt" becomes "talk.w+p.textgrid.txt", then "talk.w+p.textgrid",
    // then "talk.textgrid".
    for (const auto& e : edits)
        name.replace(QString::fromLatin1(e.from), QString::fromLatin1(e.to));
    return name;
}

void SplitStemAndExtension(const QString& edited, QString& stem, QString& extension)
{
    const qsizetype dot = edited.lastIndexOf(u'.');
    // The stem keeps its full stop, and SoundCandidates relies on that when it adds a bare "wav":
    // "talk.v2.trs" splits into "talk.v2." and "trs".
    stem = dot < 0 ? QString() : edited.left(dot + 1);
    extension = dot < 0 ? QString() : edited.mid(dot + 1);
}

int ClassifyExtension(const QString& extension, int callerCode)
{
    if (extension == u"trs")
        return kFormatTranscriber;
    if (extension == u"xml")
        return kFormatAlignmentXml;
    if (extension == u"textgrid")
        return kFormatTextGrid;
    if (extension == u"qv2")
        return kFormatDataFile;
    const struct {
        const char16_t* part;
        int code;
    } containing[] = {{u"textgrid", kFormatTextGrid},
                      {u"awd", kFormatCgn},
                      {u"txt", kFormatText},
                      {u"rtf", kFormatRtf},
                      {u"json", kFormatJson}};
    for (const auto& c : containing)
        if (extension.contains(QString::fromUtf16(c.part)))
            return c.code;
    // "TextGrid" with capitals matches no test above and ends here; FormatOfHitName ignores case
    // and can supply the 6 for it.
    return callerCode;
}

int FormatOfHitName(const QString& name)
{
    const QString lower = name.toLower();
    static const std::pair<const char*, int> kCodes[] = {
        {".qv2", kFormatDataFile}, {".xml", kFormatAlignmentXml}, {".trs", kFormatTranscriber},
        {".tag", kFormatTranscriber}, {".textgrid", kFormatTextGrid}, {".txt", kFormatText},
        {".rtf", kFormatRtf}, {".awd", kFormatCgn}, {".json", kFormatJson},
    };
    // The table order decides when a name holds several marks: "talk.textgrid.txt" is a TextGrid,
    // as ".textgrid" is tried before ".txt".
    for (const auto& [mark, code] : kCodes)
        if (lower.contains(QLatin1String(mark)))
            return code;
    return kFormatNone;
}

int ReaderByExactExtension(const QString& extension)
{
    if (extension == u"trs")
        return kFormatTranscriber;
    if (extension == u"textgrid")
        return kFormatTextGrid;
    return kFormatNone;
}

QStringList SoundCandidates(const QString& stem)
{
    return {stem + QStringLiteral("wav"), stem + QStringLiteral("mp3"), stem + QStringLiteral("flac"),
            stem + QStringLiteral("wma")};
}

void CutHitContexts(QString& left, QString& item, QString& right, bool ctsCn)
{
    // Trailing blanks go first, or the search below would stop at one of them and lose the word:
    // "he said the " has to become " the".
    while (left.endsWith(u' '))
        left.chop(1);
    if (const qsizetype blank = left.lastIndexOf(u' '); blank >= 0)
        left = left.mid(blank);
    // Starting at 1 passes over the blank next to the item: " dog barked" is cut at index 4 to "
    // dog".
    if (right.size() > 1)
        if (const qsizetype blank = right.indexOf(u' ', 1); blank >= 1)
            right = right.left(blank);
    if (!ctsCn) {
        const auto trimBlanks = [](QString& s) {
            qsizetype b = 0, e = s.size();
            while (b < e && s[b] == u' ')
                ++b;
            while (e > b && s[e - 1] == u' ')
                --e;
            s = s.mid(b, e - b);
        };
        trimBlanks(left);
        trimBlanks(item);
        trimBlanks(right);
    }
}

QString NoSoundMessage(const QString& stem, int format)
{
    QString text =
        QStringLiteral(" No [%1wav], [%1mp3], [%1flac] or [%1wma] sound file\n could be found either in "
                       "the selected directory\n Please make sure that the transcription and "
                       "multimedia files are in the same directory!")
            .arg(stem);
    if (format == kFormatTextGrid || format == kFormatCgn)
        text += QStringLiteral(
            "\nFor Praat formats, corresponding Textgrid and sound files must have the same name!");
    return text;
}

} // namespace corpus
