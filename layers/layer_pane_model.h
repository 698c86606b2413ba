#pragma once
// The model of the lower pane: the shown sample range and its scroll and zoom rules, the strip
// selection, the gain, the properties of the 96 layers and the map of the 8 display rows to layers,
// and the pane's geometry. No widgets: the pane (CWaveView) derives from it and paints from it, and
// every rule here is tested without pixels.
#include <array>
#include <cstdint>
#include <vector>

#include <QRect>
#include <QString>
#include <QStringList>

// Scroll-bar request codes (the values the scroll handlers receive).
enum ScrollCode : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Display properties of one layer.
struct LAYERPROPERTIES {
    uint32_t Color = 0xFFFFFF; // row fill, 0x00BBGGRR
    uint32_t ColorText = 0;    // label colour
    QString FontFace = QStringLiteral("Arial Unicode MS");
    int FontHeight = 22;
    int FontWeight = 400; // 700 bold
    int FontWidth = 0;    // average character width in pixels, 0: the face's own
    int FontItalic = 0;
    int FontUnderline = 0;
    int Rank = 1; // a text layer of the aligned text
    int View = 1; // shown in the rows
    int Tag = 0;
    int Link = 1;                        // boundaries snap to and move with coincident ones
    QString Symbols = QString(96, u' '); // the label editor's symbol keys
    QStringList TagSet;                  // tag values offered for the layer
    int FirstVisibleSegment = -1;        // first segment drawn in the shown range
    int VisibleSegmentEnd = -1;          // end of the hit-test range
};

// Geometry of the pane in client pixels.
struct LAYERPANEGEOMETRY {
    int clientWidth = 0;
    int clientHeight = 0;
    int iconWidth = 32;    // I; the left margin is I + 20
    int rowHeight = 24;    // h
    int rows = 1;          // N, 1..8
    int stripHeight = 120; // S

    int L() const { return iconWidth + 20; }
    int R() const { return clientWidth - 10; }
    int P() const { return R() - L(); }
    int A() const { return rows * rowHeight; }
    QRect LayerRow(int row) const
    {
        return QRect(QPoint(L(), row * rowHeight), QPoint(R() - 1, (row + 1) * rowHeight - 1));
    }
    QRect LayerButton(int row) const { return QRect(0, row * rowHeight, L(), rowHeight); }
    QRect LayerBar() const { return QRect(R(), 0, 10, A()); }
    QRect TimeBar() const { return QRect(L() - 10, A(), P() + 20, 10); }
    QRect Strip() const { return QRect(L(), A() + 10, P(), stripHeight - 10); }
    QRect ZoomBar() const { return QRect(L() - 10, A() + 10, 10, stripHeight - 25); }
    QRect ResetButton() const { return QRect(L() - 10, A() + stripHeight - 15, 10, 15); }
    QRect GainBar() const { return QRect(R(), A() + 10, 10, stripHeight - 25); }
    QRect PhaseBox() const { return QRect(R(), A() + stripHeight - 15, 10, 15); }
    QRect ScaleButton(int k) const
    {
        const int q = (stripHeight - 10) / 4;
        return QRect(1, A() + 10 + k * q, iconWidth + 9, q);
    }
    QRect TimeBand() const
    {
        return QRect(QPoint(L(), A() + stripHeight), QPoint(clientWidth - 1, clientHeight - 1));
    }
};

// Tick step of the time scale in milliseconds, from q = milliseconds per 5 pixels; the first column
// of the step table applies with the minutes display.
int TimeScaleTickStepMs(int64_t msPer5Pixels, bool minuteDisplay);
// Tick times (ms) and their x offsets from the strip's left edge for a shown range starting at
// startMs and lasting durationMs over pixels columns.
struct TIMETICK {
    int64_t ms;
    int x;
};
std::vector<TIMETICK> TimeScaleTicks(int64_t startMs, int64_t durationMs, int pixels, bool minuteDisplay);

// A tick of the time band as drawn: its label time (or none) and whether a grid line crosses the
// strip at it. In offset mode (the scrolling recording display) the ticks are counted from the
// start of the shown duration: a tick before the last second has no label, any other is labelled
// t + step - d, and grid lines are drawn only over the last three seconds' worth of columns
// (P x 3 / n, n the whole seconds shown; with less than one whole second shown, over all of them).
struct TIMEBANDTICK {
    int64_t ms = 0; // the tick's time
    int x = 0;      // offset from the strip's left edge
    bool labelled = true;
    int64_t labelMs = 0;
    bool grid = true;
};
std::vector<TIMEBANDTICK> TimeBandTicks(int64_t startMs, int64_t durationMs, int pixels, bool minuteDisplay,
                                        bool offsetMode);

class CLayerPaneModel {
public:
    static constexpr int LAYER_COUNT = 96;
    static constexpr int ROW_COUNT = 8;

