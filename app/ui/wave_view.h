#pragma once
// The layer pane as the rest of the program sees it: the lower pane of a split frame, with up to eight
// rows of time-aligned, labelled segments, the waveform strip under them and the time scale at the
// bottom. It owns the shown sample range that the analysis pane above draws, scrolls and zooms it,
// and carries the strip selection. Its state and rules are the model it derives from
// (CLayerPaneModel, tested without pixels). Pages and the shell reach the pane through this class
// (GetActiveLayerView); the widget itself is CLayerPane in layers/ui, which no other subsystem
// includes.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/layer_pane_model.h"
#include "layers/segment_edit.h"
#include "platform/wave_format.h"

class CLabelDlg;
class CQuavelonDoc;
class CSplitFrame;
class CTagDialog;
class QPainter;

class CWaveView : public QWidget, public CLayerPaneModel {
    Q_OBJECT
public:
    static constexpr int LAYER_BUTTONS = 8;
    // Child control ids.
    enum : int {
        IDC_TIMEBAR = 100,
        IDC_ZOOMBAR = 200,
        IDC_GAINBAR = 300,
        IDC_LAYERBAR = 1907,
        IDC_PHASE = 215,
        IDC_FIRST_LAYER_BUTTON = 219,
        IDC_SCALE_FZERO = 1816,
        IDC_SCALE_INTENSITY = 1817,
        IDC_SCALE_SPECTRO = 1818,
        IDC_SCALE_SEMITONE = 1819,
        IDC_RESET_VIEW = 1975,
    };

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    void SetSplitFrame(CSplitFrame* frame) { m_pSplitFrame = frame; }
    CSplitFrame* GetSplitFrame() const { return m_pSplitFrame; }

    // Drops the strip's backing image, so that the next paint draws the waveform again.
    virtual void InvalidateBackingImage() = 0;

    // Layer tables: every change to the layers ends in ResortLayers.
    virtual void SortLayerSegments() = 0;
    virtual void ResortLayers() = 0;
    virtual void SaveLayersForUndo() = 0;
    virtual void RestoreLayersFromUndo() = 0;

    // Shown range and selection.
    virtual void SetDisplayRange(int begin, int end) = 0;
    // Shows `width` samples (at least 1, at most the sound) from the first sample shown now.
    virtual void SetShownWidth(uint32_t width) = 0;
    virtual void CenterOnRange(int a, int b) = 0;
    virtual void GoToListEntry(double startSeconds, double endSeconds, int channel = 0) = 0;
    virtual void UpdateSelectionSamples() = 0;
    virtual void UpdateSelectionRect() = 0;
    virtual void MoveSelection(int begin, int end, int channel) = 0;
    virtual void ClearSelection() = 0;
    virtual void EndSelectionInversion() = 0;
    // Cancels a pending delayed refresh (timer 5), as before a paging playback.
    virtual void KillRefreshTimer() = 0;
    virtual void UpdateHorizontalScroll() = 0;
    virtual int ScrollToSample(int sample) = 0;
    virtual void ScrollToCurrentPosition() = 0;
    virtual void ScrollTimeByLine(int direction) = 0;
    virtual void ZoomByLine(int direction) = 0;
    // The vertical scroll handler as its bars call it: bar is IDC_ZOOMBAR, IDC_GAINBAR or
    // IDC_LAYERBAR, code an SB_ request, pos the thumb position of SB_THUMBPOSITION/SB_THUMBTRACK.
    // Another id does nothing.
    virtual void DoVScroll(int code, int pos, int bar) = 0;
    void ScrollLayersBy(int n) { ZoomByLine(n); }
    virtual void SetCurrentLayerItem(int layer, int segment) = 0;
    virtual int SnapToBoundary(int layer, double time, double* out) const = 0;

