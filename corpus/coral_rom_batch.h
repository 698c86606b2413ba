#pragma once
// The folder conversion of C-ORAL-ROM alignment files: which entries of the folder are converted
// and where the rich-text form of each goes.
#include <QString>
#include <QStringList>

namespace corpus {

// The entries, in the order given, whose name ends with "." + extension exactly as written (a file
// b.XML is not taken for the extension xml); "." and ".." never. Nothing for an empty extension.
QStringList CoralRomBatchEntries(const QStringList& entries, const QString& extension);

// The rich-text file beside an alignment file: its extension replaced by ".RTF" when it is ".XML",
// by ".rtf" otherwise (".xml" gives ".rtf"), or ".rtf" appended when it has none. Never the source's
// own name.
QString CoralRomRtfPath(const QString& path);

// The TextGrid written for an alignment file: its name up to the first full stop with ".TextGrid".
// Empty when that is the source itself (a folder of TextGrids chosen): the batch never writes over a
// file it converts.
QString CoralRomTextGridPath(const QString& path);

} // namespace corpus
