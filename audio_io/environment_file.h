#pragma once
// Environment files (".qve"): the Record page's device, format and input source, each stored as the
// text its list shows, in an RTF document whose plain text is
//
//   (empty line)
//   <Quavelux Environment file - Version 1.0/>
//   <Date date="Monday, December 14, 2026 time 11h 28m 14s"/>
//   (two empty lines)
//   <Source>device</Source>
//   <SoundFormat>22050 Hz, 16 bits,  Mono</SoundFormat>
//   <SelectedInput>input source</SelectedInput>
//   (empty line)
//
// with CR LF line ends. A plain 8-bit text file with the same tags is read too.
#include <QDateTime>
#include <QString>

struct RecordEnvironment {
    QString source;      // the device list's text
    QString soundFormat; // the format list's text
    QString selectedInput;
};

constexpr const char* kEnvironmentFilter = "Quavelux environment files (*.qve) |*.qve|All Files (*.*) |*.*||";

QString BuildEnvironmentText(const RecordEnvironment& environment, const QDateTime& when);
// The three texts between their tags; a missing tag gives an empty text.
RecordEnvironment ParseEnvironmentText(const QString& text);

// Writes the file through a temporary file that replaces the target only when complete; false with
// the reason in *error.
bool SaveEnvironmentFile(const QString& path, const RecordEnvironment& environment, const QDateTime& when,
                         QString* error = nullptr);
// Reads an RTF or plain-text environment file; false with the reason in *error.
bool LoadEnvironmentFile(const QString& path, RecordEnvironment& environment, QString* error = nullptr);
