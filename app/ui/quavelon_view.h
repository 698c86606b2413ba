#pragma once
// The analysis pane as the rest of the program sees it: the upper pane of a split frame, which draws
// the waveform, the Fo and intensity curves with their scales, the time scale, grids, cursors and the
// selection over the range that the layer pane below shows. Pages and the shell reach the pane
// through this class (GetActiveAnalysisView); the pane itself, its painting and its input handling are
// CAnalysisPane in display/ui, which no other subsystem includes.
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
#include "app/ui/wave_view.h"
#include "display/analysis_pane_settings.h"
#include "display/annotation_overlays.h"
#include "display/extra_channels.h"
#include "display/pane_geometry.h"
#include "display/pane_relays.h"
#include "display/screen_columns.h"
#include "display/spectrogram_columns.h"
#include "display/voicing_transitions.h"
#include "lessons/feature_arrays.h"

class CQuavelonDoc;
class IWaveMinMaxSource;
class QPainter;
class QRubberBand;
struct ValueScaleSet;

class CQuavelonView : public QWidget, public CAnalysisPaneSettings, public IPaneColumnsSource {
    Q_OBJECT
public:
    static constexpr int IDC_HSCROLL = 217;

    CQuavelonDoc* GetDocument() const { return m_pDocument; }
    // The layer pane of the same split frame (the pane that owns the shown range).
    CWaveView* GetLayerView() const { return m_pLayerView; }
    virtual void SetLayerView(CWaveView* layerView) = 0;

    // Reads the settings from the profile (the pane's initial update).
    virtual void OnInitialUpdate() = 0;

    // --- Range, selection and conversions ---
    // The shown sample range (that of the layer pane); non-zero when begin differs from end,
    // 0 without touching the outputs when no document is shown.
    virtual int GetDisplayRange(int& begin, int& end) = 0;
    virtual int GetDisplayRange(uint32_t& begin, uint32_t& end) = 0;
    // The pane's selection in samples, or the layer pane's selection when the pane has none.
    virtual int GetSelectionSamples(int& begin, int& end) = 0;
    // A pixel interval of the pane as samples (mirrored when the display runs right to left);
    // 0 and 0 when no selection is active.
    virtual void PixelsToSamples(const QRect& rect, int& begin, int& end) = 0;
    virtual int SampleToPixel(uint32_t sample) = 0;
    virtual uint32_t PixelToSample(int x) = 0;
    virtual void ClearSelection() = 0;
    virtual void UpdateSelectionRect() = 0;
    // The selection's rectangle follows its samples and is shown again; without an active selection
    // its left and right edges become 0. The selection is overlay state: showing it is a repaint.
    virtual void InvertSelection() = 0;
    // Publishes the selection rectangle as samples (m_nSelectionBegin, m_nSelectionEnd).
    virtual void NotifySelection() = 0;
    // A selection of some width exists in this pane.
    bool HasPaneSelection() const
    {
        return m_bSelectionActive && !m_rcSelection.isNull() && m_rcSelection.left() != m_rcSelection.right();
    }

    // The spectrogram's band: left 32, right CurveWidth + 32, top 10, bottom 10 + Size x
    // CurveHeight / 100 (client pixels). Returns 1.
    virtual int GetSpectroArea(int& left, int& right, int& top, int& bottom) = 0;
    // Moves the mouse pointer to a client point of a window.
    static void SetCursorToClientPoint(QWidget* window, int x, int y);
    // A rectangle drawn on the spectrogram (client pixels) becomes a per-range Fo setting of the
    // sound with the method of the Fo page's method tab (0..7; any other value adds nothing) and,
    // for the preset method, that tab's preset kind. Nothing without a main frame. Returns the new
    // record's rank, 0 when none was added.
    virtual int AddTrackingSelectionFromRect(int x1, int y1, int x2, int y2, int method, int presetKind = 0) = 0;
    // The last rectangle drawn on the spectrogram (pixels), and the samples and frequencies of the
    // last one that became a per-range setting.
    QRect HarmoRect;
    uint32_t LastRectBegin = 0, LastRectEnd = 0, LastRectLow = 0, LastRectHigh = 0;

    // Moves segmentation mark `index` to the cursor sample (CursorSample) and repaints the marks;
    // nothing for -1 or an index past the marks. The marks stay sorted by position.
    virtual void MoveMarkToCursor(int index) = 0;
    // Repaints the time band.
    virtual void RedrawTimeAxis() = 0;
    // A rectangle hint repaints that rectangle; no hint (the end of a text-item drag, which only
    // the Text page starts) repaints the whole pane.
    virtual void OnUpdate(const QRect* hint) = 0;

