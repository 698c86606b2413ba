#pragma once
// Corpus formats: the File menu's Praat Pitch, NECTE, CTS-CN, annotated-file and Analor commands.
#include <QString>

enum CorpusCommand : int {
    ID_LOAD_PRAAT_PITCH = 32986,
    ID_SAVE_PRAAT_PITCH = 32987,
    ID_ANALOR_EXPORT = 32899,
    ID_IMPORT_NECTE = 32988,
    ID_IMPORT_CTS_CN = 32989,
    ID_OPEN_ANNOTATED_FILE = 32990,
};

void RegisterCorpusUi();

// "Praat Pitch file...": asks for a Pitch file and puts its track in force as the Fo of the active
// document; a refused file is reported and changes nothing. False when nothing was imported.
bool ImportPraatPitchFromMenu();
// The same for a path already chosen.
bool ImportPraatPitchFile(const QString& path);
// "Save as Praat Pitch file...": asks for a path and writes the Fo of the whole sound there.
bool SavePraatPitchFromMenu();
// The same for a path already chosen; failures are reported and leave any file there unchanged.
bool SavePraatPitchFile(const QString& path);
