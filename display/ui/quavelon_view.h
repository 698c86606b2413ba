#pragma once
// The analysis pane, upper pane of a split frame: waveform, curves and spectrogram over the range
// that the layer pane below shows. This first form draws the waveform of the shown range with a
// time scale and offers the range and selection services the rest of the program calls.
#include <QRect>
#include <QWidget>
#include <cstdint>

class CQuavelonDoc;
class CWaveView;

class CQuavelonView : public QWidget {
    Q_OBJECT
public:
    explicit CQuavelonView(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CQuavelonView() override;

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    // The layer pane of the same split frame (the pane that owns the shown range).
    CWaveView* GetLayerView() const { return m_pLayerView; }
    void SetLayerView(CWaveView* layerView) { m_pLayerView = layerView; }

    // The shown sample range (that of the layer pane); non-zero when begin differs from end,
    // 0 without touching the outputs when no document is shown.
    int GetDisplayRange(int& begin, int& end);
    // The pane's selection in samples, or the layer pane's selection when the pane has none.
    int GetSelectionSamples(int& begin, int& end);
    // A pixel interval of the pane as samples (mirrored when the display runs right to left);
    // 0 and 0 when no selection is active.
    void PixelsToSamples(const QRect& rect, int& begin, int& end);
    void ClearSelection();
    void UpdateSelectionRect();

    // Full repaint: recomputes every drawn column with the current settings.
    void RefreshPane();
    // Repaints the curve area right of the left margin.
    void RefreshCurveArea();
    // View/Refresh.
    void OnRefresh();

    // Width of the left margin (the scales) in pixels.
    int LeftMargin() const { return m_nLeftMargin; }

    // Selection and block.
    QRect m_rcSelection;            // equal left and right edges: no selection
    uint32_t m_nSelectionBegin = 0; // first sample of the selection
    uint32_t m_nSelectionEnd = 0;   // end sample (exclusive)
    int m_bSelectionActive = 0;     // a block is defined in the pane
    uint32_t m_nPlayBegin = 0;
    uint32_t m_nPlayEnd = 0;
    uint32_t m_nCursorSample = 0;
    int m_nCursorFrequency = 0;

    // Pane state.
    int m_bFullRedraw = 0; // set by RefreshPane, cleared by RefreshCurveArea
    int m_bCurveRedraw = 0;
    int m_nMode = 0;            // 3 while a data file named at start-up is read
    double m_dScreenZoom = 1.0; // above 1 when zoomed relative to the layer pane
    int m_bRecordingDisplay = 0;
    int m_nPageAfterLoad = 1; // setup page shown when a load ends
    int m_bRightToLeft = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CQuavelonDoc* m_pDocument;
    CWaveView* m_pLayerView = nullptr;
    int m_nLeftMargin = 56;
};
