#pragma once
// The Record page: the input device and source, the recording format, the record mode, the live
// display, and the Record, Pause, Stop, Play and Save buttons. Recording to memory runs the
// document's playback engine (CDocumentPlayback); "Stream to disk" runs a CDiskRecorder and opens
// the finished take as the document's sound once it has a name.
//
// Entering the page lists the devices and formats and keeps the loaded sound and its layers: the
// sound is replaced only when a new recording starts.
#include <QPointer>
#include <memory>

#include "app/ui/link_registry.h"
#include "app/ui/links/record_link.h"
#include "app/ui/setup_page.h"
#include "audio_io/disk_recorder.h"
#include "audio_io/environment_file.h"
#include "audio_io/record_format.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class CQuavelonDoc;

class CPageRecord : public CSetupPage, public IDiskRecordNotify, public IRecordPageLink {
    Q_OBJECT
public:
    explicit CPageRecord(QWidget* parent = nullptr);
    ~CPageRecord() override;

    // The page stays in front after a selection drag on the analysis pane begun on another page.
    bool AnalysisKeepsFront() const override { return true; }

    // Replays the steps of "PageRecord" and of the page keys whose steps run the recording
    // commands: "Select" of "PageRecord" brings this page to the front; "Record", "Pause", "Stop"
    // and "Play" run the recording commands; anything else does nothing.
    void OnMacroStep(const QString& pageKey, const QString& command, const QString& argument) override;
    void RecordingCommand(const QString& command);

    // The buttons, also reached by the document's Record, Stop and Play commands.
    void StartRecording();
    void Stop();
    void PlayRecording();
    // Replays the sound with the live display from frame `first` (the Play page's RT button).
    void ReplayFrom(uint32_t first);
    void SaveRecording();
    void TogglePause();
    // The input device of the takes to disk, opened instead of the selected one (a device of the
    // tests' own, such as one that fails during the take); empty: the selected device.
    static void SetDiskDeviceOpener(CDiskRecorder::DeviceOpener opener);

    // The level meters and the elapsed-time label, fed by the recording loops. The meters move only
    // while their live flag is on (a take or replay runs with this page in front).
    void UpdateLevelMeters(const uint8_t* data, uint32_t bytes);
    void SetLiveMeters(bool on) { m_bLiveMeters = on; }
    bool LiveMeters() const { return m_bLiveMeters; }
    void SetLevelMeters(int left, int right);
    void ShowElapsedTime(uint64_t samples);
    // The live-display choices: bandwidth exponent (label 1947 shows its word), spectrogram mode,
    // the four curve checks and the one-shot check; they go to the engine and the sound buffer.
    void SetBandwidthExponent(int exponent);
    void SetSpectroMode(int mode);
    void SetRealTimeAdjust(int value);
    void SetInputVolume(int percent);

    // The chosen format (the format list's selection) and its list text.
    RecordFormat Format() const { return RecordFormatFromCode(m_nInputFormat); }
    bool SetRecordRate(uint32_t rate) override;
    // The environment: the texts of the device, format and source lists.
    RecordEnvironment Environment() const;
    // Stores the choices an environment names; a text no list item matches stores -1. They take
    // effect the next time the page is entered.
    void ApplyEnvironment(const RecordEnvironment& environment);
    bool SaveEnvironmentFile(const QString& path, QString* error = nullptr) const override;
    bool LoadEnvironmentFile(const QString& path, QString* error = nullptr) override;

    bool IsRecording() const { return m_bRecording; }
    // The device-list and format-list texts shown (for the environment and the tests).
    QStringList DeviceTexts() const;
    QStringList SourceTexts() const;
    QStringList FormatTexts() const;

