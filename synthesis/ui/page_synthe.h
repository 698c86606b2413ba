#pragma once
// The Synthesis page: prosodic resynthesis and its parameter segments. The user picks a parameter
// type, draws segments over the Fo display (page_synthe_analysis_pane.cpp), lets the page generate
// a starting set (page_synthe_auto.cpp), sets the speed and the Fo range transform, and plays or
// saves the resynthesis through the resynthesis service.
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>
#include <map>

#include "app/block_edit_shift.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/synthe_link.h"
#include "app/ui/setup_page.h"
#include "display/pane_relays.h"
#include "synthesis/audio_buffer_synthesis.h"
#include "synthesis/parameter_segments.h"
#include "synthesis/resynthesis_service.h"
#include "synthesis/speech_layers.h"
#include "synthesis/speech_text_link.h"
#include "synthesis/synthesis_segments.h"

class CSplitFrame;

class CColorListCtrl;
class CQuavelonDoc;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;

class CPageSynthe;

// The masking edit's services as the Synthesis page gives them: free marks and Fo segments made for
// the masked range stand in for the user's own only while the mask is made, the range is
// resynthesised into the processed copy (m_workBuffer) and played.
class CSyntheMasking final : public IMaskingServices {
public:
    explicit CSyntheMasking(CPageSynthe& page) : m_page(page) {}
    int SelectedBlock() override { return -1; } // the Play page's block list answers
    void SetFreeSegmentationMarks(uint32_t begin, uint32_t end, uint32_t step) override;
    void AutoGenerateFZeroSegments() override;
    void PlayResynthesized(uint32_t begin, uint32_t end) override;
    void DeleteAllSegments() override;
    void ClearAnalysisSelection() override;

private:
    // The document being masked: the one in front when its marks or segments were parked. A masked
    // playback may bring another window to the front (or mask it in turn) before the segments come
    // back, so the documents are kept innermost last and each gets its own back.
    CQuavelonDoc* MaskedDocument();
    CPageSynthe& m_page;
    std::vector<QPointer<QObject>> m_maskedDocs;
};

class CPageSynthe : public CSetupPage, public ISynthePageLink, public IPaneToolRelay, public ISpeechTextLink {
    Q_OBJECT
public:
    explicit CPageSynthe(QWidget* parent = nullptr);
    ~CPageSynthe() override;

    // The parameter segments and synthesis marks of the document in front, and the colours of the
    // segment types. While the page is active the document's marks are the synthesis marks (the pane
    // draws and edits them there) and the document's own marks wait in its entry of m_documents.
    SYNTHESISSEGMENTS m_synthesisSegments;

    // What the page keeps for one document: its parameter segments and synthesis marks while another
    // document is in front, and the document's own marks while the synthesis marks stand in for them.
    struct SyntheDocumentState {
        QPointer<QObject> doc; // the CQuavelonDoc, null once it is gone
        // Its segments and synthesis marks while another document is in front (the colours in the
        // record follow the page's).
        SYNTHESISSEGMENTS synthesis;
        std::vector<SEGMENTATION> parkedMarks;
        bool marksSwapped = false;
        QString soundPath;  // the sound file the segments and marks were made on
        QString speechText; // the text last spoken into the document
        // The synthesis curves of the document's last resynthesis on the page.
        SYNTHESISCURVES curves;
        // The user's marks and parameter segments while a masking of the document uses its own.
        std::vector<SEGMENTATION> maskParkedMarks;
        bool maskMarksParked = false;
        std::vector<SEGMENTITEM> maskParkedSegments;
        bool maskSegmentsParked = false;
    };
    // Whether document doc's marks are the synthesis marks now (its own ones parked in the page).
    bool MarksSwapped(const CQuavelonDoc* doc) const;

    // Whether a morphing source and target window are chosen (a new current file forgets both).
    int m_bMorphSource = 0;
    int m_bMorphTarget = 0;
    // The fold state of the text-to-speech and morphing groups (profile "TTS" and "Morphing").
    int m_bTtsOpen = 0;
    int m_bMorphOpen = 0;
    // The voice list's selected entry.
    int m_nVoice = 0;
    // The windows the checks chose; a window closed meanwhile reads as none.
    QPointer<CSplitFrame> m_pSourceWindow;
    QPointer<CSplitFrame> m_pTargetWindow;

