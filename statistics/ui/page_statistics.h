#pragma once
// The Statistics page: the scope, the measurements and the sampling mode of measurement sampling,
// and its outputs (a text file, a workbook, a Praat Pitch file) for the current sound or for every
// sound of a folder. It also holds settings other parts read: the sampling period, the "AutoLimit"
// flag of the speech-limit search and the layer roles (IPA, word, category).
#include <QPointer>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/statistics_link.h"
#include "app/ui/setup_page.h"
#include "statistics/measurement_samples.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class CQuavelonDoc;
namespace qv {
class LongOperation;
}

class CPageStatistics : public CSetupPage, public IStatisticsPageLink {
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        IDC_SCOPE_BLOCK = 1343, // .. 1348 "All buffer"
        IDC_SCOPE_BUFFER = 1348,
        IDC_MODE_MARKERS = 1364, // .. 1368 "Contours"
        IDC_MODE_CONTOURS = 1368,
        IDC_PERIOD = 1227,
        IDC_NB_SAMPLES = 1240,
        IDC_SCOPE_LAYER = 1756,
        IDC_FO_POSITIVE = 1763,
        IDC_INTENSITY = 1764,
        IDC_JITTER = 1765,
        IDC_SHIMMER = 1766,
        IDC_PAUSE = 1767,
        IDC_FORMANTS = 1768,
        IDC_SCREEN_DURATION = 2093,
        IDC_SAMPLE_COUNT = 1362,
        IDC_BLOCK_DURATION = 1363,
        IDC_FILE_EXCEL = 1755,
        IDC_FILE_TEXT = 1757,
        IDC_FILE_PRAAT = 1774,
        IDC_BATCH_CONTOUR = 1781,
        IDC_BATCH_EXCEL = 1759,
        IDC_BATCH_TEXT = 1761,
        IDC_BATCH_PRAAT = 1775,
        IDC_MATH = 1758,
        IDC_API_LAYER = 2348,
        IDC_WORD_LAYER = 2347,
        IDC_CATEGORY_LAYER = 2349,
        IDC_SPEECH_RATE = 2128,
        IDC_AUTOLIMIT = 1791,
        IDC_GROUP_SCOPE = 2572,
        IDC_GROUP_SELECT = 2574,
        IDC_GROUP_MODE = 2576,
        IDC_GROUP_SAVE = 2578,
        IDC_GROUP_STRESS = 2580,
        // The groups below the five (page_statistics_groups.cpp).
        IDC_GROUP_COMPARE = 2582,
        IDC_GROUP_PROMINENCE = 2584,
        IDC_GROUP_SEGMENTATION = 2586,
        IDC_GROUP_BATCH = 2588,
        IDC_COMPARE_ALL = 1779,
        IDC_COMPARE_A = 1776,
        IDC_COMPARE_B = 1777,
        IDC_COMPARE = 1778,
        IDC_ACCENT_PHRASES = 1792,
        IDC_COMPARE_HIGHLIGHT = 1780,
        IDC_RATE_ARROW = 2233,
        IDC_PROM = 1762,
        IDC_PROM_ERASE = 1772,
        IDC_PROM_SYLL = 1773,
        IDC_PLOT_SPAN = 2092,
        IDC_PLOT_SPAN_LABEL = 2091,
        IDC_SOURCE_SIZE = 32931,
        IDC_TARGET_SIZE = 2357,
        IDC_MIN_FREQ = 2351,
        IDC_MAX_FREQ = 2352,
        IDC_TEXT_LAYER = 2350,
        IDC_SEGMENT = 1789,
        IDC_SEGMENT_EXCEL = 1790,
        IDC_SEGMENT_LANGUAGE = 2467,
        IDC_SEGMENT_RESOLUTION = 1268,
        IDC_SEGMENT_PAUSE = 1270,
        IDC_BATCH_LAYER = 2232,
        IDC_BATCH_SPAN = 1264,
        IDC_BATCH_CONTOURS = 2589, // "Contour": folder transfer of contour measurements
        IDC_BATCH_PATTERNS = 2590, // "Patterns": training patterns of a folder
    };

    explicit CPageStatistics(QWidget* parent = nullptr);
    ~CPageStatistics() override;

    // --- Settings ---
    int m_bShimmer = 0, m_bFoPositive = 0, m_bJitter = 0, m_bPause = 0, m_bIntensity = 1, m_bFormants = 0;
    int m_bMathOutput = 0, m_bPraatOutput = 0, m_bTextOutput = 0, m_bExcelOutput = 1;
    int m_nScope = SCOPE_BUFFER;
    int m_nSamplingMode = MODE_TIME;
    // Sampling period of the measurements in milliseconds (5..1000); the layer pane's time
    // positions are whole multiples of it.
    int m_nMsSampling = 20;
    int m_nNbSamples = 2; // points per item of in-scope sampling, 2..16
    int m_nScopeLayer = 0;
    int m_nApiLayer = 0, m_nWordLayer = 1, m_nCategoryLayer = 2, m_nTextLayer = 0;
    int m_bShowScope = 0, m_bShowSelect = 0, m_bShowMode = 0, m_bShowSaveSample = 0, m_bShowStress = 0;
    // "AutoLimit": a range handed to the speech-limit search is narrowed to its speech (off: kept).
    int m_bAutoLimit = 0;
    // The rows of the last sampling (emptied once written).
    std::vector<STATVALUE> m_arrStatValues;
    // Milliseconds time sampling waits on each new screen, so the user sees it go by.
    int m_nScreenPauseMs = 300;

    // --- IStatisticsPageLink ---
    int SamplingPeriodMs() const override { return m_nMsSampling; }
    bool AutoLimit() const override { return m_bAutoLimit != 0; }
    int LayerChoiceA() const override { return m_nCompareLayerA; }
    int LayerChoiceB() const override { return m_nCompareLayerB; }
    void SetAutoLimit(bool on) override;
    void ShowStatusText(const QString& text) override;
    int BatchSegmentFromWorkbook(bool textPage, bool ctrl, bool shift) override;
    // "Excel" (1790) of the Segmentation group: the batch with the page's own rules.
    int BatchSegmentFromWorkbook() { return BatchSegmentFromWorkbook(false, false, false); }

    // --- Operations ---
    // Samples of one screen of time sampling (one step per curve column); shows "%u.%.03u s".
    uint32_t ShowSamplingScreenDuration();
    // "0" into the prominence counts, the sample-count and the block-duration readouts ("Erase", and
    // the document when a sound is loaded).
    void ClearResultFields() override;
    // Syllables per second of the selection (or the shown range) on the IPA layer.
    void UpdateSpeechRate();
    // "Block duration = %u.%03u s" of the analysis pane's selection into the block readout (1363);
    // the panes call it as the selection changes and on a right click.
    void ShowBlockDuration();
    void OnPaneSelectionChanged(uint32_t begin, uint32_t end) override;
    // The readouts that follow the analysis pane's selection: the block duration and the speech rate.
    void ShowSelectionReadouts();
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    // "Comp": the segmentation of layer B compared with that of layer A, into the group's readouts.
    void CompareSegmentations();
    // "Seg": the text layer segmented by its synthesis with the page's band-pass limits and target
    // window, then, with "Auto PS" on, the stress-group scan over the new layers.
    void SegmentTextLayer();
    // The comparison combos: the viewed layers among the leading layers that hold segments.
    void FillCompareCombos();
    // The voice box of the segmentation: the installed voices, the document's voice selected.
    void FillLanguageCombo();
    // The band-pass limits after a move of the lower (upper) trackbar: a multiple of 100 Hz, at
    // least 1000 Hz below (above) the other limit.
    static int BandPassMinAfterMove(int position, int maxFreq);
    static int BandPassMaxAfterMove(int position, int minFreq);
    // Prominence thresholds, the plot span, the comparison, the batch group.
    int m_nDurationThreshold = 10, m_nDiffDurThreshold = 10, m_nIntensityThreshold = 10, m_nFZeroThreshold = 10,
        m_nDiffFZeroThreshold = 10, m_nDeriveeThreshold = 0;
    int m_bSyllables = 1;
    int m_nSpan = 1;
    int m_nPlotSpan = 3;
    int m_nCompareLayerA = 0, m_nCompareLayerB = 1;
    int m_bCompareAll = 1, m_bCompareHighlight = 0;
    int m_nBatchLayer = 0;
    int m_nSourceLogNbPoint = 8, m_nTargetLogNbPoint = 8;
    int m_nSourceNbPoint = 256, m_nTargetNbPoint = 256;
    unsigned m_nSourceRate = 22050, m_nTargetRate = 22050;
    int m_nBandPassMinFreq = 500, m_nBandPassMaxFreq = 8000;
    int m_bShowCompare = 0, m_bShowProminence = 0, m_bShowSegmentation = 0, m_bShowBatch = 0;
    // The samplers of the modes, each writing its rows to the output the flags choose; path empty
    // for a workbook chosen afterwards. False when nothing was written.
    bool SampleAtMarkers(const QString& path);
    bool SampleByTime(const QString& path);
    bool SampleHighlightEnds(const QString& path);
    bool SampleInScope(const QString& path);
    bool SamplePeriods(const QString& path);
    // Output buttons.
    void OnSamplesExcel();
    void OnSamplesText();
    void OnSamplesPraat();
    void OnSamplesMath();
    void OnBatchExcel();
    void OnBatchText();
    void OnBatchPraat();
    void RunSamplingBatch();
    // Mode radios (the enabling of the controls each mode uses).
    void OnModeChosen(int mode);
    // The layer a layer combo's entry stands for (-1 for none).
    static int LayerOfComboEntry(const QComboBox* combo);

