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
class QRect;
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

// The edit commands the analysis pane hands to the active page (Ctrl X, C, V).
enum class PaneEdit { Cut, Copy, Paste };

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
    // The pointer moved over the curve area (after the pane kept its pointer values, before it moves
    // the selection): the page's readouts and drags follow it. event.pos is the pointer as the pane
    // keeps it (Shift holds its column, Alt its row); event.modifiers include the held keys.
    virtual void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) {}
    // Paints the page's own marks over the finished picture of the analysis pane.
    virtual void PaintAnalysisOverlay(CQuavelonView& view, QPainter& painter) {}

    // A left press with Ctrl held right of the scale margin, after the pane laid itself out and let
    // go of the layer pane's current segment: true when the page took it. A Ctrl press never
    // changes the selection.
    virtual bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) { return false; }
    // A right press, before the pane clears its selection and stops the playback: true when the page
    // took it (the pane then does nothing more).
    virtual bool OnAnalysisRightPress(CQuavelonView& view, bool ctrl) { return false; }
    // A left release with Ctrl held that ends no rectangle, before the pane ends a mark's drag.
    virtual void OnAnalysisCtrlRelease(CQuavelonView& view) {}
    // The right button went up: true when the page took it (the pane then leaves the layer rows as
    // they are).
    virtual bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) { return false; }
    // A Ctrl drag on this page draws a rectangle, handed over with OnAnalysisRectangle when the
    // button goes up (in client coordinates, at least 2 by 2 pixels).
    virtual bool AnalysisDrawsRectangle() const { return false; }
    virtual void OnAnalysisRectangle(CQuavelonView& view, const QRect& rect) {}
    // Whether the release of the button ending a selection plays it (empty: the selection has no
    // width).
    virtual bool AnalysisPlaysSelection(bool empty) const { return true; }
    // Whether that playback runs at the slow speed.
    virtual bool AnalysisPlaysSlow() const { return false; }
    // Whether the page stays in front when a selection drag that began on another page ends (the
    // pages that edit with the mouse).
    virtual bool AnalysisKeepsFront() const { return false; }
    // Whether the page takes Ctrl with a key itself: the pane's own Ctrl shortcuts (zoom, save, the
    // layers' link) are off.
    virtual bool AnalysisTakesCtrlKeys() const { return false; }
    // Whether the page edits the synthesis segments (they are drawn as editable and hit first; the
    // creation keys start and end them).
    virtual bool AnalysisEditsSynthesis() const { return false; }
    // Whether the creation keys start and end the page's contours.
    virtual bool AnalysisEditsContours() const { return false; }
    // Cut, Copy or Paste over the pane: true when the page took it.
    virtual bool OnAnalysisEdit(PaneEdit command) { return false; }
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
    // The left button was released on layer row `row` with segment `segment` of its layer current,
    // with the modifiers held at the release.
    virtual void OnLayerRowReleased(CWaveView& view, int row, int segment, Qt::KeyboardModifiers modifiers) {}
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

