#pragma once
// The one document class: the sound buffer of a split frame, the names of the files it came from
// and goes to, the document's own WAVE writer, and the commands routed to the active document.
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "app/wave_file.h"
#include "eeg/eeg_trials.h"

class QDateTime;

// A file dialog the document would show. The running program shows a QFileDialog; tests install a
// chooser that returns a path (or an empty string for Cancel) without any dialog.
struct DocFileDialogRequest {
    bool save = false;        // save dialog (overwrite prompt) rather than open dialog
    QString defaultExtension; // e.g. "wav"
    QString initialName;      // proposed file name or path
    QString filter;           // the program's filter text, "Desc |pattern|All Files (*.*) |*.*||"
};
using DocFileDialogChooser = std::function<QString(const DocFileDialogRequest&)>;

class CQuavelonDoc;
class CQuavelonView;
class CWaveView;
class CSplitFrame;
class CSelectionEEG;
// Writes the data file (".qv2") of frames [begin, end) to name; false with the reason in error.
// Installed by the data-file support; while none is installed data files are reported as not saved.
using DataFileWriter =
    std::function<bool(CQuavelonDoc& doc, uint32_t begin, uint32_t end, const QString& name, QString& error)>;

class CQuavelonDoc : public QObject, public CQuavelonDocFormats {
    Q_OBJECT
public:
    explicit CQuavelonDoc(QObject* parent = nullptr);
    ~CQuavelonDoc() override;

    // Framework-style lifecycle.
    BOOL OnNewDocument();
    // Before a modified document closes: see AskSaveChanges.
    BOOL SaveModified();
    // Asks whether the changes of a modified document are saved (Yes), discarded (No) or kept with
    // the document open (Cancel). TRUE when the document may be closed or replaced: it was not
    // modified, was saved, or its changes were discarded.
    BOOL AskSaveChanges();
    void OnCloseDocument();
    BOOL IsModified() const { return m_bModified ? TRUE : FALSE; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified != FALSE; }

    // File dialogs (see DocFileDialogChooser). An empty chooser restores the real dialogs.
    static void SetFileDialogChooser(DocFileDialogChooser chooser);
    static QString AskFileName(const DocFileDialogRequest& request);
    // The usual save (overwrite prompt) or open dialog for one file type: AskFileName filled in.
    static QString AskSaveName(const QString& extension, const QString& filter,
                               const QString& initialName = {});
    static QString AskOpenName(const QString& extension, const QString& filter,
                               const QString& initialName = {});
    static void SetDataFileWriter(DataFileWriter writer);
    // Subsystems that keep state per document install a reset here; OnNewDocument runs each one.
    using NewDocumentHook = std::function<void(CQuavelonDoc&)>;
    static void AddNewDocumentHook(NewDocumentHook hook);
    // Converts the program's "Desc |pattern|...||" filter text to Qt's "Desc (pattern);;..." form.
    static QString QtFilterFromProgramFilter(const QString& filter);

    // Opening sounds.
    BOOL OpenSoundFile(QString& path, BOOL keepMedia);
    // A media file or an audio CD track ("*.cda") decoded into the sound; FALSE (the sound kept) when
    // it cannot be read.
    BOOL OpenMediaSound(const QString& path);
    void OnFileOpen();
    void OnFileOpenFromPage();
    BOOL OpenSoundByPath(QString& path);
    void OpenFileByExtension(double start, double end);
    void OnSoundLoaded();
    void UpdateWindowTitle();
    // A file that does not exist as written is looked for without case in its folder; returns the
    // name found, or path unchanged when none matches.
    static QString ResolvePathCase(const QString& path);
    // The key of the program's enciphered media (a setting; never shown or logged).
    static QString MediaPassword();
    // Replaces the extension "wav" (as written, lower case) of a file name by "qv2"; the folder part
    // of the path is never touched.
    static QString DataFileNameForSound(const QString& path);

    // Saving sounds and data.
    void OnFileSave();
    void SaveSoundFile();
    void OnFileSaveAs();
    void WriteWaveFile(const QString& path);
    BOOL SaveSampleRangeAsWave(uint32_t begin, uint32_t end, const QString& name);
    BOOL SaveRangeDataFile(uint32_t begin, uint32_t end, const QString& name);
    // Runs the Load/Save page's current transfer mode; FALSE when a write failed (already reported)
    // or a dialog was cancelled.
    BOOL SaveByTransferMode();
    BOOL SaveByMode(int mode);
    // After a save under a chosen name the document is that sound (and data file): the frames show
    // only its name and the next Save writes there.
    void TakeSavedNames(const QString& sound, const QString& dataFile);
    BOOL StartModelWave(const QString& path);
    uint32_t WriteModelChunk(const uint8_t* block, uint32_t frames);
    BOOL FinishModelChunk(uint32_t totalBytes);
    void SaveTextReport(const QString& text);
    // Builds the text of a report file: the dated header line, an empty line, then text.
    static QString ReportContent(const QString& text, const QDateTime& when);

