#pragma once
// The analysis pane's widget. Painting composes small drawing units in a fixed order into a backing
// image of the whole zoomed curve area (background, grid, intensity, waveform, Fo, time band) and a
// margin image (value scales); a repaint that changes no data (scrolling, cursor or selection moves)
// copies the images and paints the overlays on top without any analysis. The pane asks the layer
// pane for the range at every paint, and offers its mouse and key events to the active page first
// (the page hooks of CSetupPage).
#include "app/ui/quavelon_view.h"
#include "display/ui/render_annotations.h"

class QScrollBar;
class QTimer;
class QInputEvent;
struct SpectrogramPaint;
struct PanePaintContext;

class CAnalysisPane final : public CQuavelonView {
    Q_OBJECT
public:

    explicit CAnalysisPane(CQuavelonDoc* document, QWidget* parent = nullptr);
    ~CAnalysisPane() override;

    // The pane's three further colours of the spectral displays (0x00BBGGRR): the Lens page draws
    // its FFT, LPC and wavelet cross-sections with them.
    COLORREF SpectroExtraColor[3] = {0xFF00FF, 0xFFFF00, 0x00FF00};
    // The spectrogram mode at the last paint: a spectrogram that appears brings its own frequency
    // scale into the margin.
    int m_nLastSpectroMode = 0;
    void ShowSpectrogramScaleWhenItAppears();
    void SetLayerView(CWaveView* layerView) override;
    void OnInitialUpdate() override;
    int GetDisplayRange(int& begin, int& end) override;
    int GetDisplayRange(uint32_t& begin, uint32_t& end) override;
    int GetSelectionSamples(int& begin, int& end) override;
    void PixelsToSamples(const QRect& rect, int& begin, int& end) override;
    int SampleToPixel(uint32_t sample) override;
    uint32_t PixelToSample(int x) override;
    void ClearSelection() override;
    void UpdateSelectionRect() override;
    void InvertSelection() override;
    void NotifySelection() override;
    int GetSpectroArea(int& left, int& right, int& top, int& bottom) override;
    int AddTrackingSelectionFromRect(int x1, int y1, int x2, int y2, int method, int presetKind = 0) override;
    void MoveMarkToCursor(int index) override;
    void RedrawTimeAxis() override;
    void OnUpdate(const QRect* hint) override;
    void RefreshPane() override;
    void RefreshCurveArea() override;
    void OnRefresh() override;
    void SetZoomFactor(int zoom) override;
    void OnZoomIn() override;
    void OnZoomOut() override;
    void ResetLayerViewScroll() override;
    void ScrollLayerViewToStart() override;
    void ScrollLayerViewLeft() override;
    void ScrollLayerViewRight() override;
    bool RelayEditCommand(int command) override;
    void OnCreationCommand(int command, int ctrl = -1) override;
    void OnUndoContours() override;
    void OnRightButtonUp(bool ctrl) override;
    void StartPlayTimer(int ms) override;
    void SetBlackAndWhite(bool on) override;
    void SetLayerBlackAndWhite(bool on) override;
    void CaptureClientBitmap() override;
    void CaptureRegionBitmap() override;
    void FreeCaptureBitmap() override;
    void SetColumnAnalysis(std::unique_ptr<IColumnAnalysis> analysis) override;
    void SetWaveMinMaxSource(IWaveMinMaxSource* source) override;
    void ReleaseBackingImage() override;
    int ComputeColumns(uint32_t begin, uint32_t end, int width, bool voicingCheck = false) override;
    std::vector<int32_t> FrameFZeroAsShown(uint32_t begin, uint32_t end, uint32_t step) override;
    ColumnIntensitySource IntensitySource() const override;
    void DrawChannelScale(int channel, bool erase) override;
    QString GetColumnReadout(int column, int y, double& value) const override;
    void SetSegmentCursors(int64_t a, int64_t b) override;
    void FinishRubberBand(const QPoint& p, int page) override;
    uint32_t TimeScaleOrigin() const override;
    int XorPlayCursors(int64_t previous, int64_t next) override;
    void OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers modifiers) override;
    void PlayViewSelection() override;
    void ApplyTrackingRangeAt(uint32_t sample, bool ctrl) override;
    void NotifyEegPointer() override;
    void PaintEegTracks(QPainter& painter) override;
    void DrawLiveSpectrogram(int previous, int column, const int16_t* spectrum, unsigned fftSize) override;
    bool DrawLiveSpectrogramFrame(int previous, int column, uint32_t position, uint32_t available) override;
    void ComputeChannelPhaseCurve(bool singleTake = true) override;
    std::vector<int> PhaseCurveOfChannels(const PcmChannelView& left, const PcmChannelView& right, uint32_t rate, uint32_t begin, uint32_t end) const override;
    void ClearLiveSpectrogram() override;
    void PaintLiveSpectrogram(QPainter& painter, const ValueScaleSet* grid = nullptr) const override;
    int GetSpectroLevel(uint32_t sampleOffset, double frequency) const override;
    bool DrawInterpolatedSpectrogram(uint32_t begin, uint32_t end) override;
    void OnFilePrint() override;
    bool OnScreenSegmentKey(int key, bool ctrl) override;
    void NotifyColumnListener(int x) override;
    std::vector<const std::vector<SEGMENTITEM>*> SegmentItemLists() const override;
    SegmentHit HitTestSegmentItem(int x, int y, bool ignoreMarks = false) const override;
    int HitTestSegmentationMark(int x) const override;
    bool ShownSampleRange(uint32_t& begin, uint32_t& end) const override
    {
        return ShownRange(begin, end) != 0;
    }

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
    // The index of the setup sheet's active page (-1 without a main frame).
    int ActivePage() const;

    QScrollBar* m_pScrollBar = nullptr;
    QTimer* m_pResizeTimer = nullptr;
    // Bit n: the own scale of extra channel n is taken off the picture (DrawChannelScale).
    unsigned m_nChannelScalesErased = 0;
    // Points m_extraChannels at the document's imported signal channels.
    void ReadExtraChannels();
    std::unique_ptr<IColumnAnalysis> m_pAnalysis;
    std::unique_ptr<IWaveMinMaxSource> m_pDirectWave;
    IWaveMinMaxSource* m_pWaveSource = nullptr;
    QTimer* m_pPlayTimer = nullptr;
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