    CLayerPaneModel();

    // The sound the pane shows: its length in frames and its rate. Every range rule reads them.
    void SetSound(uint32_t frames, uint32_t rate, uint32_t channels = 1);
    uint32_t SoundFrames() const { return m_nSoundFrames; }
    uint32_t Channels() const { return m_nChannels; }
    uint32_t Rate() const { return m_nRate ? m_nRate : 22050; }
    // The sampling step U: every first shown sample, and every width after zooming, is a multiple of it.
    void SetSamplingPeriodMs(int ms) { m_nMsSampling = ms; }
    uint32_t SamplingStep() const;
    uint32_t DefaultWidth() const; // min(sound length, DefaultDuration x rate)

    // Settings read at initial update: default duration, rows, colours, flags and fonts of the layers.
    void ReadProfile();
    // Default names, fonts and tag names of the 96 layers; the row map set to 0.
    void InitLayerNames();

    // Range rules. firstRequested 0 resets the width (whole sound with ctrl). Returns 1 when the start
    // had to be pulled back from the end of the sound.
    int ScrollToSampleModel(int first, bool ctrl = false);
    // The first sample a pane showing `width` samples of a sound of `frames` shows when scrolled to
    // `first` (above 0): pulled back so that the range ends with the sound when it would run past it
    // (pulled is then set), and rounded down to the sampling step.
    static uint32_t ScrolledFirstSample(uint32_t first, uint32_t width, uint32_t frames, uint32_t step,
                                        bool* pulled = nullptr);
    void ResetRangeModel(); // the start of the sound with the default width
    // The time bar: returns true when the first shown sample changed.
    bool HScrollModel(int code, int trackPos);
    // The zoom bar: returns true when the width changed.
    bool ZoomModel(int code, int trackPos);
    // Gain and layer bars.
    bool GainModel(int code, int trackPos);
    bool LayerBarModel(int code, int trackPos);
    // Shows [begin, end] with the AlignPercent margin, centred; false (nothing changed) when both ends
    // lie within 64 samples of the range shown now (shownBegin, shownEnd).
    bool SetDisplayRangeModel(int begin, int end, int shownBegin, int shownEnd);
    // Centres [a, b].
    void CenterOnRangeModel(int a, int b);
    // Shows a list entry running from s0 to s1 seconds with the AlignPercent margin.
    void GoToListEntryModel(double s0, double s1);
    int ZoomLineStep() const;
    int ZoomMinWidth() const;
    int ZoomMaxWidth() const;

    // The scale buttons of the left margin. ScaleFZero and ScaleSemitone exclude each other.
    // Returns true when the scale was switched on (the analysis pane then shows its curves).
    enum ScaleButton : int { SCALE_FZERO, SCALE_SEMITONE, SCALE_INTENSITY, SCALE_SPECTRO };
    bool ToggleScale(int button);
    // Ctrl in the pane: SyncSegments toggles when the active setup page is one that shows it (the
    // Text page or the Annotation page); returns true when it toggled.
    bool ToggleSyncForPage(int activePage);

    // Row map.
    void RemapLayerRowsModel();
    void RemapVisibleRows();
    int FindLayerRow(int layer) const;
    int LayerOfRow(int row) const; // -1 for a row without a layer
    int ShownRows() const { return m_geometry.rows; }

    // Selection: pixel edges <-> samples.
    void UpdateSelectionSamplesModel();
    void UpdateSelectionRectModel();

    // Channels of a stereo sound on the strip. A press at client y in the strip chooses: with Shift
    // both channels, else the channel whose half holds y (0 above the band between them, 1 below);
    // a press on the band or on a mono sound chooses nothing. Returns true when a choice was made;
    // the selection's vertical extent then follows it.
    bool PickChannelAt(int y, bool shift);
    // Vertical extent (client top and bottom rows, inclusive) of the selection for a channel: the
    // upper half of a stereo strip for 0, the lower half for 1, the whole strip for a mono sound or
    // any other value.
    void ChannelExtent(int channel, int& top, int& bottom) const;
    // The extent the selection has now (m_nSelectionChannel).
    void SelectionExtent(int& top, int& bottom) const { ChannelExtent(m_nSelectionChannel, top, bottom); }

