#pragma once
// What the imports, the layer pane's presses and the batches ask of other pages beside their main
// links: the Align page's mode, its concordance list and its text selection; the Text page's layer;
// the Annotation page's range; the Synthesis page's time segments; the media page's reload. Each is
// offered by the subsystem that owns the page, for the program's lifetime.
#include <QString>
#include <cstdint>

class CWaveView;

class IAlignModeLink {
public:
    virtual ~IAlignModeLink() = default;
    // The page's mode: 0 transcribe (labels typed on the fly), 1 align, as its mode radios set it.
    virtual void SetAlignMode(int mode) = 0;
    // The page's current mode (0 transcribe, 1 align).
    virtual int AlignMode() const = 0;
    // Empties the result list of the concordance window (the occurrences of another text).
    virtual void ClearConcordanceResults() = 0;
    // Selects the text of segment `segment` of text group `group` in the text window, scrolls to it
    // and gives the window the focus (nothing when the window is not shown).
    virtual void SelectSegmentText(int group, int segment) = 0;
    // Shows the text of segment `segment` of group `group` in the text window: selected, scrolled
    // near the top, with the group chosen in the page's layer list (nothing without a window).
    virtual void ShowSegmentInText(int group, int segment) = 0;
    // When the text window is open, its search results are emptied and its search field shows
    // `text`: true then, false when no window is open.
    virtual bool ShowTextInSearchField(const QString& text) = 0;
};

class ITextLayerLink {
public:
    virtual ~ITextLayerLink() = default;
    // A row of the layer pane was pressed: the Text page's layer list and its layer transfer take that
    // row's layer, whichever page is in front.
    virtual void SelectPaneLayer(CWaveView& view, int row, int layer) = 0;
    // A segment boundary of the layer pane was dragged: the Text page's automatic narrowing to the
    // speech ends, whichever page is in front (the drag brings the Tables page forward).
    virtual void PaneBoundaryMoved(CWaveView& view, int row, int segment) = 0;
};

class IAnnotationRangeLink {
public:
    virtual ~IAnnotationRangeLink() = default;
    // A segment pressed in the layer pane: the Annotation page's range becomes its samples.
    virtual void SetSegmentRange(uint32_t begin, uint32_t end) = 0;
    virtual uint32_t RangeBegin() const = 0;
    virtual uint32_t RangeEnd() const = 0;
};

class ISyntheSegmentPressLink {
public:
    virtual ~ISyntheSegmentPressLink() = default;
    // A segment of the layer pane was pressed: with the Synthesis page in front, the time segments
    // made for the former segment go, its list and the pane show it and its editing mode starts again.
    virtual void OnLayerSegmentPressed() = 0;
    // The button was released on a row of the layer pane with a current segment: with the Synthesis
    // page in front, the document's segmentation marks are emptied and no longer shown, and the page
    // starts the creation of a parameter segment.
    virtual void OnLayerSegmentReleased() = 0;
};

class IMediaReloadLink {
public:
    virtual ~IMediaReloadLink() = default;
    // Loads the current sound file again in the media page's output format; false (the sound kept)
    // when it cannot be read.
    virtual bool ReloadCurrentSoundFile() = 0;
};