    int m_nEditMode = 0; // 0 none, 1 Create, 2 Edit
    int m_nCurrentType = SEGMENT_FZERO;
    std::array<int, kSynthesisSegmentTypes> m_nTypeWidth{12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    std::array<int, 4> m_nFormantIntensity{40, 40, 40, 40};
    int m_nWidthStep = 12;
    int m_nIntensityStep = 40;
    int m_bShiftRelease = 0;
    int m_bAutoDuration = 0, m_bAutoIntensity = 0, m_bAutoFZero = 0;
    int m_nCursorSample = 0;
    int m_nMethod = 0; // 0 Psola, 1 Phase
    int m_nFZeroCentre = 100;
    int m_nFZeroRangePercent = 100;
    int m_bShowGlissando = 0;
    int m_bShowBoundaries = 1;
    int m_nRateShift = 0;
    int m_bAutoGenerated = 0;
    int m_bShowMarks = 1;
    // The Align page's time-scaling method while the page holds it at "Psola".
    int m_nSavedAlignMethod = 0;
    bool m_bAlignMethodSaved = false;
    // The editing state of the segments (m_nLastEnd, the multiple selection).
    int m_nLastEnd = 0;
    bool m_bMultiSelect = false;

    // Other subsystems.
    void SetDefaultSegmentColors();
    void ShowCursorTime(uint32_t sample);
    void ShowValuesAtCursor(int column);
    void Synthesize();
    void CreateSegment();
    void DeleteAllSegments();
    void ResetEditMode();
    void FillSegmentList();
    void UpdateTypeButtons();
    int DeleteRelativeTimeSegments();
    int DeleteTimeSegments();
    int DeleteFZeroSegments();
    int DeleteIntensitySegments();
    // Selects a type (swatches repainted, its width shown) as the type buttons do.
    void SelectType(int type);
    // The handlers of the page's buttons.
    // "Play synthesize sound"; `targets`, when given, are played with the page's segments (the
    // Annotation page's contours as Fo targets).
    void OnPlaySynthesized(const std::vector<SEGMENTITEM>* targets = nullptr);
    void OnStopPlayback();
    void OnPlayOriginal();
    void OnSaveSynthesizedSpeech();
    void OnDeleteChecked();
    void OnEditMode();
    // The speed slider (2504): the sound buffer's speed, shown in 2505.
    void OnSpeedChanged(int percent);
    void ShowSpeed(int percent);
    void SetToolTips();
    int SpeedPercent() const;
    // Resynthesises [begin, end) of the document in front with the page's segments and settings into
    // its processed copy (m_workBuffer, the sound's format), which the Lens page and the synthesis
    // spectrogram show; false when nothing could be computed.
    bool WriteProcessedCopy(uint32_t begin, uint32_t end, const std::vector<SEGMENTITEM>* segments = nullptr);
    // The page's resynthesis settings over [begin, end) of the document in front.
    ResynthesisRequest RequestOver(uint32_t begin, uint32_t end) const;
    // The settings of an output computed whole (the processed copy, the batch stimuli): the period
    // marks are detected again as the input is read, unless the Lens page locks them.
    static RESYNTHESISSETTINGS WholeOutputSettings(const ResynthesisRequest& request);
    // Takes the percentage typed into the speed box.
    void ApplyTypedSpeed();

    // Text to speech (page_synthe_tts.cpp). "Synthe" speaks the edit's selection, or its whole text,
    // into the active document with phone, word, sentence and bookmark layers 0 to 3; "Text" loads
    // a text file into the edit and speaks it; Enter in the edit speaks too.
    // True once the text's speech is the document's sound; false when nothing was spoken (an empty
    // text, a refused or cancelled speech), the document then as it was.
    bool OnSpeakText();
    void OnLoadSpeechText();
    void OnSegmentBySpeech();
    // The document's spoken text, and speaking it again without replacing the sound.
    QString DocumentSpeechText(const CQuavelonDoc& doc) const override;
    bool SpeakDocumentText(CQuavelonDoc& doc, int phoneLayer, int wordLayer, int sentenceLayer,
                           int bookmarkLayer) override;
    // Stimulus continua from a batch file; Ctrl held skips the speaking of each block's text.
    void OnBatchSynthesis();
    // Writes the last stimulus computed by the batch as a WAVE file; false after a message.
    bool SaveStimulus(const QString& path);
    QTextEdit* SpeechTextEdit() const { return m_speechText; }
    // The text last spoken and its timing events.
    QString m_strSpeechText;
    SPEECHEVENTS m_speechEvents;

    // The segment-editing entry points the analysis pane drives (page_synthe_analysis_pane.cpp).
    void StartSegmentAtCursor();
    void ContinueSegmentAtCursor();
    void CommitLastSegment();
    void DeleteLastSegment();
    void TrackMouseSegment();
    void BeginSegmentDrag(int first, int second, bool tab);
    void TrackMouseValues(int valueMs);
    void ShowResultingValues(int first, int second);
    void FinishSegmentDrag();
    void SplitSegmentAtCursor(int index);
    void MergeSegments(int first, int second);
    void DeleteSegmentGroup(int index);
    void StepFormantBandwidth(int step);
    void StepFormantIntensity(int step);
    void ShowSegmentValues(int column);
    // The end of a synthesis drag in the analysis pane: kind 4 removes the time segments (list
    // refilled, pane refreshed, document modified); kinds 0 and 2 let the drag indices go.
    void EndSynthesisDrag(CQuavelonView& view, int kind);

    // Automatic generation (page_synthe_auto.cpp).
    void AutoGenerate();
    void BuildSynthesisMarks();
    void AutoGenerateDurationSegments();
    void AutoGenerateIntensitySegments();
    void AutoGenerateFZeroSegments();
    int AverageScreenFZero();
    // Finds the syllable nuclei of [begin, end) of a document (sample positions). Until the
    // prominence detection is installed there is none, and an empty layer gives no marks.
    using NucleusDetector = std::function<std::vector<uint32_t>(CQuavelonDoc& doc, uint32_t begin, uint32_t end)>;
    static void SetNucleusDetector(NucleusDetector detector);

    // The pointer's values as the pane's scales read them at client point (x, y).
    PointerValues ReadPointer(CQuavelonView& view, const QPoint& pos) const;
    // The settings new segments take.
    SegmentTypeStyle Style() const;
    // The parameter segments (the array the pane draws and edits).
    std::vector<SEGMENTITEM>& Segments()
    {
        FollowActiveDocument();
        return m_synthesisSegments.segments;
    }
    // The text of a readout control (tests and the screen read them).
    QString ReadoutText(int id) const;

    // The analysis pane on this page.
    bool OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool AnalysisKeepsFront() const override { return true; }
    bool AnalysisEditsSynthesis() const override { return true; }
    // A selection released with Shift held refreshes the type buttons instead of playing.
    bool AnalysisPlaysSelection(bool empty) const override { return !m_bReleaseWithShift; }
    void OnCreationAction(CreationAction action, uint32_t cursorSample) override;

    const std::vector<SEGMENTITEM>* SynthesisSegmentItems(const CQuavelonDoc& doc) const override;
    CSplitFrame* MorphWindow(bool source) const override;
    void SetMorphWindow(bool source, CSplitFrame* frame) override;
    SYNTHESISSEGMENTS& SynthesisSegments(CQuavelonDoc& doc) override;
    std::array<COLORREF, kSynthesisSegmentTypes>& SegmentColours() override { return m_synthesisSegments.colors; }
    const SYNTHESISCURVES* SynthesisCurves(const CQuavelonDoc& doc) const override;
    void SetSynthesisCurves(CQuavelonDoc& doc, SYNTHESISCURVES curves) override;
    void FZeroRange(int& centre, int& rangePercent) const override;
    void ShowMeanFZero(int hz) override;
    void PlaySynthesized(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets) override;
    void ForgetMorphWindows() override;
    std::vector<SEGMENTATION>* DocumentOwnMarks(CQuavelonDoc& doc) override;
    // A sound opened into the window in front: what was made on its old sound goes with it.
    void OnPaneSoundLoaded() override;
    void SetEditMode(int mode) override;
    void PrepareForWindow() override;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    friend class CSyntheMasking;
    // Makes m_synthesisSegments describe the document in front: the segments and marks of the
    // document that was in front go to its entry, those of the new one come out of its entry.
    void FollowActiveDocument();
    SyntheDocumentState& StateOf(CQuavelonDoc* doc);
    // Drops the segments, synthesis marks and curves doc holds for its old sound; marks doc holds
    // while the page shows synthesis marks in it came with the new sound and become its own.
    void ForgetOldSound(CQuavelonDoc& doc);
    // The page follows the block edits of its documents' samples: after an edit of a document's
    // sound its parameter segments and the marks the page keeps for it move with the sound (its last
    // synthesis curves no longer describe it); ShiftAfterBlockEdit returns how to put them back
    // with the sound's undo.
    void FollowBlockEdits();
    CBlockEditFollowers::Undo ShiftAfterBlockEdit(CAudioBuffer& audio, const CBlockEditShift& shift);
    // The synthesis marks go into doc (its own ones parked), or back out of it.
    void SwapMarksIn(CQuavelonDoc& doc);
    void SwapMarksOut(CQuavelonDoc& doc);
    std::map<const CQuavelonDoc*, SyntheDocumentState> m_documents;
    const CQuavelonDoc* m_pCurrentDoc = nullptr;
    CQuavelonView* View() const;
    CQuavelonDoc* Doc() const;
    void SetReadout(int id, const QString& text);
    void RefreshView();
    void RefreshRow(int index);
    void MarkModified();
    void ShowSelectedSegment(int index);
    void RepaintSwatches();
    ResynthesisRequest Request() const;
    CParameterSegmentEditor Editor();
    void KeepEditorState(const CParameterSegmentEditor& editor);
    void BuildSpeechControls(QVBoxLayout* top);
    // A toggle that folds (hides) or unfolds group, its state in open and in the profile key of
    // section "Synthesis" (folded when the key is absent).
    void AddFoldToggle(QVBoxLayout* top, int id, const QString& caption, QWidget* group, int& open,
                       const QString& key);
    // The installed voices, the document's voice selected.
    void FillVoiceCombo();
    // The morphing group: "Source" and "Target" take the active window and show its file name, "->"
    // carries the source's annotations onto the target.
    void BuildMorphControls(QVBoxLayout* top);
    void ChooseMorphWindow(bool source, bool checked);
    // Source, Target and "->" are enabled only while more than one document is open.
    void EnableMorphControls();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The drag begun by a left press: 0 none, 1 a start, end or boundary, 2 a time segment.
    int m_nDrag = 0;
    // Tab was pressed over the pane: the next drag of a time segment takes all on screen.
    bool m_bTabArmed = false;
    // The left button went up with Shift held (the selection it ends is not played).
    bool m_bReleaseWithShift = false;
    // The synthesis mark taken by a press in Edit mode and dragged while the button is held; -1 none.
    int m_nMarkDrag = -1;
    // The pointer over the pane (client point) at its last move or press.
    QPoint m_pointerPos;

    CLinkOffer<ISynthePageLink> m_syntheLinkOffer{this};
    CLinkOffer<ISpeechTextLink> m_speechTextLinkOffer{this};
    CSyntheMasking m_masking{*this};
    CLinkOffer<IMaskingServices> m_maskingOffer{&m_masking};
    QPointer<CColorListCtrl> m_lstSegments;
    std::array<QPushButton*, kSynthesisSegmentTypes> m_typeButtons{};
    std::array<QLabel*, kSynthesisSegmentTypes> m_swatches{};
    QLabel* m_currentSwatch = nullptr;
    QPushButton* m_createButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QCheckBox* m_checkHz = nullptr;
    QCheckBox* m_checkDb = nullptr;
    QCheckBox* m_checkMs = nullptr;
    QCheckBox* m_checkGliss = nullptr;
    QCheckBox* m_checkBoundaries = nullptr;
    QSpinBox* m_widthEdit = nullptr;
    QSpinBox* m_formantIntensityEdit = nullptr;
    QSpinBox* m_fzeroCentreEdit = nullptr;
    QSpinBox* m_rangeEdit = nullptr;
    QSpinBox* m_rateShiftEdit = nullptr;
    QRadioButton* m_psola = nullptr;
    QRadioButton* m_phase = nullptr;
    QSlider* m_speedSlider = nullptr;
    QLineEdit* m_speedText = nullptr;
    QTextEdit* m_speechText = nullptr;
    QComboBox* m_voiceCombo = nullptr;
    // The last stimulus of the batch: 16-bit mono at m_nStimulusRate.
    std::vector<int16_t> m_stimulusSamples;
    uint32_t m_nStimulusRate = 0;
};