    // Settings and choices.
    int m_nDuration = 1000;                    // seconds of memory for a take (1..10000)
    int m_nDisplaySeconds = 5;                 // seconds per screen of the live display (3..10)
    int m_nInputSource = 0;                    // "Record"/"InputSource": the chosen input (a device index)
    int m_nInputFormat = kDefaultRecordFormat; // "Record"/"InputFormat": a format code
    int m_nInputDevice = 0;                    // "Record"/"InputDevice"
    int m_nDisk = 0;                           // index in the disk list
    int m_nVolume = 100;                       // input gain in percent (100: as it arrives)
    int m_nSelection = 0, m_nMode = 0, m_nRealtime = 0; // "Record"/"Selection", "Mode", "Realtime"
    int m_nRealTimeAdjust = 256;               // 256..8192 in steps of 256, copied to the sound buffer
    int m_nBandwidthExponent = 9;              // the live spectrum's frame length is 2 to this (5..12)
    int m_nSpectroMode = 0;                    // live spectrogram: 0 off, 1 B && W, 2 palette, 3 colour
    bool m_bShowWave = true, m_bShowFZero = true, m_bShowIntensity = true, m_bShowCursor = true;
    bool m_bOneShotDisplay = false;
    uint64_t m_nMaxRecordSeconds = 0;
    QString m_strTempFile; // the disk take being written
    // The document whose take was never saved: leaving the page offers to save it while that
    // document still holds the take (no file of its own yet), whichever window is in front.
    QPointer<CQuavelonDoc> m_pUnsavedTake;
    CQuavelonDoc* UnsavedTake() const;
    uint32_t m_nReplayStart = 0; // the frame the next replay starts from

    // The pane values the page changes while it is in front, saved on entry and given back when the
    // page is left: the lower pane's first visible sample and width, the upper pane's zoom.
    struct SavedPanes {
        bool saved = false;
        uint32_t firstSample = 0, shownWidth = 0;
        int zoom = 1;
    };
    const SavedPanes& SavedPaneValues() const { return m_savedPanes; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    // IDiskRecordNotify
    void ShowCapturedChunk(const uint8_t* data, uint32_t bytes, uint64_t totalFrames) override;

private:
    void FillInputDevices();
    void FillFormats();
    void FillDisks();
    void SelectFormatCode(int code);
    void OnFormatChosen();
    void OnModeChosen(int mode);
    void RefreshCapacity();
    void EnableControls(bool enable);
    QString DiskFolder() const;
    void RunDiskRecording(CQuavelonDoc* doc);
    void FinishDiskTake(CQuavelonDoc* doc);
    // Hands the live-display choices to the document's engine and sound buffer.
    void ApplyLiveDisplay(CQuavelonDoc* doc);
    // Leaving the page with a take that was never saved asks whether to save it.
    void OfferToSaveTake();

    QComboBox* m_comboDevice = nullptr;   // 2
    QComboBox* m_comboSource = nullptr;   // 3
    QComboBox* m_comboFormat = nullptr;   // 1141
    QComboBox* m_comboDisk = nullptr;     // 4
    QLineEdit* m_editDuration = nullptr;  // 1090
    QButtonGroup* m_modes = nullptr;      // 1046, 1047, 1048, 1050
    QSlider* m_sliderDisplay = nullptr;   // 1100
    QSlider* m_sliderBandwidth = nullptr; // 1946
    QSlider* m_sliderVolume = nullptr;    // 175
    QButtonGroup* m_spectroModes = nullptr; // 1101..1104
    QLabel* m_labelDisplay = nullptr;     // 1085
    QLabel* m_labelMaxTime = nullptr;     // 1094
    QLabel* m_labelBuffer = nullptr;      // 1093
    QLabel* m_labelElapsed = nullptr;     // 1092
    QLabel* m_labelDuration = nullptr;    // 1098
    QProgressBar* m_meterLeft = nullptr;  // 1089
    QProgressBar* m_meterRight = nullptr; // 1095
    QPushButton* m_buttonRecord = nullptr;
    QPushButton* m_buttonPause = nullptr;
    QPushButton* m_buttonStop = nullptr;
    QPushButton* m_buttonPlay = nullptr;
    QPushButton* m_buttonSave = nullptr;
    QPushButton* m_buttonLeft = nullptr;
    QPushButton* m_buttonRight = nullptr;

    bool m_bRecording = false; // a take or a replay started from the page runs
    bool m_bLiveMeters = false;
    bool m_bDiskTake = false;
    bool m_bFilling = false; // the lists are being filled: their signals change nothing
    std::unique_ptr<CDiskRecorder> m_disk;
    // The document a disk take shows its last screen in (the window in front may change while it
    // records), and whether that document's sound was replaced or closed during the take: the take
    // then writes nothing more into its memory and is not loaded into it when it ends.
    QPointer<CQuavelonDoc> m_pDiskDoc;
    bool m_bDiskSoundReplaced = false;
    uint64_t m_nDiskShownFrames = 0;
    qint64 m_nLastElapsedMs = -1;
    SavedPanes m_savedPanes;
    void SavePaneValues();
    void RestorePaneValues();
    CLinkOffer<IRecordPageLink> m_recordLinkOffer{this};
};
