#pragma once
// The Statistics page: the scope, the measurements and the sampling mode of measurement sampling,
// and its outputs (a text file, a workbook, a Praat Pitch file) for the current sound or for every
// sound of a folder. It also holds settings other parts read: the sampling period, the "AutoLimit"
// flag of the speech-limit search and the layer roles (IPA, word, category).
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
    void SetAutoLimit(bool on) override;

    // --- Operations ---
    // Samples of one screen of time sampling (one step per curve column); shows "%u.%.03u s".
    uint32_t ShowSamplingScreenDuration();
    // "0" into the sample-count and block-duration readouts.
    void ClearResultFields();
    // Syllables per second of the selection (or the shown range) on the IPA layer.
    void UpdateSpeechRate();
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
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void BuildControls();
    QWidget* Control(int id) const;
    void FillLayerCombo(QComboBox* combo, int layer);
    void SetCountText(uint32_t n);
    // The sampler of the current mode for one output path; with Ctrl held time sampling samples the
    // highlight ends.
    bool RunCurrentSampler(const QString& path);
    bool RunSampler(int mode, const QString& path);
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
    qv::LongOperation* m_pBatchOperation = nullptr; // the batch's loop, while it runs
    bool m_bInBatch = false;
    CLinkOffer<IStatisticsPageLink> m_statisticsLinkOffer{this};
};
