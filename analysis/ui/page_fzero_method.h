#pragma once
// The common frame of the Fo-method pages, the tabs of the Fo page's sheet (tab index = Fo method
// index). A page shows its method's parameters and writes every change straight into the sound
// buffer; entering it makes its method the current one. The preview pages draw the analysed waveform
// at a cursor that the analysis pane moves (SetCursorPosition, DrawPreview), the method's Fo there and
// its result curve. Edits recompute the shown Fo 500 ms after the last one when the Fo page's "All"
// box is checked; with "All" off they are only stored.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/fo_preview.h"
#include "app/ui/setup_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QVBoxLayout;
class QColor;
class CAudioBuffer;
class CPageFzero;
class CQuavelonDoc;
class CQuavelonView;

// The one-shot timer of a page (timer 1): started or restarted by an edit, it runs its timeout once.
// Tests put a fake in its place to fire it without waiting.
class IFoPageTimer {
public:
    virtual ~IFoPageTimer() = default;
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    std::function<void()> timeout;
};

// The panel the preview is drawn on: it shows the image the page drew last.
class CFoPreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit CFoPreviewPanel(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    QSize sizeHint() const override { return {260, 140}; }
    // Mouse over the panel, in panel coordinates (the period page edits its marks with it).
    std::function<void(QMouseEvent*)> mousePress, mouseMove, mouseRelease;
    // The panel got a new size (the page draws the preview again for it).
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

// Control ids of a page's common controls (0: the page has none).
struct FoPageIds {
    int panel = 0, position = 0, zoom = 0, gain = 0, time = 0, dur = 0, value = 0;
    const char* valueCaption = "";
    int fmin = 0, fmax = 0, fminLabel = 0, fmaxLabel = 0;
    int defaultButton = 0, resetButton = 0, colorButton = 0, setButton = 0;
};

class CFoMethodPage : public CSetupPage {
    Q_OBJECT
public:
    // method: the Fo method index (= tab); caption: the tab text; pageKey: the macro key.
    CFoMethodPage(int method, const QString& caption, const QString& pageKey, const FoPageIds& ids,
                  CPageFzero* host, QWidget* parent = nullptr);
    ~CFoMethodPage() override;

    int Method() const { return m_nMethod; }
    static QString ControlName(int id) { return QStringLiteral("IDC_%1").arg(id); }

    // Leaving a tab stores nothing and leaves the main frame's last page as it is.
    bool OnKillActive() override;

    // The analysis pane's cursor: stores it (kept inside the sound) and shows its time.
    virtual void SetCursorPosition(int position);
    // Draws the preview at the cursor now.
    void DrawPreview();
    // Shows zoom x panel width / 100 samples as a time in the "Dur" read-out.
    void ShowWindowDuration(int zoom);

    // The recomputations of the shown Fo: the "All"-dependent one and the unconditional one.
    void RecomputeFZeroIfGlobal();
    void RecomputeFZero();
    // Recomputations carried out (requests that found "All" off or no document are not counted).
    int Recomputations() const { return m_nRecomputations; }

    // Replaces the page's timer 1 (tests); the page keeps its timeout connected.
    void SetEditTimer(std::unique_ptr<IFoPageTimer> timer);
    IFoPageTimer& EditTimer() { return *m_editTimer; }
    // Replaces the colour dialog (tests): returns the chosen colour, nothing when cancelled.
    std::function<std::optional<QColor>(const QColor&)> m_colorChooser;

    // Preview state.
    int m_nCursor = 0;
    int m_nChannel = 0;
    int m_nZoom = 50;
    int m_nGain = 100;
    int m_nGainMax = 500;
    // The Fo the last preview showed at the cursor.
    int m_nPreviewFo = 0;

    // The steps of the last preview (what the panel shows), for the tests.
    std::vector<PreviewWaveStep> m_lastWave;
    std::vector<PreviewCurveStep> m_lastCurve;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

    // Gives the page's main controls (sliders, edits with spins, buttons) their tooltip; the
    // autocorrelation, cepstrum and Fo preset tabs register fewer.
    virtual void RegisterTooltips();
    // The page's own controls, under the common ones.
    virtual void BuildOwnControls(QVBoxLayout* layout) {}
    // Loads the page's own controls from the sound buffer (entry exchange, after the common steps).
    virtual void LoadOwnControls(CAudioBuffer& a) {}
    // The method's Fo at the cursor; may leave a result curve for DrawResult.
    virtual int ComputePreviewFo(CAudioBuffer& a, int position) { return 0; }
    // Draws the method's result curve over the panel (the image is W x H).
    virtual void DrawResult(QImage& image, CAudioBuffer& a) {}
    // The first sample of the waveform window (the cursor; the period page centres on it).
    virtual int64_t WindowStart() const { return m_nCursor; }
    // Whether the waveform is drawn downward (positive samples below the middle line).
    virtual bool WaveDownward() const { return false; }
    // Drawn over the waveform after it (the period marks).
    virtual void DrawOverWave(QImage& image, CAudioBuffer& a) {}
    // What follows the preview (the period page's voice-analysis scheduling).
    virtual void AfterPreview() {}
    // The panel got a new width (the AMDF page keeps it spanning its window).
    virtual void OnPanelResized() {}

    // Standard buttons.
    virtual void OnDefault() {}
    virtual void OnReset();
    virtual void OnColor();
    virtual void OnSet();
    // Whether the page's "Set" button exists but is never shown.
    virtual bool SetButtonHidden() const { return false; }
    // Whether Reset repaints the analysis pane.
    virtual bool ResetRepaints() const { return true; }
    // The method's first curve colour in the analysis pane.
    virtual unsigned* CurveColor(CQuavelonView& view) { return nullptr; }

    // Slider and scroll steps.
    // Whether slider and scroll moves refresh the settings records (AMDF, autocorrelation, comb, brush).
    virtual bool RefreshesSettingsRecords() const { return true; }
    // Whether a slider move redraws the preview.
    virtual bool SliderMoveRedraws() const { return true; }
    // Fo range slider released.
    virtual void OnRangeSliderReleased() {}
    // The page's timer 1 ran out.
    virtual void OnEditTimeout() { RecomputeFZeroIfGlobal(); }
    // A vertical bar moved (zoom or gain).
    virtual void AfterZoomOrGain() {}

    // The parameter-changed step of an edit: with "All" checked and Ctrl up the preview is redrawn
    // and timer 1 (re)started with 500 ms; otherwise the value stays stored and nothing else happens.
    void ParameterChanged();
    // Refreshes the current-range settings record (and, with "All" checked and Ctrl up, the global
    // one) from the applied settings.
    void RefreshSettingsRecords();
    // The Fo page's "All" state (false without the Fo page).
    bool AllOn() const;
    bool Primate() const;
    void SetZoom(int zoom);
    void LoadRangeSliders(CAudioBuffer& a);
    // Adds a labelled slider whose label is rewritten with `format` (one %1).
    QSlider* AddSlider(QVBoxLayout* layout, int sliderId, int labelId, int lowest, int highest, int tick);

    CQuavelonDoc* Doc() const;
    CQuavelonView* View() const;
    int SampleCount() const;
    QRect PanelRect() const;

    const int m_nMethod;
    const FoPageIds m_ids;
    CPageFzero* m_pHost;
    bool m_bLoading = false;
    int m_nRecomputations = 0;

    CFoPreviewPanel* m_pPanel = nullptr;
    QScrollBar* m_pPosition = nullptr;
    QScrollBar* m_pZoomBar = nullptr;
    QScrollBar* m_pGainBar = nullptr;
    QLineEdit* m_pTime = nullptr;
    QLineEdit* m_pDur = nullptr;
    QLineEdit* m_pValue = nullptr;
    QSlider* m_pFmin = nullptr;
    QSlider* m_pFmax = nullptr;
    QLabel* m_pFminLabel = nullptr;
    QLabel* m_pFmaxLabel = nullptr;
    QVBoxLayout* m_pLayout = nullptr;

private:
    void OnPositionAction(int action);
    void OnVerticalAction(QScrollBar* bar, int action);
    void OnRangeSlider(bool lower, int value);

    std::unique_ptr<IFoPageTimer> m_editTimer;
};

// A method page of the sheet that has no parameters here yet: entering it makes its method the
// current one.
class CFoMethodPlainPage : public CFoMethodPage {
    Q_OBJECT
public:
    CFoMethodPlainPage(int method, const QString& caption, const QString& pageKey, CPageFzero* host,
                       QWidget* parent = nullptr);

protected:
    void BuildOwnControls(QVBoxLayout* layout) override;
    void RegisterTooltips() override {}
};

// The QTimer form of a page's timer 1.
std::unique_ptr<IFoPageTimer> MakeQtPageTimer(QObject* parent);
