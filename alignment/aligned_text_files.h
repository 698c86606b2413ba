#pragma once
// The text files of the aligned text: ".txt" (plain text) and ".rtf" read into the text window and
// written from it, and the text gathered from one layer of every data file of a folder.
#include <QByteArray>
#include <QString>

// The format a text file name asks for, by its last three characters without regard to case.
enum class AlignedTextFormat { Unknown, Plain, Rtf };
AlignedTextFormat AlignedTextFormatOf(const QString& path);

struct AlignedTextRead {
    bool ok = false;
    QString text;      // the text for the window
    QString timeStamp; // the value of a "<TimeStamp>" element the file began with
};

// A text file's bytes as the window receives them: decoded (RTF or plain text), the "<TimeStamp>"
// element removed (its value kept) and a blank put before every line break (only the first of a run).
// Nothing is read for another format.
AlignedTextRead ReadAlignedText(const QByteArray& bytes, AlignedTextFormat format);

// Writes the window's text to path without its separators and carriage returns: RTF for ".rtf", UTF-8
// text for ".txt". The file is written under a temporary name that takes the place of path only when
// complete, so a failed write leaves an existing file as it was. Any other extension is refused and
// nothing is written. False with the reason in error.
bool WriteAlignedText(const QString& path, const QString& windowText, QString* error = nullptr);

// The text of layer `layer` of every data file (the extension ".qv2", without regard to case) in the
// folder, files in name order: each segment's text and a blank, and "\r\n" after each file. The files
// are read on their own; the open document is not touched. Files that cannot be read are counted in
// unreadable.
QString GatherLayerText(const QString& folder, int layer, int* unreadable = nullptr);