    // --- Repaints ---
    // Full repaint: recomputes every drawn column with the current settings.
    virtual void RefreshPane() = 0;
    // Repaints the curve area right of the left margin from the backing image.
    virtual void RefreshCurveArea() = 0;
    // View/Refresh.
    virtual void OnRefresh() = 0;
    virtual void SetZoomFactor(int zoom) = 0;

    // --- Commands ---
    // The layer pane shows a shorter (zoom in) or longer (zoom out) stretch of the sound.
    virtual void OnZoomIn() = 0;
    virtual void OnZoomOut() = 0;
    // The layer pane's selection is cleared and its rows scroll to the top.
    virtual void ResetLayerViewScroll() = 0;
    // The layer pane shows the sound from its start, or scrolls its range one line left or right.
    virtual void ScrollLayerViewToStart() = 0;
    virtual void ScrollLayerViewLeft() = 0;
    virtual void ScrollLayerViewRight() = 0;
    // Cut, copy and paste reach the Play page's block table while that page is active; other pages
    // have nothing to act on. True when the command was carried out.
    virtual bool RelayEditCommand(int command) = 0;
    // Begin/Continue (32825, 32826, key B) and End (32827, key N): segments of the Synthesis page or
    // contours of the Annotation page (in its contour mode) at the cursor; Creating is 1 from the
    // first Begin to End. Nothing with Ctrl held, on other pages, or when the page takes no steps.
    // ctrl: whether Ctrl is held (-1: read from the keyboard).
    virtual void OnCreationCommand(int command, int ctrl = -1) = 0;
    int Creating = 0;
    // The items dragged by the synthesis and annotation editing (-1: none).
    int m_nDragIndex[2] = {-1, -1};
    // The Annotation page's contours go back to their undo copy.
    virtual void OnUndoContours() = 0;
    // The right button went up over the pane: the active page ends its edit (Text, Bandpass
    // intensity with Ctrl: the segmentation lock, Annotation), then the layer rows are redrawn.
    virtual void OnRightButtonUp(bool ctrl) = 0;
    // Starts the play timer (single shot, the period in ms); PlayTimerRunning until it fires.
    virtual void StartPlayTimer(int ms) = 0;
    int PlayTimerRunning = 0;
    // The pane's colours in black and white (on) or back to their defaults (off); repaints.
    virtual void SetBlackAndWhite(bool on) = 0;
    // The layer pane's rows white (on) or in their layers' colours (off). The layers keep their
    // colours, so the Layer page lists and saves them unchanged either way.
    virtual void SetLayerBlackAndWhite(bool on) = 0;
    // Copies of the pane's pixels: the whole client area (the live recording display paints it),
    // or CaptureRect, inverted when InvertCapture is set (image export).
    virtual void CaptureClientBitmap() = 0;
    virtual void CaptureRegionBitmap() = 0;
    virtual void FreeCaptureBitmap() = 0;
    QRect CaptureRect;
    int InvertCapture = 0;
    QImage m_clientCapture;
    QImage m_regionCapture;

