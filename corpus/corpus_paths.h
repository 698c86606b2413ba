#pragma once
// Names of media and companion files read from a transcription (its audio attribute, a link to its
// signal, the sound an annotation file annotates, a hit of a query or a workbook) are resolved only
// inside the transcription's own folder: a crafted file cannot make the program open or overwrite a
// file anywhere else.
#include <QString>

namespace corpus {

// True for a relative name that stays inside its folder: not empty, no absolute path or drive letter,
// no ".." part, no NUL character. Backslashes count as folder separators.
bool IsSafeRelativeName(const QString& name);

// folder + "/" + name (folder separators made "/"), or empty when the name is not safe.
QString PathInsideFolder(const QString& folder, const QString& name);

// The message shown for a file whose named media or companion file lies outside its folder.
QString UnsafeNameMessage(const QString& name);

} // namespace corpus
