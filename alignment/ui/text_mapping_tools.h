#pragma once
// The text-to-speech mapping tools of the Bandpass intensity page: a speech window (a recording with
// its transcription, loaded from a data file) and a synthesis window into which each transcribed
// segment is spoken. The commands load the speech window, calibrate and place pauses in the
// transcription, and carry the units of the synthesis onto the speech by dynamic time warping.
//
// The two windows are remembered while they live; a window the user closed is forgotten, and the
// next command sets up a new pair. The set-up never closes a window of the user's: it reuses an empty
// unmodified window or opens a new one.
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class CQuavelonDoc;
class CSplitFrame;

class CTextMappingTools : public QWidget {
    Q_OBJECT
public:
    CTextMappingTools(QWidget* parent, std::function<int()> stepMs);

    // Sets up the two windows when either is missing: the synthesis window and the speech window,
    // tiled side by side, the synthesis window active. False when no main frame exists.
    bool SetUpWindows();
    // "Load qv2 text" (2209): the windows, then a data file with its sound loaded into the speech
    // window; the synthesis window speaks with the speech document's voice. False when the load was
    // cancelled or failed.
    bool OnLoadQv2Text();
    // "Calibrate pauses" (2213): the speech window's selection is a typical pause: its length becomes
    // the shortest pause and its band level the pause threshold.
    bool OnCalibratePauses();
    // "Generate pauses" (2211): pause segments "_" in the transcription layer where the recording
    // pauses. Returns the number placed (-1 when it could not run).
    int OnGeneratePauses();
    // "Segmentation" (2208) and "Mapping only" (2214): each transcribed segment spoken into the
    // synthesis window (not with mappingOnly, which maps the synthesis already there) and the
    // synthesis' units mapped onto the speech. Returns the number of segments mapped.
    int OnSegmentation(bool mappingOnly);
    // A data file loaded into the speech window, then the synthesis of its first layer's segments (at
    // most seven) mapped onto each segment's speech, its half second of margin on either side
    // silenced in a copy for the alignment. Returns the number of segments mapped (-1: no load).
    int MapTextToSpeech();
    // The transcription-layer list (2267) shows the speech window's (or the active window's) layers.
    void RefreshControls();

    int m_nTranscriptionLayer = 0;
    int m_bPlaySynthesis = 1;
    int m_bSegmentationRunning = 0;
    int m_bWarnBlock = 1;
    int m_bMappingOnly = 0;
    int m_nMinPauseDuration = 250;
    QString m_strSpeechDataFile;
    QPointer<CSplitFrame> m_pSynthesisFrame;
    QPointer<CSplitFrame> m_pSpeechFrame;
    // The most segments MapTextToSpeech maps in one run.
    static constexpr int kMaxMappedSegments = 7;

private:
    bool WindowsReady(bool withSynthesis);
    // A remembered window that was closed (or is closing) is forgotten.
    void ForgetClosedWindows();
    // Makes the synthesis window the Synthesis page's source and the speech window its target.
    void ChooseMorphWindows();
    void Activate(CSplitFrame* frame);
    bool LoadSpeechDataFile();
    // Speaks a segment's text into the synthesis window (units on layers 1 to 4).
    bool SpeakIntoSynthesis(const QString& text);
    void ShowSpeechLayers();
    int StepMs() const;

    std::function<int()> m_stepMs;
    QComboBox* m_pTranscriptionCombo = nullptr;
};
