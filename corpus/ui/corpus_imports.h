#pragma once
// The corpus imports run from the File menu and by the annotated-file opener: NECTE TEI files with
// their symbol workbook, CTS-CN transcriptions, plain text as one tier, and any annotated file named by
// a hit, opened with the sound of its stem beside it. Each reads into a copy of the active document's
// layers and puts them in only when the file was read; a refused file is reported and changes nothing.
#include <QString>

#include "corpus/transcription_imports.h"

// What the annotated-file opener is asked to open (a concordance hit or a row of a workbook file list).
struct ANNOTATEDFILEREQUEST {
    QString folder; // the corpus folder, the annotation file's folder
    QString name;   // the annotation file's name, without folder
    int format =
        0; // the caller's format code (corpus::AnnotatedFormat), kept when the extension says nothing
    QString left, item, right; // the hit: left context, item, right context
};

// Puts layers read by an import into the active document: the undo bank takes the old layers, the
// names of the first layerCount layers, the rows shown, the layers sorted, the corpus conventions of
// path given to the Align page, the aligned text made again and the Align page shown.
void ApplyCorpusLayers(CLayerBank&& tables, const TRANSCRIPTIONREAD& read, const QString& path, bool resort);

// The whole file, or false after a message (cannot be opened, larger than the import's limit).
bool ReadCorpusFile(const QString& path, QByteArray& bytes);

// NECTE: the file alone, read with the symbols the menu entry loaded so far (a phonetic code the table
// lacks, or every code while none is loaded, reads as a blank); quiet skips the sound the file names.
// Returns the layers read, 0 when nothing was. The annotated-file opener reads NECTE files so. The
// menu entry loads the symbol workbook (asked for when none is kept or Ctrl is held) before it asks
// for the transcription, and reads the file also when no workbook could be loaded.
int ImportNecteFile(const QString& path, bool quiet);
void ImportNecteFromMenu();

// CTS-CN, falling back to plain text as one tier when the file holds no time pair.
int ImportCtsCnOrTextFile(const QString& path);
void ImportCtsCnFromMenu();
// Plain text as one tier over the speech of the loaded sound.
int ImportTextTierFile(const QString& path);

// Opens the annotated file of a hit with its sound and shows the hit in the aligned text. 1 when the
// file was read (or the hit shown on the layers already loaded), 0 otherwise.
int OpenAnnotatedFileWithMedia(const ANNOTATEDFILEREQUEST& request);
void OpenAnnotatedFileFromMenu();

// Analor XML of the active document's layers with Fo and intensity every 10 ms.
bool ExportAnalor(const QString& path);
void ExportAnalorFromMenu();