    // Strip selection by the mouse. A press at client x chooses what the drag does: within 10
    // pixels of the shown selection's right edge it moves that edge (STRIP_RIGHT), else within 10
    // pixels of its left edge that edge (STRIP_LEFT), else inside it the whole selection
    // (STRIP_MOVE), else a new selection starts at x (STRIP_NEW). The grabbed edge or centre keeps
    // its distance to the pointer through the drag. Returns the mode.
    enum StripMode : int { STRIP_NEW = 0, STRIP_LEFT = 1, STRIP_MOVE = 2, STRIP_RIGHT = 3 };
    int BeginStripSelection(int x);
    // The auto-scroll a move to x asks for: -1 toward earlier time, 1 toward later time, 0 none. A
    // new selection or a dragged edge scrolls within 10 pixels of the strip's ends (edges only
    // without Shift); a moved selection scrolls once its centre is within half its width of an end,
    // without Shift. The view scrolls toward the time shown at that end (on a mirrored axis the left
    // end is the later time), and only toward sound there is.
    int StripAutoScroll(int x, bool shift) const;
    // Places the selection's edges for a move to x by the mode, inside the strip.
    void MoveStripSelection(int x);
    int m_nStripMode = STRIP_NEW;
    int m_nStripGrabOffset = 0; // grabbed edge or centre minus the pointer x at the press

    // Box of the span [start, end] seconds inside a row against the sample range [first, last]:
    // the x offsets from the strip's left edge; false when first equals last.
    bool SegmentToPixels(double start, double end, int64_t first, int64_t last, int& x0, int& x1) const;
    // x offset of a sample in the shown range, may lie outside 0..P.
    int SampleToOffset(int64_t sample) const;

    LAYERPANEGEOMETRY m_geometry;

    // Visible range and selection (samples).
    uint32_t m_nFirstSample = 0; // FirstShownSample
    uint32_t m_nShownWidth = 30 * 22050;
    uint32_t m_nShownBegin = 0;
    uint32_t m_nShownEnd = 0;
    int m_nDefaultDuration = 30; // "Screen"/"DefaultDuration"
    uint32_t m_nSelectionBegin = 0;
    uint32_t m_nSelectionEnd = 0;
    int m_bSelectionActive = 0;
    int m_nSelectLeft = 0; // selection edges in client pixels (SelectionRect's left and right)
    int m_nSelectRight = 0;
    int m_bRightToLeft = 0;
    int m_nWaveGain = 50; // WaveGain, 10..500
    // The channel of a stereo sound that the strip works on (0 first, 1 second), and the flag that
    // both are chosen; the analysis pane's curve sets and playback follow them.
    int m_nSelectedChannel = 0;
    int m_bBothChannels = 0;
    // The channel whose region the selection covers vertically; -1 the whole strip.
    int m_nSelectionChannel = -1;

    // State.
    int m_bSyncSegments = 1;
    int m_bPlaying = 0;
    int m_bRefresh = 1;
    int m_bSaveRefresh = 1;
    int m_bPlayCursor = 1;
    int m_bLock = 1;
    int m_bLockText = 0;
    int m_nAlignPercent = 15;
    int m_nDeltaLock = 5; // ms
    int m_nCurrentLayer = -1;
    int m_nCurrentRow = -1;
    int m_nCurrentSegment = -1;
    int m_nPreviousRow = -1;
    int m_nPreviousSegment = -1;
    int m_nCopySourceLayer = -1;
    int m_nPasteTargetLayer = -1;
    int m_nDialogLayer = 0;
    int m_nLastSegmentLayer = -1;
    int m_nSegmentCounter = 1;
    int m_bAllowOverlap = 0;
    int m_nFirstShownLayer = 0;
    int m_nTimeBandHeight = 20;
    int m_nTimeOffsetSeconds = 0;
    int m_bDrawingInProgress = 0;
    int m_bScaleFZero = 1;
    int m_bScaleSemitone = 0;
    int m_bScaleIntensity = 1;
    int m_bScaleSpectro = 0;
    QString m_szLexicon;
    QString m_szGrammar;
    QString m_szSymbolTable;
    QString m_szMergeText;
    uint32_t m_nLayerTextColor = 0;
    unsigned m_nBlockThreshold = 200;

    // Per-layer properties and the row map.
    std::array<LAYERPROPERTIES, LAYER_COUNT> m_layers;
    std::array<QString, LAYER_COUNT> m_layerNames;      // Title: "Layer %u"
    std::array<QString, LAYER_COUNT> m_layerKeys;       // ID: "Layer%u", the text of split segments
    std::array<QString, LAYER_COUNT> m_layerShortNames; // Short: "L%2u", the row button's caption
    std::array<QString, LAYER_COUNT> m_tagNames;        // TagName: the layer's tag category
    std::array<int, ROW_COUNT> m_rowMap{};

    // Checked access to a layer's properties: indexes outside 0..95 read a default record and
    // writes to them are dropped.
    LAYERPROPERTIES& Layer(int index);
    const LAYERPROPERTIES& Layer(int index) const;
    // A "*" in the layer's Short name makes its rows show the segments' tags.
    bool IsTagLayer(int index) const;

protected:
    void RoundFirstToStep();
    void UpdateShownEnds();

    uint32_t m_nSoundFrames = 0;
    uint32_t m_nRate = 22050;
    uint32_t m_nChannels = 1;
    int m_nMsSampling = 20;

private:
    LAYERPROPERTIES m_outside; // what an index outside the 96 layers reads
};
