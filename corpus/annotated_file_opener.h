#pragma once
// The rules of opening an annotated file named by a hit (a concordance result, a row of a workbook
// file list) together with the sound of the same stem in the same folder: the name edits that undo the
// names a concordance export writes, the kind of file told by its extension, the sound files looked for,
// and the hit's contexts cut to one word each.
#include <QString>
#include <QStringList>

namespace corpus {

// Format codes of the annotated files.
enum AnnotatedFormat : int {
    kFormatNone = 0,
    kFormatDataFile = 1,
    kFormatAlignment = 2,
    kFormatAlignmentXml = 3,
    kFormatTranscriber = 4,
    kFormatTextGrid = 6,
    kFormatContextText = 7,
    kFormatNecte = 8,
    kFormatRtf = 10,
    kFormatCgn = 11,
    kFormatPlainText = 12,
    kFormatJson = 13,
    kFormatText = 14,
};

// The name with the export's additions undone, in this order: "w+p_anon." dropped, ".TextGrid.txt" and
// ".textgrid.txt" to ".TextGrid"/".textgrid", ".w+p.textgrid" to ".textgrid", ".trs.txt" to ".trs",
// ".normalized.txt" to ".txt", "_annot.json" to ".wav".
QString EditOpenName(QString name);

// The edited name up to and including its last "." (stem) and what follows it (extension); both empty
// without a ".".
void SplitStemAndExtension(const QString& edited, QString& stem, QString& extension);

// The format of an extension, compared as written (case-sensitive), first match wins: "trs" 4, "xml" 3,
// "textgrid" 6, "qv2" 1; containing "textgrid" 6, "awd" 11, "txt" 14, "rtf" 10, "json" 13; otherwise the
// caller's code.
int ClassifyExtension(const QString& extension, int callerCode);

// The reader an extension chooses before the code is looked at: 4 for exactly "trs", 6 for exactly
// "textgrid", 0 otherwise.
int ReaderByExactExtension(const QString& extension);

// The format a hit's file name tells, whatever its letter case (the first of ".qv2" 1, ".xml" 3, ".trs" 4,
// ".tag" 4, ".textgrid" 6, ".txt" 14, ".rtf" 10, ".awd" 11, ".json" 13 it holds); 0 for none. The code a
// list of hits gives the opener as the caller's code.
int FormatOfHitName(const QString& name);

// The sound files tried, in order: stem + "wav", "mp3", "flac", "wma".
QStringList SoundCandidates(const QString& stem);

// The hit's contexts cut to one word each: the left context loses its trailing blanks and keeps what
// follows its last blank (that blank included); the right context, when longer than one character,
// keeps what stands before its first blank from the second character on. Outside CTS-CN all three are
// trimmed of blanks at both ends.
void CutHitContexts(QString& left, QString& item, QString& right, bool ctsCn);

// The message when no sound of the stem is found beside the file.
QString NoSoundMessage(const QString& stem, int format);

} // namespace corpus
