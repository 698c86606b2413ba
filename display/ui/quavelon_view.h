#pragma once
// The analysis pane, upper pane of a split frame: the waveform, the Fo and intensity curves with
// their scales, the time scale, grids, cursors and the selection over the range that the layer pane
// below shows. The pane asks the layer pane for the range at every paint.
//
// Painting composes small drawing units in a fixed order into a backing image of the whole zoomed
// curve area (background, grid, intensity, waveform, Fo, time band) and a margin image (value
// scales); a repaint that changes no data (scrolling, cursor or selection moves) copies the images
// and paints the overlays on top without any analysis.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/analysis_view_settings.h"
#include "analysis/lpc.h"
#include "analysis/pane_columns_source.h"
#include "analysis/wavelet_bank.h"
#include "display/analysis_pane_settings.h"
#include "display/extra_channels.h"
#include "display/pane_geometry.h"
#include "display/pane_relays.h"
#include "display/screen_columns.h"
#include "display/spectrogram_columns.h"
#include "display/ui/render_annotations.h"
#include "display/voicing_transitions.h"
#include "lessons/feature_arrays.h"

class CQuavelonDoc;
#include "layers/ui/wave_view.h"
class IWaveMinMaxSource;
class QScrollBar;
class QTimer;
class QPainter;
class QInputEvent;
class QRubberBand;
struct SpectrogramPaint;
struct PanePaintContext;

struct ValueScaleSet;
class CQuavelonView : public QWidget, public CAnalysisPaneSettings, public IPaneColumnsSource {
    Q_OBJECT
public:
    static constexpr int IDC_HSCROLL = 217;

