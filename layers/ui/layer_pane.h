#pragma once
// The layer pane's widget: the child controls, the painting (composed from the drawing units beside
// it) and the input handling over the model of CWaveView. It offers its mouse and key events to the
// active page first (the page hooks of CSetupPage).
#include <QSet>
#include <array>

#include "app/ui/wave_view.h"
#include "layers/ui/backing_image.h"
#include "layers/ui/row_layout.h"
#include "layers/ui/waveform_strip.h"

class QCheckBox;
class QPushButton;
class QScrollBar;
class QTimer;

class CLayerPane final : public CWaveView {
    Q_OBJECT
public:
    // The Align page's field that shows the time of the first shown sample.
    static constexpr int IDC_ALIGN_FIRST_TIME = 1258;

    explicit CLayerPane(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CLayerPane() override;
    void SortLayerSegments() override;
    void ResortLayers() override;
    void SaveLayersForUndo() override;
    void RestoreLayersFromUndo() override;
    void SetDisplayRange(int begin, int end) override;
    void SetShownWidth(uint32_t width) override;
    void CenterOnRange(int a, int b) override;
    void GoToListEntry(double startSeconds, double endSeconds, int channel = 0) override;
    void UpdateSelectionSamples() override;
    void UpdateSelectionRect() override;
    void MoveSelection(int begin, int end, int channel) override;
    void ClearSelection() override;
    void EndSelectionInversion() override;
    void KillRefreshTimer() override;
    void UpdateHorizontalScroll() override;
    int ScrollToSample(int sample) override;
    void ScrollToCurrentPosition() override;
    void ScrollTimeByLine(int direction) override;
    void ZoomByLine(int direction) override;
    void DoVScroll(int code, int pos, int bar) override;
    void SetCurrentLayerItem(int layer, int segment) override;
    int SnapToBoundary(int layer, double time, double* out) const override;
    void GetWaveStripRect(QRect& rect) override;
    void GetLayerRowRect(int row, QRect& rect) override;
    bool GetSegmentRect(int row, int segment, QRect& rect) override;
    void PlaceLayerButtons() override;
    void PlaceSubglottalButtons() override;
    void RemapLayerRows() override;
    BOOL InvalidateWaveStrip() override;
    void InvalidateWaveAndTimeScale() override;
    void InvalidateLayerRow(int row) override;
    void UpdateLayerRowButton(int row) override;
    void RedrawLayerRows() override;
    void RedrawLayerRowsQuick() override;
    void RefreshLayerLists() override;
    void ResetLayerListPages() override;
    void ShowTablesPage() override;
    void InitLayerNames() override;
    void DrawWaveAxis() override;
    void DrawWaveRange(int a, int b, int scrolling) override;
    void RedrawTimeScale(int offsetMode) override;
    int XorPlayCursors(int a, int b) override;
    void OnRefresh() override;
    void OnPhase() override;
    void OnScaleFZero() override;
    void OnScaleSemitone() override;
    void OnScaleIntensity() override;
    void OnScaleSpectro() override;
    void OnResetView() override;
    void OnCopySegmentText() override;
    void PaintPane(QPainter& painter) override;
    bool OnSegmentCommand(int id) override;
    std::vector<std::pair<int, QString>> SegmentMenuEntries(bool ctrl) const override;
    void OnCreateSegment() override;
    void OnCreateFromSelection() override;
    void OnDeleteSegment() override;
    void OnDivide() override;
    void OnEditSegment() override;
    void OnMergeLeft() override;
    void OnMergeRight() override;
    void OnMergeWithText() override;
    void OnSplit() override;
    void OnTag() override;
    void OnUndoLayerEdit() override;
    void OnAnnotate() override;
    void ApplyAnnotationChoice(int choice) override;
    void OnCutSegment() override;
    void OnPasteSegmentText() override;
    void OnLayerButton(int row, bool ctrl) override;
    void SplitSegment(const QString& text1, const QString& text2) override;
    void SplitSegmentAtMark() override;
    void MergeWithJoiner(const QString& text) override;
    void MergeSegmentWithNext(int layer, int segment) override;
    void ShowAllLayers() override;
    TABLEITEM DivideSegmentAt(int layer, int segment) override;
    void ShowLabelEditor() override;
    CLabelDlg* LabelEditor() const override;
    CTagDialog* TagDialog() const override;
    void BeginBoundaryDrag(int row, int layer, int segment, int edge) override;
    int ApplyBoundaryDrag(int row, int segment, int x) override;
    void ClearListSelections(int row) override;
    void ShowDragOnTablesPage() override;
    void CancelBoundaryDrag() override;

    // Drops the strip's backing image, so that the next paint draws the waveform again.
    void InvalidateBackingImage() override { m_stripImage.Invalidate(); }
    // What the last paint laid out.
    const std::vector<ROWLAYOUT>& LastRowLayouts() const { return m_lastRows; }
    const QStringList& AnnotationChoices() const { return m_annotationChoices; }
    const CBoundaryDrag& BoundaryDrag() const { return m_drag; }
    WAVESTRIPSTYLE m_waveStyle;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The pane takes the keyboard when the pointer comes over it, as the analysis pane does.
    void enterEvent(QEnterEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Segment editing helpers (layers/ui/wave_view_editing.cpp).
    void PressOnRows(const QPoint& p, Qt::KeyboardModifiers modifiers);
    void MoveOverRows(const QPoint& p, Qt::MouseButtons buttons);
    void ReleaseOnRows(Qt::KeyboardModifiers modifiers);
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
    // Repaints what the pane paints itself (rows, strip, time band, margins), not the bars and
    // buttons on it, which show nothing of the range.
    void UpdateOwnPicture();
    // The Align page's time field shows the first shown time; only a changed time is written, so
    // that scrolls and zooms that keep the start leave the field alone.
    void ShowFirstShownTime();
    void UpdateButtonChecks();
    // The analysis pane shows the curve sets of the chosen channels: set 1 for the first channel,
    // set 2 for the second, both for both.
    void ApplyChannelChoice();
    // The upper pane's scale flags, curve switches and colours that this pane passes on or reads.
    void ApplyScaleToAnalysisPane(int button, bool switchedOn);
    void ReadAnalysisPaneColours();
    // Ctrl+S in the pane writes the data file and its sound again through the Load/Save page (Ctrl
    // alone toggles SyncSegments on the pages that show it, through their OnLayerKey).
    void UpdateDataFileAndSound();
    // Samples added to the times of the time band: the start of a partly loaded file.
    int64_t SectionOffsetSamples() const;
    void ReportLongLabels(const std::vector<ROWLAYOUT>& rows);
    void GetUpperPaneRange(int64_t& begin, int64_t& end);
    bool ClockTime() const;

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
    int m_nLastFirstShownMs = -1; // the first shown time last written into the Align page, ms
};
