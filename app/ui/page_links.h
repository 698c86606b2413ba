#pragma once
// What the shell asks of three tool pages, declared here so that the document and the frames need no
// page header: the Load Save page (options of the next open, current file names, macro files), the
// Play page (its slow-playback controls and playing a range) and the Spectro page (its alignment
// with the Fo scale). The pages implement these interfaces; the shell finds
// them through the sheet.
#include <QString>
#include <cstdint>

#include "platform/wave_format.h"

class CQuavelonDoc;

// The Load Save page's options for the next open, filled by the page.
struct SoundOpenOptions {
    bool concat = false;          // "Concat.": append the new sound to the current one
    bool makeStereo = false;      // "Mk Stereo": pair the new mono sound with the current one
    bool crypted = false;         // "Crypted": the file is enciphered
    bool segmentation = false;    // "Seg.": both panes redraw at once after the load
    bool loadingDataFile = false; // a data file is being read: it restores the annotations itself
    QString currentFolder;        // folder of relative paths
};

class ITransferPageLink {
public:
    virtual ~ITransferPageLink() = default;
    virtual SoundOpenOptions OpenOptions() const = 0;
    // Hands a file name to the File page, which shows it as its current file.
    virtual void PassFileNameToFilePage(const QString& name) = 0;
    // Derives the sound, alignment, text and data-file names and the folder from path.
    virtual void SetCurrentFileNames(const QString& path) = 0;
    // The current-file-name control.
    virtual QString CurrentFileNameText() const = 0;
    virtual void SetCurrentFileNameText(const QString& text) = 0;
    // The main window's title shows the current file.
    virtual void SetTitleFlag(int set) = 0;
    // The mode of the last transfer button (0 to 6).
    virtual int TransferMode() const = 0;
    // Imports a sound of another format than WAVE.
    virtual BOOL LoadSoundFile(BOOL pathGiven, const QString& path) = 0;
    // The media page's multimedia load of a file the user chooses, or with convertBatch the
    // conversion of a folder of media files; FALSE when no sound was loaded.
    virtual BOOL LoadMultimediaOrConvert(bool convertBatch) { return convertBatch ? FALSE : LoadSoundFile(FALSE, QString()); }
    // The request to pad the next sound loaded with a silent tail (consumed by that load).
    virtual int SilentTailRequest() const { return 0; }
    virtual void SetSilentTailRequest(int on) {}
    // Asks for a macro file and loads or saves the main frame's macro text.
    virtual bool LoadMacroFile() = 0;
    virtual bool SaveMacroFile() = 0;
    // Reads a data file (".qv2") into the active document and makes it the current file; false
    // when nothing was read (the reason was shown).
    // The face chosen in the aligned-text window's font box: the page keeps it and writes it to
    // the profile ("Transfer"/"AlignDialogFont") at exit.
    virtual void SetAlignDialogFont(const QString& face) {}
    virtual bool OpenDataFileByPath(const QString& path)
    {
        return false;
    }
    // Shows the document's signal-import settings after an import changed them.
    virtual void ShowSignalImportSettings() {}
    // Writes the data file of frames [begin, end) of doc (without its sound): 1 written, 0 failed
    // with the reason in error, -1 when the page writes no data files.
    virtual int WriteDataFileForDoc(CQuavelonDoc& doc, uint32_t begin, uint32_t end, const QString& name,
                                    QString& error)
    {
        return -1;
    }
    // The "Crypted" box: files are enciphered.
    virtual bool Crypted() const { return false; }
    // The folder of relative paths.
    virtual void SetCurrentFolder(const QString& folder) {}
    // The start of the section to load, in seconds.
    virtual int SectionStart() const { return 0; }
    // The length of the section to load, in seconds (0: the whole sound).
    virtual int SectionDuration() const { return 0; }
    // Looks for a newer version of the program.
    virtual void CheckForUpdate() {}
    // Ctrl is held for the page's commands (tests set it through the page).
    virtual bool TransferCtrlHeld() const { return false; }
    // Reads a data file into the active document (keep: the current file names stay): 1 read, 0 not.
    virtual int OpenDataFile(const QString& path, int keep) { return 0; }
};

class IPlayPageLink {
public:
    virtual ~IPlayPageLink() = default;
    // The slow-playback slider and its edit.
    virtual void EnableSlowControls() = 0;
    virtual void DisableSlowControls() = 0;
    // Plays samples [start, end) of a document with following cursors.
    virtual void PlayDocumentRange(CQuavelonDoc* doc, uint32_t start, uint32_t end) = 0;
    // Stops a document's playback or recording and closes its sound devices.
    virtual void CloseDocumentDevices(CQuavelonDoc* doc) {}
    // True while a playback loop runs (it may have been told to stop and not returned yet).
    virtual bool PlaybackRunning() const { return false; }
    // The slow-playback speed in percent.
    virtual int Speed() const { return 100; }
    // Plays the selection at the slow speed (the Slow command).
    virtual void PlaySlowCommand() {}
    // The page's Play button: the block chosen in its list, else the selection; the macro keeps the step.
    virtual void PlayCommand() {}
    // The Edit menu's Cut and Paste while the page is in front: a block of sound is cut or pasted.
    virtual void CutBlockCommand() {}
    virtual void PasteBlockCommand() {}
    // Replaces the analysis pane's selection by the selected block, `times` times (the MIDI page's Copy).
    virtual void ReplaceSelectionWithBlock(int times) {}
    // Plays samples [start, end) of a document at speedPercent of the normal speed, the pitch kept;
    // true when the stretch was heard to its end.
    virtual bool PlayDocumentRangeAtSpeed(CQuavelonDoc* doc, uint32_t start, uint32_t end, int speedPercent)
    {
        return false;
    }
    // The Stop command for a document (its running playback or recording).
    virtual void StopDocument(CQuavelonDoc* doc) {}
    // The next playback of a document starts afresh instead of resuming where the last one stopped.
    virtual void ForgetResumePosition(CQuavelonDoc* doc) {}
    // Records (record = 1) or replays (0) over [start, end) of a document's sound; the engine's result.
    virtual int RecordIntoDocumentRange(CQuavelonDoc* doc, int record, uint32_t start, uint32_t end)
    {
        return 0;
    }
};

class ISpectroPageLink {
public:
    virtual ~ISpectroPageLink() = default;
    // Runs the spectrogram's alignment with the Fo scale again when it is on: after a new sound or a
    // new Fo scale.
    virtual void ReapplyFoAlignment() = 0;
};

// The Load Save, Play and Spectro pages of the main frame's sheet (null when there is no such page).
ITransferPageLink* TransferPageLink();
IPlayPageLink* PlayPageLink();
ISpectroPageLink* SpectroPageLink();
