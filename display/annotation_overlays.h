#pragma once
// Where the annotation objects drawn over the analysis pane's curves land: the background bands of
// the highlights, the segment items (synthesis parameter segments and prosodic contours), the text
// items and the band-pass limit lines. Pure functions of the pane's geometry and settings, so the
// placements are tested without pixels; the drawing units in display/ui paint them.
#include <cstdint>
#include <vector>

#include "alignment/text_item.h"
#include "annotation/highlight.h"
#include "annotation/segment_item.h"
#include "display/pane_geometry.h"

// Columns [x1, x2] (curve-image columns, 0 .. CurveWidth) of a highlight's background band over the
// shown range [first, last]; false when the highlight has no background or lies outside the range.
// A highlight running from before the range to after it covers every column.
bool HighlightBandColumns(const HIGHLIGHT& highlight, uint32_t first, uint32_t last, int curveWidth, int& x1,
                          int& x2);

// Column of a sample over [first, last] without the margin (signed, so samples outside the range
// give columns outside 0 .. CurveWidth), mirrored when the display runs right to left.
int ItemColumn(const PaneGeometry& g, uint32_t first, uint32_t last, int64_t sample);

// A segment item's end points: curve-image columns and client rows.
struct SegmentItemPlace {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Row of a segment value by the item's type: Fo types on the Fo scale beside the curve, intensity
// on the intensity band (80 dB full size), time on the waveform band, absolute time and pauses in
// the Fo scale's units, formants on the spectrogram band; 0 for unknown types.
int SegmentValueRow(const ValueAxes& axes, const CAnalysisPaneSettings& s, int type, int value);
SegmentItemPlace PlaceSegmentItem(const PaneGeometry& g, const ValueAxes& axes, uint32_t first, uint32_t last,
                                  const SEGMENTITEM& item);
// Whether item i of a list is drawn over [first, last]: it overlaps the range; prosodic contours
// are hidden while annotation is hidden; an inner item that joins both neighbours smoothly and is
// not an absolute time segment is left out unless the Synthesis page is the active page.
bool SegmentItemShown(const std::vector<SEGMENTITEM>& items, size_t i, uint32_t first, uint32_t last,
                      bool hideAnnotation, bool synthesisActive);
// The item's colour darkened by its depth (0 black .. 60 the colour itself).
COLORREF SegmentItemPenColour(const SEGMENTITEM& item);

// A drawn segment item: its index in its list and its client end points.
struct PlacedSegmentItem {
    size_t index = 0;
    SegmentItemPlace place; // client pixels
    int list = 0;           // which of the pane's item lists holds it
};

// What lies under the pointer among the drawn segment items.
enum SegmentHitKind : int {
    SEGMENT_HIT_NONE = 0,
    SEGMENT_HIT_GROUP_START = 1, // the start handle of an item that starts a group
    SEGMENT_HIT_END = 2,         // the end handle of an item
    SEGMENT_HIT_JUNCTION = 4,    // the shared boundary of two linked items
    SEGMENT_HIT_BODY = 5,        // the line of an item
    SEGMENT_HIT_DURATION = 6,    // an absolute time segment
    SEGMENT_HIT_MARK = 7,        // a segmentation mark
};
struct SegmentHit {
    int kind = SEGMENT_HIT_NONE;
    int first = -1;  // the item (or mark) hit
    int second = -1; // the item after a shared boundary
    bool operator==(const SegmentHit&) const = default;
};
// The hit of a client point on the items as drawn (`placed`, in list order): a segmentation mark
// (`markIndex`, -1 when none is within reach) wins; then per item whose box widened by 10 pixels
// holds the point: an absolute time segment as a whole; the start point within 9 pixels (a group
// start, or the junction with the item whose end was found just before); the end point within 9
// pixels (kept while a following item's start may make it a junction); the line of a vertical
// item (its end, or its junction with the next item of the group); within 10 pixels of the line of
// a sloped item that is not a pause.
SegmentHit HitTestSegmentItem(int x, int y, const std::vector<SEGMENTITEM>& items,
                              const std::vector<PlacedSegmentItem>& placed, int markIndex);
// The mark whose line lies within 10 pixels of client x (columns not mirrored), -1 when none.
int HitTestSegmentationMark(const PaneGeometry& g, int x, const std::vector<int32_t>& markSamples);

// A text item's anchor: the column of its sample and its row offset (screen items: percent of the
// curve height; items on the Fo curve: below the Fo position by their offset on the Fo scale).
struct TextItemAnchor {
    int x = 0;
    int y = 0;
};
TextItemAnchor PlaceTextItem(const PaneGeometry& g, const CAnalysisPaneSettings& s, uint32_t first,
                             uint32_t last, const TEXTITEM& item);
// Whether a text item is drawn: not erased, on the shown channel, first <= sample < last.
bool TextItemShown(const TEXTITEM& item, uint32_t first, uint32_t last, int shownChannel, int channels);
// Scale of a text item's font for the pane's client height: client / reference height x 1.5, again
// x 1.5 when below 1; 1 without a reference height.
double TextItemFontScale(int clientHeight, int referenceHeight);

// Row of a frequency on the spectrogram band (height Size % of the curve height), measured from the
// top of the client area; the band-pass limit lines and formant items use it.
int BandFrequencyRow(const PaneGeometry& g, const CAnalysisPaneSettings& s, uint32_t sampleRate, int hz);

// The highlight that gives a column its curve pens: the last in list order whose span contains the
// sample and, for a stereo sound, whose side is the curve set's channel. Null when none.
const HIGHLIGHT* HighlightAt(const std::vector<HIGHLIGHT>* highlights, uint32_t sample, int set, bool stereo);
// Whether a highlight draws a set's Fo dotted: its dotted flag, for both sets on side 0 and for the
// second set only on side 1.
bool HighlightDotsSet(const HIGHLIGHT& highlight, int set);