    // Geometry of rows and strip.
    virtual void GetWaveStripRect(QRect& rect) = 0;
    virtual void GetLayerRowRect(int row, QRect& rect) = 0;
    QRect GetTimeScaleRect() const { return m_geometry.TimeBand(); }
    int GetRowsHeight() const { return m_geometry.A(); }
    virtual bool GetSegmentRect(int row, int segment, QRect& rect) = 0;
    virtual void PlaceLayerButtons() = 0;
    virtual void PlaceSubglottalButtons() = 0;
    virtual void RemapLayerRows() = 0;

    // Repaints.
    virtual BOOL InvalidateWaveStrip() = 0;
    virtual void InvalidateWaveAndTimeScale() = 0;
    virtual void InvalidateLayerRow(int row) = 0;
    virtual void UpdateLayerRowButton(int row) = 0;
    virtual void RedrawLayerRows() = 0;
    // Repaints the rows at once (each accepted step of a boundary drag).
    virtual void RedrawLayerRowsQuick() = 0;
    virtual void RefreshLayerLists() = 0;
    virtual void ResetLayerListPages() = 0;
    virtual void ShowTablesPage() = 0;
    virtual void InitLayerNames() = 0;

    // The recording display: the strip cleared to the background with its zero lines, then drawn
    // piece by piece between samples a and b (scrolling: the new columns enter at the right and the
    // strip moves left). The time band follows in offset mode.
    virtual void DrawWaveAxis() = 0;
    virtual void DrawWaveRange(int a, int b, int scrolling) = 0;
    // Redraws the time band; offsetMode 1 labels it as the scrolling recording display does.
    virtual void RedrawTimeScale(int offsetMode) = 0;

    // Play cursors: overlay state painted over the strip; -1 = none. Returns 0 when nothing is shown.
    virtual int XorPlayCursors(int a, int b) = 0;
    void ClearPlayCursors() { XorPlayCursors(-1, -1); }

    // Commands.
    virtual void OnRefresh() = 0;
    virtual void OnPhase() = 0;
    void InvertWavePolarity() { OnPhase(); }
    virtual void OnScaleFZero() = 0;
    virtual void OnScaleSemitone() = 0;
    virtual void OnScaleIntensity() = 0;
    virtual void OnScaleSpectro() = 0;
    virtual void OnResetView() = 0;
    virtual void OnCopySegmentText() = 0;
    // Removes bracketed annotations "[...]" with the character after them; groups opened by "[/" or "[<"
    // stay, and so does a group that ends the text.
    static QString StripBracketedAnnotations(const QString& text);

    // The drawing units, for the paint event, the benchmark and the tests: the whole pane into painter.
    virtual void PaintPane(QPainter& painter) = 0;

    // Segment editing (layers/ui/wave_view_editing.cpp). Command ids of the context menu.
    enum SegmentCommand : int {
        ID_SEGMENT_CREATE_FROM_SELECTION = 229,
        ID_SEGMENT_CREATE = 230,
        ID_SEGMENT_ANNOTATE = 3153,
        ID_SEGMENT_COPY = 370,
        ID_SEGMENT_DELETE = 214,
        ID_SEGMENT_DIVIDE = 369,
        ID_SEGMENT_EDIT = 249,
        ID_SEGMENT_MERGE_LEFT = 3133,
        ID_SEGMENT_MERGE_RIGHT = 3134,
        ID_SEGMENT_MERGE_WITH_TEXT = 228,
        ID_SEGMENT_SPLIT = 232,
        ID_SEGMENT_TAG = 250,
        ID_SEGMENT_UNDO = 3135,
        ID_SEGMENT_CANCEL = 251,
        ID_SEGMENT_CUT = 3160, // as ID_EDIT_SEGMENT_CUT; 3136 is the contour undo
        ID_SEGMENT_PASTE = 3137,
    };
    // Runs a segment command by id; false for an unknown id.
    virtual bool OnSegmentCommand(int id) = 0;
    // The context menu's entries for the state after a right-button press: (id, caption) pairs;
    // empty when no menu opens.
    virtual std::vector<std::pair<int, QString>> SegmentMenuEntries(bool ctrl) const = 0;