    // --- Data sources ---
    // Replaces the analysis engine the column pass calls (tests count the calls through it).
    virtual void SetColumnAnalysis(std::unique_ptr<IColumnAnalysis> analysis) = 0;
    // Replaces the source of the waveform's per-column extremes (not owned; null restores the
    // direct scan of the document's samples).
    virtual void SetWaveMinMaxSource(IWaveMinMaxSource* source) = 0;
    // Milliseconds painting stays suspended after a resize (1000; 0 paints at once).
    void SetResizeDelay(int ms) { m_nResizeDelayMs = ms; }
    // Frees the backing image; the next paint draws everything again.
    virtual void ReleaseBackingImage() = 0;
    bool IsBackingValid() const { return m_bBackingValid; }
    // Fills the column cache for [begin, end) at `width` columns without painting; the columns'
    // count computed. With `voicingCheck` (a full paint with the Fo check around voicing
    // boundaries on) the range's per-range records are replaced by those of the boundaries of set
    // 1's Fo and set 1 is computed again.
    virtual int ComputeColumns(uint32_t begin, uint32_t end, int width, bool voicingCheck = false) = 0;
    // The Fo the pane shows at the analysis frames of samples [begin, end) (ComputeFrameFZeroAsShown),
    // 0 where it shows the sound unvoiced: inside the shown range the pane's own pass (its analysis,
    // method records and Fo post-processing at its columns), which is the Fo curve drawn; elsewhere
    // the same pass over the range at the pane's columns per sample. The pane's own columns stay as
    // they are. Empty without a sound or a curve area.
    virtual std::vector<int32_t> FrameFZeroAsShown(uint32_t begin, uint32_t end, uint32_t step) = 0;
    // The resynthesis's source of the Fo it follows (RESYNTHESISSETTINGS::frameFZero): this pane's
    // FrameFZeroAsShown, empty once the pane is gone.
    std::function<std::vector<int32_t>(uint32_t, uint32_t, uint32_t)> FrameFZeroSource();
    // Where the intensity curve's values come from: the pane's own band switches, or the band-pass
    // switches of the Smoothing page ("Intensity 1" / "Intensity 2" shown, "minus"), with the
    // sound buffer's two intensity bands.
    virtual ColumnIntensitySource IntensitySource() const = 0;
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
    virtual void DrawChannelScale(int channel, bool erase) = 0;
    // The channel's own scale is on the pane's last picture.
    bool ChannelScaleShown(int channel) const
    {
        return channel >= 0 && channel < ExtraChannelSet::kChannels && m_bChannelScaleShown[channel];
    }
    // The readout of the first extra channel at a column of the last paint: its text ("%1.2f" and
    // the unit), empty when the channel has no height on the pane (Subglottal1Size x CurveHeight /
    // 100 is 0) or the column is outside the cache; `value` receives the channel's physical value
    // there (0 outside the cache). y is not used.
    virtual QString GetColumnReadout(int column, int y, double& value) const = 0;

    // What the pane shows, for the analyses that read its columns (the brush, the speech limits).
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
    // While resynthesised speech plays, the text items from this sample on are drawn grey, so that
    // each one takes its colour as it is heard; -1 draws every item in its own colour.
    int64_t m_nTextItemsGreyFrom = -1;
    // The two segment cursor lines: the start and end samples of the segment the layer pane holds
    // under the mouse; -1 none.
    int64_t m_nSegmentCursorA = -1;
    int64_t m_nSegmentCursorB = -1;
    virtual void SetSegmentCursors(int64_t a, int64_t b) = 0;

    // The pane's current text placement value: the Position of the last text item placed on it (the
    // Text page keeps it up to date), given to the text items a text mapping carries onto its sound.
    int m_nTextPlacement = 10;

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
    virtual void FinishRubberBand(const QPoint& p, int page) = 0;

    // Samples added to the time scale's labels: the start of the section of a partly loaded file.
    virtual uint32_t TimeScaleOrigin() const = 0;