    explicit CQuavelonView(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CQuavelonView() override;

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    // The layer pane of the same split frame (the pane that owns the shown range).
    CWaveView* GetLayerView() const { return m_pLayerView; }
    void SetLayerView(CWaveView* layerView);

    // Reads the settings from the profile (the pane's initial update).
    void OnInitialUpdate();

    // --- Range, selection and conversions ---
    // The shown sample range (that of the layer pane); non-zero when begin differs from end,
    // 0 without touching the outputs when no document is shown.
    int GetDisplayRange(int& begin, int& end);
    int GetDisplayRange(uint32_t& begin, uint32_t& end);
    // The pane's selection in samples, or the layer pane's selection when the pane has none.
    int GetSelectionSamples(int& begin, int& end);
    // A pixel interval of the pane as samples (mirrored when the display runs right to left);
    // 0 and 0 when no selection is active.
    void PixelsToSamples(const QRect& rect, int& begin, int& end);
    int SampleToPixel(uint32_t sample);
    uint32_t PixelToSample(int x);
    void ClearSelection();
    void UpdateSelectionRect();
    // The selection's rectangle follows its samples and is shown again; without an active selection
    // its left and right edges become 0. The selection is overlay state: showing it is a repaint.
    void InvertSelection();
    // Publishes the selection rectangle as samples (m_nSelectionBegin, m_nSelectionEnd).
    void NotifySelection();
    // A selection of some width exists in this pane.
    bool HasPaneSelection() const
    {
        return m_bSelectionActive && !m_rcSelection.isNull() && m_rcSelection.left() != m_rcSelection.right();
    }

    // The spectrogram's band: left 32, right CurveWidth + 32, top 10, bottom 10 + Size x
    // CurveHeight / 100 (client pixels). Returns 1.
    int GetSpectroArea(int& left, int& right, int& top, int& bottom);
    // Moves the mouse pointer to a client point of a window.
    static void SetCursorToClientPoint(QWidget* window, int x, int y);
    // A rectangle drawn on the spectrogram (client pixels) becomes a per-range Fo setting of the
    // sound with the method of the Fo page's method tab (0..7; any other value adds nothing) and,
    // for the preset method, that tab's preset kind. Nothing without a main frame. Returns the new
    // record's rank, 0 when none was added.
    int AddTrackingSelectionFromRect(int x1, int y1, int x2, int y2, int method, int presetKind = 0);
    // The last rectangle drawn on the spectrogram (pixels), and the samples and frequencies of the
    // last one that became a per-range setting.
    QRect HarmoRect;
    uint32_t LastRectBegin = 0, LastRectEnd = 0, LastRectLow = 0, LastRectHigh = 0;

    // Moves segmentation mark `index` to the cursor sample (CursorSample) and repaints the marks;
    // nothing for -1 or an index past the marks. The marks stay sorted by position.
    void MoveMarkToCursor(int index);
    // Repaints the time band.
    void RedrawTimeAxis();
    // A rectangle hint repaints that rectangle; no hint (the end of a text-item drag, which only
    // the Text page starts) repaints the whole pane.
    void OnUpdate(const QRect* hint);

    // --- Repaints ---
    // Full repaint: recomputes every drawn column with the current settings.
    void RefreshPane();
    // Repaints the curve area right of the left margin from the backing image.
    void RefreshCurveArea();
    // View/Refresh.
    void OnRefresh();
    void SetZoomFactor(int zoom);

    // --- Commands ---
    // The layer pane shows a shorter (zoom in) or longer (zoom out) stretch of the sound.
    void OnZoomIn();
    void OnZoomOut();
    // The layer pane's selection is cleared and its rows scroll to the top.
    void ResetLayerViewScroll();
    // The layer pane shows the sound from its start, or scrolls its range one line left or right.
    void ScrollLayerViewToStart();
    void ScrollLayerViewLeft();
    void ScrollLayerViewRight();
    // Cut, copy and paste reach the Play page's block table while that page is active; other pages
    // have nothing to act on. True when the command was carried out.
    bool RelayEditCommand(int command);
    // Begin/Continue (32825, 32826, key B) and End (32827, key N): segments of the Synthesis page or
    // contours of the Annotation page (in its contour mode) at the cursor; Creating is 1 from the
    // first Begin to End. Nothing with Ctrl held, on other pages, or when the page takes no steps.
    // ctrl: whether Ctrl is held (-1: read from the keyboard).
    void OnCreationCommand(int command, int ctrl = -1);
    int Creating = 0;
    // The items dragged by the synthesis and annotation editing (-1: none).
    int m_nDragIndex[2] = {-1, -1};
    // The Annotation page's contours go back to their undo copy.
    void OnUndoContours();
    // The right button went up over the pane: the active page ends its edit (Text, Bandpass
    // intensity with Ctrl: the segmentation lock, Annotation), then the layer rows are redrawn.
    void OnRightButtonUp(bool ctrl);
    // Starts the play timer (single shot, the period in ms); PlayTimerRunning until it fires.
    void StartPlayTimer(int ms);
    int PlayTimerRunning = 0;
    // The pane's colours in black and white (on) or back to their defaults (off); repaints.
    void SetBlackAndWhite(bool on);
    // The layer pane's rows white (on) or in their layers' colours (off). The layers keep their
    // colours, so the Layer page lists and saves them unchanged either way.
    void SetLayerBlackAndWhite(bool on);
    // Copies of the pane's pixels: the whole client area (the live recording display paints it),
    // or CaptureRect, inverted when InvertCapture is set (image export).
    void CaptureClientBitmap();
    void CaptureRegionBitmap();
    void FreeCaptureBitmap();
    QRect CaptureRect;
    int InvertCapture = 0;
    QImage m_clientCapture;
    QImage m_regionCapture;

    // --- Data sources ---
    // Replaces the analysis engine the column pass calls (tests count the calls through it).
    void SetColumnAnalysis(std::unique_ptr<IColumnAnalysis> analysis);
    // Replaces the source of the waveform's per-column extremes (not owned; null restores the
    // direct scan of the document's samples).
    void SetWaveMinMaxSource(IWaveMinMaxSource* source);
    // Milliseconds painting stays suspended after a resize (1000; 0 paints at once).
    void SetResizeDelay(int ms) { m_nResizeDelayMs = ms; }
    // Frees the backing image; the next paint draws everything again.
    void ReleaseBackingImage();
    bool IsBackingValid() const { return m_bBackingValid; }
    // Fills the column cache for [begin, end) at `width` columns without painting; the columns'
    // count computed. With `voicingCheck` (a full paint with the Fo check around voicing
    // boundaries on) the range's per-range records are replaced by those of the boundaries of set
    // 1's Fo and set 1 is computed again.
    int ComputeColumns(uint32_t begin, uint32_t end, int width, bool voicingCheck = false);
    // Where the intensity curve's values come from: the pane's own band switches, or the band-pass
    // switches of the Smoothing page ("Intensity 1" / "Intensity 2" shown, "minus"), with the
    // sound buffer's two intensity bands.
    ColumnIntensitySource IntensitySource() const;
    // The intensity tables that the Smoothing page's table sources put in place of the column
    // intensity (filled by the Grooming page and the band analysis).
    IntensityTables m_intensityTables;
    // The Fo check around voicing boundaries: on with FZeroQualityCheck or the Smoothing page's
    // transition switch; its methods and windows are the Smoothing page's transition settings.
    bool VoicingCheckOn() const { return FZeroQualityCheck || m_analysisView.FoTransition; }
    VoicingTransitionSettings m_voicingTransitions;

    const PaneGeometry& Geometry() const { return m_geometry; }
    const CScreenColumns& ScreenColumns() const { return m_columns; }
    int LeftMargin() const { return m_geometry.LeftMargin; }
    int CurveWidth() const { return m_geometry.CurveWidth; }
    int CurveHeight() const { return m_geometry.CurveHeight; }
    int ScrollOffset() const { return m_geometry.ScrollOffset; }
    // The extra signal channels the last full paint read from the document.
    const ExtraChannelSet& ExtraChannels() const { return m_extraChannels; }
    // Rows of the label band of each extra channel's own scale (its last drawing), for the readouts.
    int ChannelScaleTop[ExtraChannelSet::kChannels] = {};
    int ChannelScaleBottom[ExtraChannelSet::kChannels] = {};
    // Takes the own scale of extra channel 0..3 off the picture (erase true) or puts it back (erase
    // false): the pane draws its images again from the columns it holds, without analysing the
    // sound. A scale is drawn only while it is due (IntensityOn, ScaleIntensity, the channel drawn
    // and its scale switch on); RefreshPane draws every due scale again.
    void DrawChannelScale(int channel, bool erase);
    // The channel's own scale is on the pane's last picture.
    bool ChannelScaleShown(int channel) const
    {
        return channel >= 0 && channel < ExtraChannelSet::kChannels && m_bChannelScaleShown[channel];
    }
    // The readout of the first extra channel at a column of the last paint: its text ("%1.2f" and
    // the unit), empty when the channel has no height on the pane (Subglottal1Size x CurveHeight /
    // 100 is 0) or the column is outside the cache; `value` receives the channel's physical value
    // there (0 outside the cache). y is not used.
    QString GetColumnReadout(int column, int y, double& value) const;

    // What the pane shows, for the analyses that read its columns (the brush, the speech limits).
    bool ShownSampleRange(uint32_t& begin, uint32_t& end) const override
    {
        return ShownRange(begin, end) != 0;
    }
    int ShownColumnCount() const override { return std::max(0, m_geometry.CurveWidth); }
    int ShownColumnFZero(int column) const override
    {
        return column >= 0 && column < ShownColumnCount() && size_t(column) < m_columns.size()
                   ? m_columns[size_t(column)].ColumnFZero
                   : 0;
    }

    // Default companions of the settings.
    CAnalysisPaneSettings m_defaults;

    // Selection and block.
    QRect m_rcSelection;            // equal left and right edges: no selection
    uint32_t m_nSelectionBegin = 0; // first sample of the selection
    uint32_t m_nSelectionEnd = 0;   // end sample (exclusive)
    int m_bSelectionActive = 0;     // a block is defined in the pane
    uint32_t m_nPlayBegin = 0;
    uint32_t m_nPlayEnd = 0;
    int64_t m_nPlayCursor = -1; // sample of the play cursor, -1 none
    // The two segment cursor lines: the start and end samples of the segment the layer pane holds
    // under the mouse; -1 none.
    int64_t m_nSegmentCursorA = -1;
    int64_t m_nSegmentCursorB = -1;
    void SetSegmentCursors(int64_t a, int64_t b);

    // Pointer values (kept by every mouse move).
    QPoint MousePoint;
    uint32_t m_nCursorSample = 0;
    int m_nCursorFrequency = 0;
    int CursorFZero = 0, CursorFZeroCopy = 0, CursorIntensity = 0, CursorChannel = 0;
    int CursorIntensityCentered = 0, CursorWave = 0, CursorFZeroUnclamped = 0;
    int LastPointerX = 0, LastPointerY = 0;
    int SelectionDragMode = 0; // 0 new, 1 left edge, 2 move, 3 right edge
    int DragOwnerPage = -1;
    int PanLastX = 0;
    int DraggedMark = -1; // the segmentation mark under the pointer (Ctrl held on the mark pages)
    int MarkPlaced = 0;   // the last Ctrl press placed a free segmentation mark
    // The rectangle a Ctrl drag draws on the Fo page (a new per-range Fo setting) and the Load/Save
    // page (the region copied for image export): its origin, and the band shown while it is drawn.
    QPoint m_rubberOrigin;
    QRubberBand* m_rubberBand = nullptr;
    bool m_bRubberBand = false;
    // Ends the rectangle at p and hands it to the page it was drawn for.
    void FinishRubberBand(const QPoint& p, int page);

    // Samples added to the time scale's labels: the start of the section of a partly loaded file.
    uint32_t TimeScaleOrigin() const;

    // --- Mouse and keys (quavelon_view_input.cpp) ---
    // The play cursor moves from sample `previous` to `next` (-1: none); 0 when both fall in the same
    // column (nothing to redraw), else 1. The cursor is overlay state repainted over the picture.
    int XorPlayCursors(int64_t previous, int64_t next);
    // A right press: the pages' mark deletion, else the selection is cleared and a running playback
    // or recording stops.
    void OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers);
    // Tab on the pages that play: the view selection, else the shown range.
    void PlayViewSelection();
    // The per-range analysis settings under the pointer become the sound's current settings; leaving
    // every range gives back the settings the sound had before the pointer entered one.
    void ApplyTrackingRangeAt(uint32_t sample, bool ctrl);
    // The range list index applied by the pointer, -1 none.
    int m_nPointerTrackingRange = -1;

