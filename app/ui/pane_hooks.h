#pragma once
// What the two panes offer the active tool page. A pane offers each mouse, wheel and key event to the
// active page first and does its own default when the page does not take it; it tells the page of
// changes (selection, shown range, a new sound) and lets it paint over the picture. Every hook has a
// default that does nothing, so a page overrides only what it takes part in. The panes know pages
// only through these hooks (CSetupPage derives from both classes); a page's pane behaviour lives in
// the page's own folder.
#include <QPoint>
#include <Qt>
#include <cstdint>

class QPainter;
class CQuavelonView;
class CWaveView;

// A mouse event over a pane, in the pane's client coordinates.
struct PaneMouseEvent {
    QPoint pos;
    QPoint globalPos;
    Qt::MouseButton button = Qt::NoButton; // the button that changed (press, release)
    Qt::MouseButtons buttons = Qt::NoButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool ctrl() const { return modifiers & Qt::ControlModifier; }
    bool shift() const { return modifiers & Qt::ShiftModifier; }
};

// The analysis pane's hooks.
class CAnalysisPaneHooks {
public:
    virtual ~CAnalysisPaneHooks() = default;
    // Mouse and wheel over the analysis pane: true when the page took the event (the pane then does
    // nothing more with it).
    virtual bool OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnAnalysisWheel(CQuavelonView& view, int delta, Qt::KeyboardModifiers modifiers)
    {
        return false;
    }
    // A key over the analysis pane: true when the page took it.
    virtual bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) { return false; }
    // The pointer moved over the analysis pane (after the pane kept its pointer values): the page's
    // readouts follow it.
    virtual void OnAnalysisPointer(CQuavelonView& view) {}
    // Paints the page's own marks over the finished picture of the analysis pane.
    virtual void PaintAnalysisOverlay(CQuavelonView& view, QPainter& painter) {}
};

// The layer pane's hooks.
class CLayerPaneHooks {
public:
    virtual ~CLayerPaneHooks() = default;
    virtual bool OnLayerMousePress(CWaveView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnLayerMouseMove(CWaveView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnLayerMouseRelease(CWaveView& view, const PaneMouseEvent& event) { return false; }
    virtual bool OnLayerWheel(CWaveView& view, int delta, Qt::KeyboardModifiers modifiers) { return false; }
    virtual bool OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers) { return false; }
    // Paints the page's own marks over the layer pane.
    virtual void PaintLayerOverlay(CWaveView& view, QPainter& painter) {}
    // A left press on layer row `row`, which shows `layer`, before the pane looks for the segment hit.
    virtual void OnLayerRowPressed(CWaveView& view, int row, int layer) {}
    // A right press on layer row `row` before its context menu; segment: the segment hit, -1 none.
    virtual void OnLayerRowContextPressed(CWaveView& view, int row, int segment) {}
    // A boundary drag gave segment `segment` of layer row `row` new times.
    virtual void OnLayerBoundaryMoved(CWaveView& view, int row, int segment) {}
    // Create from selection: true when the page takes the command (the pane then creates nothing).
    virtual bool OnLayerCreateFromSelection(CWaveView& view) { return false; }
};

// What either pane tells the active page.
class CPaneNotifications {
public:
    virtual ~CPaneNotifications() = default;
    // The selection changed (samples [begin, end); begin == end: no selection).
    virtual void OnPaneSelectionChanged(uint32_t begin, uint32_t end) {}
    // The shown range changed (samples [begin, end)).
    virtual void OnPaneRangeChanged(uint32_t begin, uint32_t end) {}
    // A new sound was loaded into the active document.
    virtual void OnPaneSoundLoaded() {}
};

