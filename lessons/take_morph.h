#pragma once
// Morphing of a student's take toward the teacher's model item.
//
// The take is aligned with the model by dynamic time warping (the same mel-band alignment that
// carries annotations between two recordings). Regular marks every `markStep` samples of the model
// become the anchors of the morphing: each one lands in the take where the alignment puts it. Between
// two anchors the take receives
//   - a relative time segment (type 3) that stretches or shrinks that stretch of the take to the
//     model's length between the same anchors (the model's durations), and
//   - an Fo segment (type 0) from the model's Fo at the first anchor to its Fo at the second, where the
//     model is voiced at both (the model's melody; elsewhere the take keeps its own Fo).
// Played through the resynthesis with these segments, the take is heard in the student's voice with
// the model's rhythm and melody:
//
//     TAKEMORPH morph;
//     if (BuildTakeMorph(model, take, modelFo, step, true, true, morph, &error))
//         play(take, morph.segments);
//
// Nothing is resynthesised here and neither sound is changed.
#include <QString>
#include <cstdint>
#include <vector>

#include "annotation/segment_item.h"
#include "layers/boundary_marks.h"
#include "synthesis/dtw_transfer.h"

class CAudioBuffer;

// An Fo track: one value in Hz (0 unvoiced) every `hop` samples from sample `origin`.
struct FOTRACK {
    uint32_t origin = 0;
    uint32_t hop = 1;
    std::vector<int32_t> fo;
    // The value of the frame holding the sample (0 outside the track).
    int32_t At(int64_t sample) const;
};

// The Fo method a take is analysed with: 0 (Spectral Comb) when comb is set, else 3
// (Autocorrelation).
inline int TakeFoMethod(bool comb)
{
    return comb ? 0 : 3;
}

// The Fo of frames [begin, end) of a sound by the method (0 comb, 3 autocorrelation; any other
// method reads as the comb) with the sound's own settings of that method. Empty without sound.
FOTRACK ComputeFoTrack(CAudioBuffer& audio, int method, uint32_t begin, uint32_t end);

struct TAKEMORPH {
    std::vector<SEGMENTITEM> segments;    // Fo and relative time segments over the take
    std::vector<SEGMENTATION> modelMarks; // the anchors on the model
    std::vector<SEGMENTATION> takeMarks;  // where they land in the take
};

// The largest and smallest stretch a time segment asks for, in percent of the take's duration.
inline constexpr int kMorphMaxDurationPercent = 400;
inline constexpr int kMorphMinDurationPercent = 25;

// The anchor step of the morphing in samples: the statistics page's sampling step in ms, taken as
// ms x rate x 5 / 4000 frames (at least one frame).
uint32_t MorphMarkStep(int msSampling, uint32_t rate);

// Aligns the take with the model and builds the morphing (see above). morphFo / morphTime choose the
// Fo and the time segments. False with the alignment's message when the two cannot be aligned (a
// range holding no whole frame, a grid too large for memory).
bool BuildTakeMorph(const DTWSOUND& model, const DTWSOUND& take, const FOTRACK& modelFo, uint32_t markStep,
                    bool morphFo, bool morphTime, TAKEMORPH& out, QString* error = nullptr);

// The same from a finished alignment (model = source, take = target).
void BuildTakeMorphFromAlignment(const DTWALIGNMENT& alignment, const FOTRACK& modelFo, uint32_t markStep,
                                 bool morphFo, bool morphTime, TAKEMORPH& out);