    // Pane state.
    int m_bFullRedraw = 0; // set by RefreshPane, cleared by RefreshCurveArea
    int m_bCurveRedraw = 0;
    int m_nMode = 0; // 3 while a data file named at start-up is read
    int m_bRecordingDisplay = 0;
    int m_nPageAfterLoad = 1; // setup page shown when a load ends
    int m_bRightToLeft = 0;   // mirrors RightToLeft for the profile writer
    int DrawSuspended = 0;
    int InDraw = 0;
    int MeanFZero = 0;
    // The DC offsets the Wave page's sliders added to the samples of channels 1 and 2, removed
    // before the next change.
    int WaveAppliedOffset = 0, Wave2AppliedOffset = 0;
    // The Screen page's "Default" also restores the annotation and synthesis colours.
    int DefaultColors = 1;

    // Paints counted by kind, for the status of the last repaint.
    int m_nFullPaints = 0;
    int m_nFastPaints = 0;

    // --- Spectrogram ---
    // Told the sample under the mouse at every move over a pane with a sound (not while Ctrl holds
    // the cursor); the spectrum section follows it. Null stops it.
    static void SetCursorListener(std::function<void(uint32_t sample)> listener);
    // Tells the listener of a sample under the mouse over the layer pane.
    static void NotifyCursorSample(uint32_t sample);
    // Told the document, the sample and the spectrogram frequency (Hz) under the mouse at every move
    // over the curve area (not while Ctrl holds the cursor); the EEG head map follows it.
    static void
    SetEegPointerHook(std::function<void(CQuavelonDoc& doc, uint32_t sample, int frequency)> hook);
    void NotifyEegPointer();
    // Paints over the curves of an EEG document (its tracks); called with the pane's painter at the
    // end of every paint.
    static void SetEegTrackPainter(std::function<void(CQuavelonView& view, QPainter& painter)> painter);
    void PaintEegTracks(QPainter& painter);
    // With exactly two document windows, the one showing the longer time span shows the shorter span
    // from its own start; otherwise says that two windows are needed.
    static void AlignTimeScales();
    // The wavelet bank of the wavelet spectrogram and section, built for the sound's rate.
    CWaveletBank m_waveletBank;
    WaveletSettings m_waveletSettings;
    // F1..F4 of the last column of the last paint with formants.
    FORMANT LastFormants;
    // Columns the last full paint analysed (the rest came from the column cache).
    int m_nSpectroColumnsComputed = 0;
    int m_nSpectroPaints = 0;
    const CSpectrogramColumnCache& SpectroCache() const { return m_spectroCache; }
    // Forgets the spectrogram's columns (their analysis settings changed in place).
    void ClearSpectroCache() { m_spectroCache.Clear(); }
    // One column of a recording's live display from a spectrum of fftSize/2 dB values, painted into
    // the live band, an image over the curve image kept until ClearLiveSpectrogram; nothing in mode
    // 0 or when the column equals the previous one. In the looping record mode the display scrolls
    // one pixel left and the column lands at its right edge.
    void DrawLiveSpectrogram(int previous, int column, const int16_t* spectrum, unsigned fftSize);
    // The live column of the frame centred at `position` of a take of which `available` frames
    // exist (the Fourier spectrum of the buffer's frame size and window); false, painting nothing,
    // while the frame still reaches past what exists.
    bool DrawLiveSpectrogramFrame(int previous, int column, uint32_t position, uint32_t available);
    // The inter-channel phase curve of a stereo sound over the shown columns: the phase of the
    // first phase frequency on channel 0 against the second's on channel 1, through a fixed-length
    // copy of the wavelet bank (the pane's own bank is left as it is). Empty for other sounds. The
    // curve is drawn over the spectrogram band while the shown range stays the one it was made for.
    // With `singleTake` off, a document whose set of takes can be averaged (an EEG recording) gives
    // the curve averaged over its takes through the phase hook.
    void ComputeChannelPhaseCurve(bool singleTake = true);
    // Answers the curve for a document it handles (true), else leaves it to the sound's two channels.
    static void SetChannelPhaseHook(std::function<bool(CQuavelonView& view, bool singleTake)> hook);
    // The phase curve of two channel views at a rate over the shown range [begin, end); empty when
    // the bank of the pane's wavelet settings cannot be built with two bands.
    std::vector<int> PhaseCurveOfChannels(const PcmChannelView& left, const PcmChannelView& right,
                                          uint32_t rate, uint32_t begin, uint32_t end) const;
    std::vector<int> m_channelPhaseCurve;
    uint32_t m_nPhaseCurveBegin = 0, m_nPhaseCurveEnd = 0;
    // Forgets the live band (a new screen of a take, or the take's end).
    void ClearLiveSpectrogram();
    // Draws the live band at the curve origin (the pane's paint and the live display's layer), less
    // the scroll offset when it is drawn in place, with the grid lines of `grid` across it (the
    // scales whose labels stand beside it), else those of the pane's own scales.
    void PaintLiveSpectrogram(QPainter& painter, const ValueScaleSet* grid = nullptr) const;
    // The live band is drawn in place over the zoomed curve area (a range of the shown sound), not
    // over a screen of its own: it scrolls with the pane and never shifts as a looping take does.
    bool m_bLiveInPlace = false;
    // The last full paint's images of the zoomed curve area with its time band, and of the margin.
    const QImage& CurveImage() const { return m_curveImage; }
    const QImage& MarginImage() const { return m_marginImage; }
    // The level the last spectrogram paint shows at a sample offset from the first shown sample and
    // a frequency (Hz); 0 outside the painted band.
    int GetSpectroLevel(uint32_t sampleOffset, double frequency) const;
    // Paints the band from the sound's per-frame spectra, interpolating levels in time between
    // frames; false (nothing painted) when the sound holds no frame records.
    bool DrawInterpolatedSpectrogram(uint32_t begin, uint32_t end);
    // Prints the pane as it is shown, scaled to the printer's page, after the print dialog.
    void OnFilePrint();
    // The column the last live paint drew.
    int m_nLastLiveColumn = 0;

