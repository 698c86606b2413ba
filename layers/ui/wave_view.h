#pragma once
// The layer pane, lower pane of a split frame: up to eight rows of time-aligned, labelled segments,
// the waveform strip under them and the time scale at the bottom. It owns the shown sample range that
// the analysis pane above draws, scrolls and zooms it, and carries the strip selection.
//
// Its state and rules are the model it derives from (CLayerPaneModel, tested without pixels); this
// class adds the child controls, the painting (composed from the drawing units beside it) and the
// input handling.
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/layer_pane_model.h"
#include "layers/segment_edit.h"
#include "layers/ui/backing_image.h"
#include "layers/ui/row_layout.h"
#include "layers/ui/waveform_strip.h"
#include "platform/wave_format.h"

class CLabelDlg;
class CQuavelonDoc;
class CSplitFrame;
class CTagDialog;
class QCheckBox;
class QPushButton;
class QScrollBar;
class QTimer;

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

    explicit CWaveView(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CWaveView() override;

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    void SetSplitFrame(CSplitFrame* frame) { m_pSplitFrame = frame; }
    CSplitFrame* GetSplitFrame() const { return m_pSplitFrame; }

    // Layer tables: every change to the layers ends in ResortLayers.
    void SortLayerSegments();
    void ResortLayers();
    void SaveLayersForUndo();
    void RestoreLayersFromUndo();

    // Shown range and selection.
    void SetDisplayRange(int begin, int end);
    // Shows `width` samples (at least 1, at most the sound) from the first sample shown now.
    void SetShownWidth(uint32_t width);
    void CenterOnRange(int a, int b);
    void GoToListEntry(double startSeconds, double endSeconds, int channel = 0);
    void UpdateSelectionSamples();
    void UpdateSelectionRect();
    void MoveSelection(int begin, int end, int channel);
    void ClearSelection();
    void EndSelectionInversion();
    // Cancels a pending delayed refresh (timer 5), as before a paging playback.
    void KillRefreshTimer();
    void UpdateHorizontalScroll();
    int ScrollToSample(int sample);
    void ScrollToCurrentPosition();
    void ScrollTimeByLine(int direction);
    void ZoomByLine(int direction);
    void ScrollLayersBy(int n) { ZoomByLine(n); }
    void SetCurrentLayerItem(int layer, int segment);
    int SnapToBoundary(int layer, double time, double* out) const;

    // Geometry of rows and strip.
    void GetWaveStripRect(QRect& rect);
    void GetLayerRowRect(int row, QRect& rect);
    QRect GetTimeScaleRect() const { return m_geometry.TimeBand(); }
    int GetRowsHeight() const { return m_geometry.A(); }
    bool GetSegmentRect(int row, int segment, QRect& rect);
    void PlaceLayerButtons();
    void PlaceSubglottalButtons();
    void RemapLayerRows();

    // Repaints.
    BOOL InvalidateWaveStrip();
    void InvalidateWaveAndTimeScale();
    void InvalidateLayerRow(int row);
    void UpdateLayerRowButton(int row);
    void RedrawLayerRows();
    // Repaints the rows at once (each accepted step of a boundary drag).
    void RedrawLayerRowsQuick();
    void RefreshLayerLists();
    void ResetLayerListPages();
    void ShowTablesPage();
    void InitLayerNames();

    // The recording display: the strip cleared to the background with its zero lines, then drawn
    // piece by piece between samples a and b (scrolling: the new columns enter at the right and the
    // strip moves left). The time band follows in offset mode.
    void DrawWaveAxis();
    void DrawWaveRange(int a, int b, int scrolling);
    // Redraws the time band; offsetMode 1 labels it as the scrolling recording display does.
    void RedrawTimeScale(int offsetMode);

    // Play cursors: overlay state painted over the strip; -1 = none. Returns 0 when nothing is shown.
    int XorPlayCursors(int a, int b);
    void ClearPlayCursors() { XorPlayCursors(-1, -1); }

    // Commands.
    void OnRefresh();
    void OnPhase();
    void InvertWavePolarity() { OnPhase(); }
    void OnScaleFZero();
    void OnScaleSemitone();
    void OnScaleIntensity();
    void OnScaleSpectro();
    void OnResetView();
    void OnCopySegmentText();
    // Removes bracketed annotations "[...]" with the character after them; groups opened by "[/" or "[<"
    // stay, and so does a group that ends the text.
    static QString StripBracketedAnnotations(const QString& text);

    // The drawing units, for the paint event, the benchmark and the tests: the whole pane into painter.
    void PaintPane(QPainter& painter);
    // Drops the strip's backing image, so that the next paint draws the waveform again.
    void InvalidateBackingImage() { m_stripImage.Invalidate(); }
    // What the last paint laid out.
    const std::vector<ROWLAYOUT>& LastRowLayouts() const { return m_lastRows; }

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
        ID_SEGMENT_CUT = 3136,
        ID_SEGMENT_PASTE = 3137,
    };
    // Runs a segment command by id; false for an unknown id.
    bool OnSegmentCommand(int id);
    // The context menu's entries for the state after a right-button press: (id, caption) pairs;
    // empty when no menu opens.
    std::vector<std::pair<int, QString>> SegmentMenuEntries(bool ctrl) const;

    void OnCreateSegment();
    void OnCreateFromSelection();
    void OnDeleteSegment();
    void OnDivide();
    void OnEditSegment();
    void OnMergeLeft();
    void OnMergeRight();
    void OnMergeWithText();
    void OnSplit();
    void OnTag();
    void OnUndoLayerEdit();
    void OnAnnotate();
    // Annotation choice i (entries 3154.. of the Annotate menu) becomes the text of the annotated
    // segment; nothing when the choice or the segment no longer exists.
    void ApplyAnnotationChoice(int choice);
    const QStringList& AnnotationChoices() const { return m_annotationChoices; }
    // Cut: the text to the clipboard and the segment deleted; paste: the clipboard's first line
    // becomes the current segment's text (after filling the undo bank).
    void OnCutSegment();
    void OnPasteSegmentText();
    void OnLayerButton(int row, bool ctrl);

    void SplitSegment(const QString& text1, const QString& text2);
    void SplitSegmentAtMark();
    void MergeWithJoiner(const QString& text);
    void MergeSegmentWithNext(int layer, int segment);
    void UndoLayerEdit() { OnUndoLayerEdit(); }
    void ShowAllLayers();
    TABLEITEM DivideSegmentAt(int layer, int segment);
    void ShowLabelEditor();
    CLabelDlg* LabelEditor() const;
    CTagDialog* TagDialog() const;
    // The separator character that splits a text in the label editor's split mode.
    QChar m_cSplitSeparator = QLatin1Char('$');
    // Chooses an entry of a context menu in place of the popup (tests); returns the id, 0 none.
    std::function<int(const std::vector<std::pair<int, QString>>&)> m_menuChooser;

    // Mouse editing.
    void BeginBoundaryDrag(int row, int layer, int segment, int edge);
    int ApplyBoundaryDrag(int row, int segment, int x);
    // The Tables page's list pages of the rows other than `row` lose their selection.
    void ClearListSelections(int row);
    // A drag step shows the Tables page (when another page is shown) on the dragged row's list.
    void ShowDragOnTablesPage();
    // Escape during a drag: the layers go back to what they were at the grab.
    void CancelBoundaryDrag();
    const CBoundaryDrag& BoundaryDrag() const { return m_drag; }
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

    WAVESTRIPSTYLE m_waveStyle;
    int m_bLayerBlackAndWhite = 0;
    int m_nPlayCursorA = -1;
    int m_nPlayCursorB = -1;

    int LeftMargin() const { return m_geometry.iconWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Segment editing helpers (layers/ui/wave_view_editing.cpp).
    void PressOnRows(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void MoveOverRows(const QPoint& p, Qt::MouseButtons buttons);
    void ReleaseOnRows();
    void OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers, const QPoint& global);
    bool SegmentKey(QKeyEvent* event);
    std::vector<ROWLAYOUT> CurrentRowLayouts();
    CLayerBank* LiveBank();
    CLayerBank* UndoBank();
    CLayerTable* CurrentTable();
    bool HasCurrentSegment();
    void AfterTableEdit();
    void ShowEditorOnCurrentSegment();
    void AlignmentResync();
    void MergeBy(CSegmentEdit::MergeDirection direction);
    double TimeAtX(int x) const;
    void SelectListLine(int row, int segment);
    // The waveform strip under the mouse (layers/ui/wave_view_strip.cpp).
    void PressOnStrip(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void MoveOnStrip(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void ReleaseOnStrip(Qt::KeyboardModifiers modifiers);
    // The selection's times on the Play page.
    void UpdatePlayPageTimes();
    // Plays samples [begin, end) once the mouse handler has returned; the video plays along
    // (playVideo) or shows the frame at begin.
    void PlayRangeLater(uint32_t begin, uint32_t end, bool playVideo);
    // Ctrl with Refresh at the release on the strip: the data file and its sound are written again
    // and read back (only a file the save has just written), shown from the start on three rows.
    bool ReopenDataFile();
    // The point held inside the rectangle the pointer is confined to while a button is held.
    QPoint ConfinePoint(const QPoint& p) const;
    void SetAnalysisSegmentCursors(int64_t a, int64_t b);
    // The analysis pane's segment cursor lines at the current segment's start and end.
    void ShowSegmentCursors();
    QRect m_rcConfine;       // where the pointer stays while the left button is held; null none
    int m_nPageAtPress = -1; // the setup page that was active when the left button went down

    CBoundaryDrag m_drag;
    bool m_bRowButtonHeld = false;
    bool m_bBoundaryGrabbed = false;
    int m_nLastPointerX = -1;
    CLayerBank m_dragStartBank; // the layers at the grab, for Escape
    bool m_bDragChanged = false;
    QPointer<CLabelDlg> m_labelEditor;
    QPointer<CTagDialog> m_tagDialog;
    int m_nAnnotationTarget = -1;
    int m_nAnnotationLayer = -1;
    QStringList m_annotationChoices;

    // Brings the model's sound and geometry up to date with the document and the split frame.
    void SyncModel();
    void UpdateScrollBars();
    void OnTimeBar(int action);
    void OnZoomBar(int action);
    void OnGainBar(int action);
    void OnLayerBar(int action);
    void StartRefreshTimer();
    void OnRefreshTimer();
    void RangeChanged();
    void UpdateButtonChecks();
    // The analysis pane shows the curve sets of the chosen channels: set 1 for the first channel,
    // set 2 for the second, both for both.
    void ApplyChannelChoice();
    // The upper pane's scale flags, curve switches and colours that this pane passes on or reads.
    void ApplyScaleToAnalysisPane(int button, bool switchedOn);
    void ReadAnalysisPaneColours();
    // Ctrl in the pane: SyncSegments toggles on the pages that show it; Ctrl+S writes the data file
    // and its sound again through the Load/Save page.
    void ToggleSyncSegments();
    void UpdateDataFileAndSound();
    // Samples added to the times of the time band: the start of a partly loaded file.
    int64_t SectionOffsetSamples() const;
    void ReportLongLabels(const std::vector<ROWLAYOUT>& rows);
    void GetUpperPaneRange(int64_t& begin, int64_t& end);
    bool ClockTime() const;

    CQuavelonDoc* m_pDocument;
    CSplitFrame* m_pSplitFrame = nullptr;
    std::array<QPushButton*, LAYER_BUTTONS> m_layerButtons{};
    std::array<QPushButton*, 4> m_scaleButtons{};
    QPushButton* m_resetButton = nullptr;
    QScrollBar* m_timeBar = nullptr;
    QScrollBar* m_zoomBar = nullptr;
    QScrollBar* m_gainBar = nullptr;
    QScrollBar* m_layerBar = nullptr;
    QCheckBox* m_phaseBox = nullptr;
    QTimer* m_refreshTimer = nullptr;
    CBackingImage m_stripImage;
    std::vector<ROWLAYOUT> m_lastRows;
    QSet<QString> m_reportedLongLabels;
    bool m_bDragging = false;
    bool m_bUpdatingBars = false;
    bool m_bLiveStrip = false; // the strip image is drawn piece by piece (recording display)
    int m_nTimeScaleMode = 0;  // offsetMode of the time band
};