    // The document's own commands (File Open, Save, Save As); false for any other id.
    bool OnCommand(int id);
    void ShowPage(int index);
    void OnPlaySound();
    void OnSynthesis();
    void ZoomOutStep();
    void ZoomInStep();
    void ScrollLeftStep();
    void ScrollRightStep();
    void PlayDisplayedRange();
    void SetDisplayRangeSeconds(double a, double b);
    void RedrawActiveFrame();

    // The largest sampling rate or offset taken from the profile for imported signals.
    static constexpr int kMaxSignalRate = 1000000;

    // Members, in the order the rest of the program knows them.
    CAudioBuffer m_audio;
    int m_nEegView = 0;
    int m_bAllowInvert = 1;
    int m_nNominalRate = 22050;
    int m_nNominalBits = 16;
    int m_nNominalChannels = 1;
    QString m_strWaveFile;
    QString m_strSourcePath;
    QString m_strAuxName1;
    QString m_strAuxName2;
    QString m_strDataFile;
    int m_nClockDefault = 0;
    int m_bClockTime = 0;
    int m_nReserved = 0;
    int m_nLastCursorMs = 0;
    QString m_strSoundPath;
    CWave m_wave;
    int m_bEegLoaded = 0;
    int m_nEegChannels = 64;
    int m_nFreqSamplingEEG = 1024;
    int m_nFreqSamplingWavelet = 1024;
    int m_bStereoFilters = 0; // the Spectro page's stereo band filtering is applied
    int m_nSignalRate = 2000;
    int m_nSignalOffset = 322;
    int m_bSignalInverted = 1;
    int m_nSignalImportMode = 4;
    int m_nEegColumns = 0;
    int m_nEegRows = 0;
    int m_nEegRows2 = 0;
    std::array<QString, 256> m_eegLabels;
    std::array<QString, 256> m_eegLabels2;
    QStringList m_eegChannelNames;
    QStringList m_eegTrialNames;
    // The first EEG value table (m_nEegColumns columns of m_nEegRows trial rows).
    EegValueTable m_eegValues;
    // Removes trial row `row` of the value table (later rows move up; both row counts drop by one).
    void RemoveEegTrialRow(int row);
    // The hidden channel list of the EEG file names; null after "Error creating Channel selection dialog".
    CSelectionEEG* CreateEegChannelSelection();
    QString m_strElectrode;
    QString m_strOpenedSound;
    QString m_strOpenedDataFile;
    int m_bSlowPlayback = 1;
    int m_bSaveBesideSource = 0;

    // The document's WAVE writer: one file at a time.
    int m_nWriteResult = 0;
    HWAVEFILE m_hmmioWrite = nullptr; // open while a file is being written
    WAVEFORMATEX m_wfxWrite;
    MMCKINFO m_ckData;
    MMCKINFO m_ckRiff;
    MMIOINFO m_mmioWrite;

    // Set by the Tables page for the time of its selection save: WriteWaveFile then writes the
    // lower pane's selection.
    int m_bSaveSelection = 0;

    // The last error of a write, for the message shown to the user and for tests.
    QString m_strLastError;
    // The last save ended at a cancelled dialog.
    bool m_bSaveCancelled = false;
    // The last data-file save failed only because no data-file writer is installed.
    bool m_bDataWriterMissing = false;
    // The last open joined the file to the current sound ("Concat." or "Mk Stereo").
    bool m_bLastOpenJoined = false;
    // Sample frames the sound held before the last file was concatenated to it: layers read while
    // "Concat." is on are moved by this much.
    uint32_t m_nConcatOffset = 0;
    // The text file of the document's aligned text: set by text loads and by the alignment save.
    QString m_strTextFilePath;

    // The split frame that shows this document and its panes (null when none).
    CSplitFrame* OwnFrame() const;
    CQuavelonView* AnalysisView() const;
    CWaveView* LayerView() const;

private:
    static std::vector<NewDocumentHook>& NewDocumentHooks();
    bool m_bModified = false;
    QString m_strWriteName;
    int ActivePageIndex() const;
    // What File/Open does after the sound is in: names, title, page, range in the name.
    void AfterFileOpened(const QString& path);
    // The range of a selection save: the analysis pane's rectangle, its play range, or the
    // lower pane's selection, within the sound.
    void SelectionRange(uint32_t& begin, uint32_t& end);
    // Writing steps shared by every WAVE save: frames [first, first + count) to name.
    BOOL WriteFrames(const QString& name, uint32_t first, uint32_t count);
    BOOL BeginWaveWrite(const QString& name);
    BOOL AppendWaveData(const uint8_t* data, uint32_t bytes);
    BOOL EndWaveWrite(uint32_t sampleCount);
    void AbortWaveWrite();
    void ReportWriteFailure(const QString& name, const QString& reason);
    uint32_t AllFrames() const;
};
