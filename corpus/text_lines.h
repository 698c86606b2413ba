#pragma once
// The lines of a transcription text, whatever system wrote it. Every line-based reader of this folder
// takes its lines from here, so that a file with Windows line ends (CR LF), one with Unix line ends
// (LF) and one whose last line has no end give the same lines.
#include <QString>
#include <QStringList>

// The lines of text: each ends at a line feed or at a carriage return followed by a line feed, and the
// last one at the end of the text (a carriage return there is its line end too); the line ends are no
// part of the lines. A text ending in a line end
// has no empty line after it. Empty lines stay in the list (a reader decides what they mean).
QStringList SplitTextLines(const QString& text);

// The text with every CR LF line end written as LF, so that a reader walking the characters sees one
// line end style; a carriage return not followed by a line feed stays.
QString UnixLineEnds(const QString& text);