    // --- Automatic segmentation (quavelon_view_segmentation.cpp) ---
    // The band-pass, segmentation and pause switches the analysis pages set.
    AnalysisViewSettings m_analysisView;
    // The screen-segment keys: Delete removes the marks inside the selection, Up/Down grow and
    // shrink the selection by a mark (Ctrl: its start), Right/Left move it to the next or previous
    // marks. True when the key was one of them.
    bool OnScreenSegmentKey(int key, bool ctrl);
    // Told the column record under the mouse at every move over the curve area of a pane with a
    // sound (the Bandpass intensity page shows its intensity). Null stops it.
    static void SetColumnListener(std::function<void(const SCREENCOLUMN& column)> listener);
    void NotifyColumnListener(int x);

    // --- Annotation objects (quavelon_view_overlays.cpp) ---
    int ShowTextItems = 1;
    int ShowSegmentItems = 1;
    int ShowMarkOverlay = 1;
    // The language lab's comparison feature arrays; the first is drawn as the feature curve over
    // the picture while ShowMarkOverlay is on.
    FeatureArrays m_featureArrays;
    // The segment items of the last paint with their client end points, in drawing order.
    std::vector<PlacedSegmentItem> m_placedSegmentItems;
    // The segment items drawn over the curves: the prosodic contours and the Synthesis page's
    // parameter segments.
    std::vector<const std::vector<SEGMENTITEM>*> SegmentItemLists() const;
    // What lies under a client point among the items of the last paint: the Synthesis page's
    // segments while that page is active, else the contours; segmentation marks first unless
    // `ignoreMarks`.
    SegmentHit HitTestSegmentItem(int x, int y, bool ignoreMarks = false) const;
    // The segmentation mark within reach of client x, -1 when none (also while the range is empty).
    int HitTestSegmentationMark(int x) const;
    // The pointer shape over a hit: arrows along the axis a drag moves.
    static Qt::CursorShape SegmentHitCursor(int kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab reaches the key handler (it plays) instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The pane's own Ctrl keys (I, O, A, S; not on the Bandpass intensity page) reach its key
    // handler before the main window's shortcuts that share them (Ctrl+O opens a file, Ctrl+S saves).
    bool event(QEvent* event) override;

private:
    struct BackingKey {
        uint32_t begin = 0, end = 0;
        int width = 0, height = 0, curveWidth = 0, leftMargin = 0;
        uint64_t sound = 0;
        uint64_t background = 0;
        bool operator==(const BackingKey&) const = default;
    };
    void Layout();
    // The layer pane's shown range as GetDisplayRange gives it, without asking the layer pane to
    // recompute its selection (painting and conversions must not change the layer pane's state).
    int ShownRange(uint32_t& begin, uint32_t& end) const;
    PanePaintContext MakeContext() const;
    // Draws the curve and margin images for the range (the full path).
    void RenderFull(uint32_t begin, uint32_t end);
    void PaintOverlays(QPainter& painter, const PanePaintContext& context);
    // A fingerprint of the sound that changes with a load, a concatenation or an edit.
    uint64_t SoundSignature(uint32_t begin, uint32_t end) const;
    IWaveMinMaxSource& WaveSource();
    // The spectrogram band of the curve image, under the curves.
    void DrawSpectrogram(uint32_t begin, uint32_t end);
    // The segmentation curves and pauses into the curve image; the marks over the picture.
    void DrawSegmentationCurves(QPainter& painter, const PanePaintContext& context);
    void DrawSegmentationMarkers(QPainter& painter, const PanePaintContext& context);
    // The highlight bands into the curve image; the text and segment items and the band-pass limit
    // lines over the picture.
    void DrawHighlightBackground(QPainter& painter, const PanePaintContext& context);
    void PaintAnnotations(QPainter& painter, const PanePaintContext& context);
    // A fingerprint of what the backing image shows of the highlights (bands and curve pens).
    uint64_t BackgroundSignature() const;
    void SetScrollOffset(int offset);
    // The segmentation marks' samples in the document's order, and the curve set of the Time curve
    // (1 while the second channel of a stereo sound is analysed).
    std::vector<uint32_t> MarkPositions() const;
    int TimeCurveSet() const;
    bool CtrlHeld() const;
    // The modifier keys held: the event's, and the keyboard's state when the event was handled.
    static Qt::KeyboardModifiers HeldModifiers(const QInputEvent* event);
    // The selection's inversion follows a drag: the pane moves the video to `sample` when one is
    // loaded.
    void FollowSelectionVideo(uint32_t sample);
    // The settings the sound had before the pointer applied a range's.
    TRACKINGSELECTION m_pointerOwnParams{};
    int ActivePage() const;
    // The relays of the setup sheet's page at that index, null when the page takes none.
    IPaneToolRelay* PageRelay(int page) const;

    CQuavelonDoc* m_pDocument;
    QPointer<CWaveView> m_pLayerView;
    QScrollBar* m_pScrollBar = nullptr;
    QTimer* m_pResizeTimer = nullptr;
    int m_nResizeDelayMs = 1000;
    PaneGeometry m_geometry;
    CScreenColumns m_columns;
    // Bit n: the own scale of extra channel n is taken off the picture (DrawChannelScale).
    unsigned m_nChannelScalesErased = 0;
    bool m_bChannelScaleShown[ExtraChannelSet::kChannels] = {};
    ExtraChannelSet m_extraChannels;
    // Points m_extraChannels at the document's imported signal channels.
    void ReadExtraChannels();
    std::unique_ptr<IColumnAnalysis> m_pAnalysis;
    std::unique_ptr<IWaveMinMaxSource> m_pDirectWave;
    IWaveMinMaxSource* m_pWaveSource = nullptr;
    QTimer* m_pPlayTimer = nullptr;
    QImage m_curveImage;  // the zoomed curve area and time band
    QImage m_marginImage; // the scale margin
    bool m_bBackingValid = false;
    // The selection rectangle as UpdateSelectionRect last made it from the selection's samples, with
    // what it was made from. While the rectangle is still that one, reading the selection gives those
    // samples back: a column holds many samples, so converting the rectangle again would move the
    // selection's edges by up to a column at every repaint, and a rectangle of the zoom or scroll
    // before a change would move it anywhere.
    struct DerivedSelection {
        QRect rect;
        uint32_t selectionBegin = 0, selectionEnd = 0;
        bool valid = false;
    } m_derivedSelection;
    BackingKey m_backingKey;
    // What the column cache was last computed for: a full paint that is not a refresh (a height
    // change, a released backing image) with the same range, width, sound and curve switches
    // reuses the columns instead of analysing again.
    struct ColumnsKey {
        uint32_t begin = 0, end = 0;
        int width = 0;
        uint64_t sound = 0, switches = 0;
        bool operator==(const ColumnsKey&) const = default;
    };
    ColumnsKey m_columnsKey;
    bool m_bColumnsValid = false;
    uint64_t CurveSwitches() const;
    CSpectrogramColumnCache m_spectroCache;
    // The spectrogram paint's request over the sound buffer with the range, channel and highlights.
    bool MakeSpectrogramPaint(uint32_t begin, uint32_t end, SpectrogramPaint& paint);
    // A copy of the painted band, read back by GetSpectroLevel, with the samples and span it shows.
    void KeepSpectroImage(uint32_t begin, uint32_t end);
    void DrawChannelPhaseCurve(uint32_t begin, uint32_t end);
    QImage m_spectroImage;
    QImage m_liveSpectroImage; // the live columns of a take, transparent elsewhere
    std::vector<double> m_liveWindow;
    int m_nLiveWindowIndex = -1;
    std::vector<double> m_liveWork;
    std::vector<int16_t> m_liveSpectrum;
    uint32_t m_nSpectroShownSamples = 0;
    double m_spectroSpanLow = 0.0, m_spectroSpanHigh = 0.0;
};
