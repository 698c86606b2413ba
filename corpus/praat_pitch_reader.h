#pragma once
// Praat Pitch text files read as a Fo track, and the track put in force in a sound buffer.
//
// Both text forms Praat writes are read: the long form (keys and values, "ooTextFile") and the short
// form (values only). The bytes are decoded like a TextGrid's (UTF-16 with or without a byte-order
// mark, UTF-8, else Windows-1252). A binary Pitch file, a file of another class, a time step below
// 1 ms and a frame list shorter than its count are refused with a message; the track is then
// unchanged.
#include <QByteArray>
#include <QString>

#include "analysis/praat_pitch_import.h"

class CAudioBufferFo;

class CPraatPitchImport {
public:
    // Parses the text of a Pitch file into track. Returns an empty text on success, else the message.
    static QString ParsePraatPitchText(const QString& text, PRAATPITCHTRACK& track);
    // Decodes the bytes of a file (cut at the first zero character) and parses them.
    static QString ReadPraatPitch(const QByteArray& bytes, PRAATPITCHTRACK& track);
    // Reads the file and parses it; the file name is stored only when the import succeeds.
    static QString ImportPraatPitchFile(const QString& path, PRAATPITCHTRACK& track);

    // Puts an imported track in force for the whole sound: the buffer keeps it, and the Fo preset
    // method (7) with the imported-track preset (2) becomes the method of the applied settings, the
    // current-range record and the global settings record, so the analysis pane's Fo curve is the
    // track until another method is chosen or another track is imported. Range records keep their
    // own methods.
    static void InstallPitchTrack(CAudioBufferFo& buffer, PRAATPITCHTRACK track);

    static QString NotPitchMessage();
    static QString StepTooSmallMessage();
};
