#pragma once
// Annotation transfer between two recordings of the same words by dynamic time warping.
//
// AlignByDtw cuts both ranges into frames of a fixed step, measures the mel-band levels of every
// frame once (one windowed FFT per frame), and finds the cheapest monotonic path through the grid
// of Euclidean distances between source and target frames (moves right, down and diagonal, weight
// 1 each). Its result maps every source frame to a target frame. The grid keeps one direction byte
// per cell and two rows of costs; its size is checked against the memory available before anything
// is allocated.
//
// TransferAnnotations then carries the marks, highlights, text items and layer segments of the
// source onto the target along that map. TransferSegmentationByDtw is the same with the ranges, the
// step and the placement in the target given by the caller (text-to-speech alignment: the rendering
// of one unit in the source, the matching stretch of speech in the target):
//
//     DTWSOUND rendering{view, rate, 0, renderedFrames};
//     DTWSOUND speech{speechView, speechRate, unitStart - margin, unitEnd + margin};
//     DTWPLACEMENT place{.stepMs = 20, .layerOrigin = unitStart, .placementOrigin = unitEnd, .clearAll = false};
//     QString error;
//     if (!TransferSegmentationByDtw(rendering, speech, place, renderedAnnotations, speechAnnotations, &error))
//         show(error);
//
// Nothing is resynthesised; the samples of both recordings are only read.
#include <cstdint>
#include <vector>

#include <QString>

#include "alignment/text_item.h"
#include "analysis/frame_engine.h"
#include "annotation/highlight.h"
#include "layers/boundary_marks.h"
#include "layers/table_item.h"

// One recording and the range of it that takes part ([begin, end) in sample frames).
struct DTWSOUND {
    PcmChannelView view;
    uint32_t rate = 0;
    uint32_t begin = 0, end = 0;
};

struct DTWSETTINGS {
    int fftSize = 512;  // points of the band analysis (a power of two)
    int stepMs = 0;     // frame step; 0: (fftSize x 1000 / source rate) / 2 + 1, per recording likewise
    int bandMinHz = 0;  // the distance uses the mel bands whose edges lie within [bandMinHz, bandMaxHz];
    int bandMaxHz = 0;  // 0 and 0: all bands
    // The largest grid accepted, in bytes (0: three quarters of the memory available now).
    uint64_t maxGridBytes = 0;
    // Frame counts of range / step + 1 (the frame that starts within the last step of the range counts),
    // as the alignment of a synthesised segment frames its ranges; off: range / step.
    bool closingFrame = false;
    // Silence opening the target (frames more than 30 dB below its loudest) costs nothing in the
    // first source frame's column: the path waits there for the target's speech instead of laying
    // the rendering's first sounds on the pause.
    bool waitOverOpeningPause = false;
};

struct DTWALIGNMENT {
    DTWSOUND source, target; // the sample data is not owned
    uint32_t sourceStep = 1, targetStep = 1; // samples per frame
    int nS = 0, nT = 0;                      // frames of each range
    std::vector<int32_t> frameMap;           // target frame of each source frame (the first on the path)
    // The last target frame on the path in each source frame's column, -1 where the path marks no cell
    // of the column: frameMap[i]..frameMapLast[i] is the column's run.
    std::vector<int32_t> frameMapLast;
    // The level of every frame in dB (its bands' power summed), for telling the pauses of the target
    // that the source does not make.
    std::vector<double> sourceLevelDb, targetLevelDb;
    // The source frame the path matches with each target frame (0 for the frames on the border).
    std::vector<int32_t> matchedSourceFrame;
    double ratio = 1.0;                      // target range length / source range length
};

// The grid's bytes for nS x nT frames (one direction byte per cell and two rows of costs).
uint64_t DtwGridBytes(int64_t nS, int64_t nT);

// Aligns source.begin..end with target.begin..end. False with a message when a range holds no whole
// frame, the sound cannot be read, or the grid would be larger than allowed ("Not enough memory!",
// refused before allocation).
bool AlignByDtw(const DTWSOUND& source, const DTWSOUND& target, const DTWSETTINGS& settings,
                DTWALIGNMENT& alignment, QString* error = nullptr);

// Where a source sample lands: the start of the target frame that its source frame maps to, plus
// its offset within the source frame (scaled by the length ratio when `scaled`); the samples after
// the last whole frame, up to the range end, count in the last frame. -1 for a sample before the
// source range; -2 for one past its end.
int64_t MapSourceSample(const DTWALIGNMENT& alignment, int64_t sample, bool scaled);

// The annotations of one recording that a transfer reads or writes.
struct DTWANNOTATIONS {
    std::vector<SEGMENTATION>* marks = nullptr;
    std::vector<HIGHLIGHT>* highlights = nullptr;
    std::vector<TEXTITEM>* textItems = nullptr;
    CLayerBank* layers = nullptr;
    int layerCount = kLayerCount; // layers 0..layerCount-1 take part
};

// Carries the source's annotations onto the target. The target's layers lose first either all their
// segments (clearAll) or those lying wholly within the target range. Marks keep their offset within
// their frame; highlights, text items (anchored on the frame before theirs, placement value 10) and
// layer segments have it scaled. An item before the source range, or landing outside the target
// range, is skipped; a kind of annotation stops at its first item past the source range's end.
void TransferAnnotations(const DTWALIGNMENT& alignment, const DTWANNOTATIONS& source, DTWANNOTATIONS& target,
                         bool clearAll);

// Placement of a transfer with explicit ranges.
struct DTWPLACEMENT {
    int stepMs = 20;
    int64_t layerOrigin = 0;     // the earliest start a layer segment may get (the unit's start)
    int64_t placementOrigin = 0; // the latest end a layer segment may get (the unit's end)
    bool clearAll = false;
    int32_t textPlacement = 10;  // placement value given to the text items carried over
    int phoneLayer = 1;          // the layer of the rendering that holds its phones
    // A pause of the target at least this long that the path lays on the start of a unit (the
    // rendering does not pause there) moves the unit's start to where the target speaks again.
    int pauseGapMs = 100;
};

// The target frame at which a unit spanning source frames fs..fe begins: the frame its start maps to,
// unless the target is silent there for at least pauseGapMs (frames more than 30 dB below the
// target's loudest and 20 dB below the source frame the path matches them with): the path then lays
// a pause of the target that the source does not make (silence opening the range, a pause before a
// word) on the unit's first frames, and the unit starts where the target speaks again, no later
// than the frame its end maps to.
int32_t UnitStartAfterPause(const DTWALIGNMENT& alignment, int fs, int fe, int stepMs, int pauseGapMs);

// The transfer with explicit ranges: source.begin..end (the rendering) aligned with
// target.begin..end (the speech widened by a margin) in frames of placement.stepMs; every band takes
// part. Marks, highlights (end offset scaled) and text items (anchored on the frame before theirs,
// placement value textPlacement) land where the alignment puts them, inside the target range. Layer
// segments land on whole target frames, kept within [layerOrigin, placementOrigin]; a unit that the
// path lays on a pause of the target starts where the target speaks again (UnitStartAfterPause), and
// the path waits over silence opening the target (waitOverOpeningPause). A pause ("_")
// opening the phone layer is dropped when target.end differs from placementOrigin, and every segment
// after it, on that layer and the layers after it, moves earlier by the pause's placed length. False
// with a message as AlignByDtw.
bool TransferSegmentationByDtw(const DTWSOUND& source, const DTWSOUND& target, const DTWPLACEMENT& placement,
                               const DTWANNOTATIONS& sourceAnnotations, DTWANNOTATIONS& targetAnnotations,
                               QString* error = nullptr);
