#pragma once
// The layer pane, lower pane of a split frame: the layer rows of time-aligned segments above a
// waveform strip. It owns the shown sample range that the analysis pane above draws. This first
// form draws the empty layer rows and the waveform, and keeps the range, the selection and the
// per-layer settings that the rest of the program reads.
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "platform/wave_format.h"

class CQuavelonDoc;
class CSplitFrame;
class QPushButton;

class CWaveView : public QWidget {
    Q_OBJECT
public:
    static constexpr int LAYER_COUNT = 96;
    static constexpr int LAYER_BUTTONS = 8;

    explicit CWaveView(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CWaveView() override;

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    void SetSplitFrame(CSplitFrame* frame) { m_pSplitFrame = frame; }
    CSplitFrame* GetSplitFrame() const { return m_pSplitFrame; }

    // Shown range and selection.
    void SetDisplayRange(int begin, int end);
    void UpdateSelectionSamples();
    void ClearSelection();
    void UpdateHorizontalScroll();
    int ScrollToSample(int sample);
    void ScrollToCurrentPosition();
    void ScrollTimeByLine(int direction);
    void ZoomByLine(int direction);

    // Geometry of rows and strip.
    void GetWaveStripRect(QRect& rect);
    void GetLayerRowRect(int row, QRect& rect);
    void PlaceLayerButtons();
    void PlaceSubglottalButtons();

    // Repaints.
    BOOL InvalidateWaveStrip();
    void InvalidateWaveAndTimeScale();
    void InvalidateLayerRow(int row);
    void UpdateLayerRowButton(int row);
    void RefreshLayerLists();
    void ResetLayerListPages();
    void ShowTablesPage();

    void InitLayerNames();

    // Visible range and selection (samples).
    uint32_t m_nFirstSample = 0; // first shown sample
    uint32_t m_nShownWidth = 0;  // shown width in samples
    uint32_t m_nShownBegin = 0;
    uint32_t m_nShownEnd = 0;
    int m_nDefaultDuration = 5; // seconds shown by default ("Screen"/"DefaultDuration")
    uint32_t m_nSelectionBegin = 0;
    uint32_t m_nSelectionEnd = 0;
    int m_bSelectionActive = 0;
    int m_nSelectLeft = 0; // selection edges in pixels within the strip
    int m_nSelectRight = 0;

    // State flags.
    int m_bPlaying = 0; // held at 1 by the document while it plays a range
    int m_bRefresh = 0; // live refresh ("Screen"/"Refresh")
    int m_bSaveRefresh = 0;
    int m_bPlayCursor = 0; // SetDisplayRange also plays the range ("Screen"/"PlayCursor")
    int m_nCurrentLayer = -1;
    int m_bRightToLeft = 0;
    unsigned m_nBlockThreshold = 200;

    // Per-layer properties.
    std::array<QString, LAYER_COUNT> m_layerNames;      // "Layer %u"
    std::array<QString, LAYER_COUNT> m_layerKeys;       // "Layer%u"
    std::array<QString, LAYER_COUNT> m_layerShortNames; // "L%2u"
    std::array<QString, LAYER_COUNT> m_tagNames;
    std::array<int, LAYER_COUNT> m_rowMap{};

    int LeftMargin() const { return m_nLeftMargin; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint32_t ValidFrames() const;
    uint32_t SampleRate() const;
    int VisibleRows() const;
    int RowHeight() const;
    int StripHeight() const;
    uint32_t PixelToSample(int x, const QRect& strip) const;

    CQuavelonDoc* m_pDocument;
    CSplitFrame* m_pSplitFrame = nullptr;
    std::array<QPushButton*, LAYER_BUTTONS> m_layerButtons{};
    int m_nLeftMargin = 32;
    bool m_bDragging = false;
};