    virtual void OnCreateSegment() = 0;
    virtual void OnCreateFromSelection() = 0;
    virtual void OnDeleteSegment() = 0;
    virtual void OnDivide() = 0;
    virtual void OnEditSegment() = 0;
    virtual void OnMergeLeft() = 0;
    virtual void OnMergeRight() = 0;
    virtual void OnMergeWithText() = 0;
    virtual void OnSplit() = 0;
    virtual void OnTag() = 0;
    virtual void OnUndoLayerEdit() = 0;
    virtual void OnAnnotate() = 0;
    // Annotation choice i (entries 3154.. of the Annotate menu) becomes the text of the annotated
    // segment; nothing when the choice or the segment no longer exists.
    virtual void ApplyAnnotationChoice(int choice) = 0;
    // Cut: the text to the clipboard and the segment deleted; paste: the clipboard's first line
    // becomes the current segment's text (after filling the undo bank).
    virtual void OnCutSegment() = 0;
    virtual void OnPasteSegmentText() = 0;
    virtual void OnLayerButton(int row, bool ctrl) = 0;

    virtual void SplitSegment(const QString& text1, const QString& text2) = 0;
    virtual void SplitSegmentAtMark() = 0;
    virtual void MergeWithJoiner(const QString& text) = 0;
    virtual void MergeSegmentWithNext(int layer, int segment) = 0;
    void UndoLayerEdit() { OnUndoLayerEdit(); }
    virtual void ShowAllLayers() = 0;
    virtual TABLEITEM DivideSegmentAt(int layer, int segment) = 0;
    virtual void ShowLabelEditor() = 0;
    virtual CLabelDlg* LabelEditor() const = 0;
    virtual CTagDialog* TagDialog() const = 0;
    // Closes the pane's tag dialog (its list first goes back into the layer it shows) and its label
    // editor; nothing when none is open.
    void DestroyTagDialog();
    void DestroyLabelDlg();
    // What belongs to one sound only and goes before another sound or a new take: the document's
    // segmentation marks; the document's highlights (and the Highlight page's list); the sample
    // copies of the block table, whose entries stay named but empty, in the sound's format.
    void ClearSegmentationMarks();
    void ClearHighlights();
    void ClearPlayBlocks();
    // The separator character that splits a text in the label editor's split mode.
    QChar m_cSplitSeparator = QLatin1Char('$');
    // Chooses an entry of a context menu in place of the popup (tests); returns the id, 0 none.
    std::function<int(const std::vector<std::pair<int, QString>>&)> m_menuChooser;

    // Mouse editing.
    virtual void BeginBoundaryDrag(int row, int layer, int segment, int edge) = 0;
    virtual int ApplyBoundaryDrag(int row, int segment, int x) = 0;
    // The Tables page's list pages of the rows other than `row` lose their selection.
    virtual void ClearListSelections(int row) = 0;
    // A drag step shows the Tables page (when another page is shown) on the dragged row's list.
    virtual void ShowDragOnTablesPage() = 0;
    // Escape during a drag: the layers go back to what they were at the grab.
    virtual void CancelBoundaryDrag() = 0;
    int m_nDragEdge = 0;  // 1 left, 3 right edge being dragged (screen)
    int m_nHoverEdge = 0; // 1 or 3 when the pointer is near that edge of the current segment
    QRect m_rcCurrentSegment;
    int m_bStartEmpty = 0;
    int m_bSplitMode = 0;
    int m_bAutoShift = 0;
    // The label editor's settings, handed to each new editor and taken back by its Write.
    int m_bLockTable = 0;
    int m_bMapKeyboard = 0;
    int m_bShiftKeys = 0;
    int m_nLastTableBase = 0; // the character table's first code when the editor last closed

    int m_bLayerBlackAndWhite = 0;
    int m_nPlayCursorA = -1;
    int m_nPlayCursorB = -1;

    int LeftMargin() const { return m_geometry.iconWidth; }


protected:
    CWaveView(CQuavelonDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document) {}

    CQuavelonDoc* m_pDocument;
    CSplitFrame* m_pSplitFrame = nullptr;
};
