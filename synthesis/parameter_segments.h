#pragma once
// The parameter segments of a resynthesis as the user edits them over the Fo display: drawing them
// point by point, dragging their ends, boundaries and levels, splitting, merging and deleting
// linked groups, and the texts of their list rows. Pure operations on a segment array, so the
// editing rules are tested without a pane; the Synthesis page feeds them the pointer's values.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "annotation/segment_item.h"
#include "synthesis/synthesis_segments.h"

// The depth of every segment made or reshaped by hand or by the automatic generation.
constexpr int kParameterSegmentDepth = 60;

// What the pointer reads on each scale of the analysis pane.
struct PointerValues {
    uint32_t sample = 0; // sample under the pointer
    int fzero = 0;       // Fo scale, Hz
    int intensity = 0;   // intensity scale, dB
    int duration = 0;    // relative duration scale, percent
    int scaleMs = 0;     // absolute time and pause, in the Fo scale's units read as ms
    int frequency = 0;   // spectrogram frequency, Hz
};

// The settings new segments take, per type.
struct SegmentTypeStyle {
    std::array<COLORREF, kSynthesisSegmentTypes> colours{};
    std::array<int, kSynthesisSegmentTypes> widths{12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    std::array<int, 4> formantIntensity{40, 40, 40, 40}; // dB, per formant type
    // The colour slot of a type: the two time types share the relative-time slot.
    COLORREF Colour(int type) const;
    int Width(int type) const;
};

// The ten default type colours.
std::array<COLORREF, kSynthesisSegmentTypes> DefaultSegmentColours();
// A type colour paled: each component c becomes c + (255 - c) x 25 / 30.
COLORREF PaleColour(COLORREF colour);

bool IsFormantType(int type);
// The value a segment of `type` takes from the pointer.
int PointerValueForType(int type, const PointerValues& pointer);
// A value as the readouts and list rows show it for its type ("%u Hz", value - 200 for a
// relative Fo, "%i dB", "%i %%", "%i ms").
QString SegmentValueText(int type, int value);

// The nine texts of a segment's list row: Type, Start, End, V1, V2, Intensity, Delta, Back, Text.
std::array<QString, 9> SegmentRowTexts(const SEGMENTITEM& item, uint32_t sampleRate);

// Glissando of an Fo movement f1 -> f2 over samples [c, b] played at the durations the time
// segments ask for.
struct SynthesizedGlissando {
    int glissando = 0; // semitones per second
    int threshold = 0; // K / (T x T x 100)
    int durationMs = 0;
};
SynthesizedGlissando ComputeSynthesizedGlissando(const std::vector<SEGMENTITEM>& segments, int64_t c, int64_t b,
                                                 int f1, int f2, uint32_t sampleRate, int glissandoConstant);

// The editing operations on one segment array. Indices the pane may pass as -1 are checked; any
// other index outside the array throws std::invalid_argument.
class CParameterSegmentEditor {
public:
    explicit CParameterSegmentEditor(std::vector<SEGMENTITEM>& segments) : m_segments(segments) {}

    // A new group-start segment of `type` at the pointer, every attribute from the type's style;
    // returns its index.
    int StartSegmentAtCursor(int type, const SegmentTypeStyle& style, const PointerValues& pointer);
    // The open (last) segment follows the pointer; returns its value's readout text.
    QString TrackMouseSegment(const PointerValues& pointer);
    // The open segment ends where it is and a linked continuation starts at the pointer (never
    // before the previous end). False for a pause segment or without segments.
    bool ContinueSegmentAtCursor(const PointerValues& pointer);
    // The last segment is deselected.
    void CommitLastSegment();
    // The last segment is removed.
    void DeleteLastSegment();

    // Selects the segments a drag will move: every time segment inside [rangeBegin, rangeEnd]
    // when `tab` is held over a time segment, else the two found.
    void BeginSegmentDrag(int first, int second, bool tab, uint32_t rangeBegin, uint32_t rangeEnd);
    // A time-segment drag: the segment (or with the multiple selection every time segment
    // strictly inside the range) stays level at `valueMs`.
    void TrackMouseValues(int first, int valueMs, const SegmentTypeStyle& style, uint32_t rangeBegin,
                          uint32_t rangeEnd);
    // A drag of a group start (-1, b), an end (a, -1) or a boundary (a, b); returns the readout.
    QString ShowResultingValues(int a, int b, const PointerValues& pointer, const SegmentTypeStyle& style);
    // Every segment deselected.
    void FinishSegmentDrag();

    // Segment i is cut at the pointer; the halves share the boundary value. Returns the index of
    // the second half, -1 when the pointer is not strictly inside the segment.
    int SplitSegmentAtCursor(int i, const PointerValues& pointer);
    // Segment a takes b's end and b goes; false unless both exist and differ.
    bool MergeSegments(int a, int b);
    // Removes the linked group around segment i; false for -1 or an index past the end.
    bool DeleteSegmentGroup(int i);
    // Removes every segment of `type`; returns how many went.
    int RemoveType(int type);

    int m_nLastEnd = 0;       // end of the last segment made with the keyboard
    bool m_bMultiSelect = false; // a Tab selection of the time segments on screen is dragged

private:
    SEGMENTITEM& At(int index);
    std::vector<SEGMENTITEM>& m_segments;
};