protected:
    // Both directions take the layers' undo snapshot; loading fills the radios and combos from the
    // document in front and shows its readouts (those of another document are set back to "0"), as
    // the page is entered and as another window comes to the front.
    bool DoDataExchange(bool save) override;

private:
    void BuildControls();
    // The comparison, prominence, automatic segmentation and batch groups, folded at first.
    void BuildMoreGroups(QWidget* body, QVBoxLayout* column);
    void ShowTrackbarReadouts();
    QWidget* Control(int id) const;
    void FillLayerCombo(QComboBox* combo, int layer);
    void SetCountText(uint32_t n);
    // The sampler of the current mode for one output path; with Ctrl held time sampling samples the
    // highlight ends.
    bool RunCurrentSampler(const QString& path);
    bool RunSampler(int mode, const QString& path);
    // A workbook asked for as ".xls" is written as ".xlsx": the user is told (once at the end of a
    // batch).
    void NoteWorkbookRenamed(const QString& requested, const QString& written);
    QStringList m_renamedWorkbooks;
    bool WriteRows(int mode, const QString& path);
    QString AskOutputPath(bool praat);
    void SetOutputFlags(int excel, int text, int praat, int math);

    QSpinBox* m_editPeriod = nullptr;
    QSpinBox* m_editNbSamples = nullptr;
    QCheckBox* m_checkAutoLimit = nullptr;
    QComboBox* m_comboScopeLayer = nullptr;
    QComboBox* m_comboApi = nullptr;
    QComboBox* m_comboWord = nullptr;
    QComboBox* m_comboCategory = nullptr;
    QLineEdit* m_editCount = nullptr;
    QLineEdit* m_editBlock = nullptr;
    QLabel* m_labelScreen = nullptr;
    QLineEdit* m_editRate = nullptr;
    QRadioButton* m_scopeRadios[6] = {};
    QRadioButton* m_modeRadios[5] = {};
    QComboBox* m_comboCompareA = nullptr;
    QComboBox* m_comboCompareB = nullptr;
    QComboBox* m_comboText = nullptr;
    QComboBox* m_comboBatch = nullptr;
    QComboBox* m_comboLanguage = nullptr;
    QSpinBox* m_spinResolution = nullptr;
    QSpinBox* m_spinPause = nullptr;
    // The document whose sampling and prominence counts the readouts show.
    QPointer<CQuavelonDoc> m_pReadoutDoc;
    qv::LongOperation* m_pBatchOperation = nullptr; // the batch's loop, while it runs
    bool m_bInBatch = false;
    CLinkOffer<IStatisticsPageLink> m_statisticsLinkOffer{this};
};