    // --- Mouse and keys (quavelon_view_input.cpp) ---
    // The play cursor moves from sample `previous` to `next` (-1: none); 0 when both fall in the same
    // column (nothing to redraw), else 1. The cursor is overlay state repainted over the picture.
    virtual int XorPlayCursors(int64_t previous, int64_t next) = 0;
    // A right press: the pages' mark deletion, else the selection is cleared and a running playback
    // or recording stops.
    virtual void OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers) = 0;
    // Tab on the pages that play: the view selection, else the shown range.
    virtual void PlayViewSelection() = 0;
    // The per-range analysis settings under the pointer become the sound's current settings; leaving
    // every range gives back the settings the sound had before the pointer entered one.
    virtual void ApplyTrackingRangeAt(uint32_t sample, bool ctrl) = 0;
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
    virtual void NotifyEegPointer() = 0;
    // Paints over the curves of an EEG document (its tracks); called with the pane's painter at the
    // end of every paint.
    static void SetEegTrackPainter(std::function<void(CQuavelonView& view, QPainter& painter)> painter);
    virtual void PaintEegTracks(QPainter& painter) = 0;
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
    virtual void DrawLiveSpectrogram(int previous, int column, const int16_t* spectrum, unsigned fftSize) = 0;
    // The live column of the frame centred at `position` of a take of which `available` frames
    // exist (the Fourier spectrum of the buffer's frame size and window); false, painting nothing,
    // while the frame still reaches past what exists.
    virtual bool DrawLiveSpectrogramFrame(int previous, int column, uint32_t position, uint32_t available) = 0;
    // The inter-channel phase curve of a stereo sound over the shown columns: the phase of the
    // first phase frequency on channel 0 against the second's on channel 1, through a fixed-length
    // copy of the wavelet bank (the pane's own bank is left as it is). Empty for other sounds. The
    // curve is drawn over the spectrogram band while the shown range stays the one it was made for.
    // With `singleTake` off, a document whose set of takes can be averaged (an EEG recording) gives
    // the curve averaged over its takes through the phase hook.
    virtual void ComputeChannelPhaseCurve(bool singleTake = true) = 0;
    // Answers the curve for a document it handles (true), else leaves it to the sound's two channels.
    static void SetChannelPhaseHook(std::function<bool(CQuavelonView& view, bool singleTake)> hook);
    // The phase curve of two channel views at a rate over the shown range [begin, end); empty when
    // the bank of the pane's wavelet settings cannot be built with two bands.
    virtual std::vector<int> PhaseCurveOfChannels(const PcmChannelView& left, const PcmChannelView& right, uint32_t rate, uint32_t begin, uint32_t end) const = 0;
    std::vector<int> m_channelPhaseCurve;
    uint32_t m_nPhaseCurveBegin = 0, m_nPhaseCurveEnd = 0;
    // Forgets the live band (a new screen of a take, or the take's end).
    virtual void ClearLiveSpectrogram() = 0;
    // Draws the live band at the curve origin (the pane's paint and the live display's layer), less
    // the scroll offset when it is drawn in place, with the grid lines of `grid` across it (the
    // scales whose labels stand beside it), else those of the pane's own scales.
    virtual void PaintLiveSpectrogram(QPainter& painter, const ValueScaleSet* grid = nullptr) const = 0;
    // The live band is drawn in place over the zoomed curve area (a range of the shown sound), not
    // over a screen of its own: it scrolls with the pane and never shifts as a looping take does.
    bool m_bLiveInPlace = false;
    // The last full paint's images of the zoomed curve area with its time band, and of the margin.
    const QImage& CurveImage() const { return m_curveImage; }
    const QImage& MarginImage() const { return m_marginImage; }
    // The level the last spectrogram paint shows at a sample offset from the first shown sample and
    // a frequency (Hz); 0 outside the painted band.
    virtual int GetSpectroLevel(uint32_t sampleOffset, double frequency) const = 0;
    // Paints the band from the sound's per-frame spectra, interpolating levels in time between
    // frames; false (nothing painted) when the sound holds no frame records.
    virtual bool DrawInterpolatedSpectrogram(uint32_t begin, uint32_t end) = 0;
    // Prints the pane as it is shown, scaled to the printer's page, after the print dialog.
    virtual void OnFilePrint() = 0;
    // The column the last live paint drew.
    int m_nLastLiveColumn = 0;

    // --- Automatic segmentation (quavelon_view_segmentation.cpp) ---
    // The band-pass, segmentation and pause switches the analysis pages set.
    AnalysisViewSettings m_analysisView;
    // The screen-segment keys: Delete removes the marks inside the selection, Up/Down grow and
    // shrink the selection by a mark (Ctrl: its start), Right/Left move it to the next or previous
    // marks. True when the key was one of them.
    virtual bool OnScreenSegmentKey(int key, bool ctrl) = 0;
    // Told the column record under the mouse at every move over the curve area of a pane with a
    // sound (the Bandpass intensity page shows its intensity). Null stops it.
    static void SetColumnListener(std::function<void(const SCREENCOLUMN& column)> listener);
    virtual void NotifyColumnListener(int x) = 0;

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
    virtual std::vector<const std::vector<SEGMENTITEM>*> SegmentItemLists() const = 0;
    // What lies under a client point among the items of the last paint: the Synthesis page's
    // segments while that page is active, else the contours; segmentation marks first unless
    // `ignoreMarks`.
    virtual SegmentHit HitTestSegmentItem(int x, int y, bool ignoreMarks = false) const = 0;
    // The segmentation mark within reach of client x, -1 when none (also while the range is empty).
    virtual int HitTestSegmentationMark(int x) const = 0;
    // The pointer shape over a hit: arrows along the axis a drag moves.
    static Qt::CursorShape SegmentHitCursor(int kind);


protected:
    CQuavelonView(CQuavelonDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document) {}

    CQuavelonDoc* m_pDocument;
    QPointer<CWaveView> m_pLayerView;
    int m_nResizeDelayMs = 1000;
    PaneGeometry m_geometry;
    CScreenColumns m_columns;
    bool m_bChannelScaleShown[ExtraChannelSet::kChannels] = {};
    ExtraChannelSet m_extraChannels;
    bool m_bBackingValid = false;
    CSpectrogramColumnCache m_spectroCache;
    QImage m_curveImage;  // the zoomed curve area and time band
    QImage m_marginImage; // the scale margin
};
