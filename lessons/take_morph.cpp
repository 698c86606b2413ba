/*
 * Builds the marks and segments that pull a take toward the model's timing and melody. Model
 * anchors are mapped through the alignment into the take and kept in non-decreasing order. Each
 * stretch between them becomes a duration change and, where the model is voiced at both ends, an
 * Fo ramp. The Fo track is only looked up during the build, so its sample numbers must be those of
 * the alignment's source range.
 */
#include "lessons/take_morph.h"

#include <algorithm>

#include "app/audio_buffer.h"
#include "synthesis/parameter_segments.h"

int32_t FOTRACK::At(int64_t sample) const
{
    // Division truncates toward zero, so without the origin test a sample just before the track
    // would read frame 0. With origin 1000 and hop 80, sample 1170 gives 170 / 80, frame 2.
    if (hop == 0 || sample < int64_t(origin))
        return 0;
    const int64_t k = (sample - int64_t(origin)) / hop;
    return k < int64_t(fo.size()) ? std::max(fo[size_t(k)], 0) : 0;
}

FOTRACK ComputeFoTrack(CAudioBuffer& audio, int method, uint32_t begin, uint32_t end)
{
    FOTRACK track;
    if (!audio.HasSound())
        return track;
    end = std::min(end, audio.ReadableFrames());
    if (end <= begin)
        return track;
    // One frame every hop, each through the Fo dispatch that the analysis pane uses, with the
    // settings of the range that covers it and the chosen method.
    const uint32_t hop = std::max<uint32_t>(audio.m_nHop, 1);
    track.hop = hop;
    track.origin = begin;
    if (audio.m_nPeakLevel == 0)
        audio.ComputePeakLevel(0, audio.ReadableFrames());
    for (uint32_t p = begin; p < end; p += hop) {
        TRACKINGSELECTION record = audio.TrackingSelectionAt(p);
        // Set on a local copy, so the sound's own selection keeps its method.
        record.FZeroTracking = method == 3 ? 3 : 0;
        int intensity = 0, zeroCrossings = 0, used = 0;
        track.fo.push_back(
            std::max(0, audio.ComputeFZeroAtPosition(int(p), intensity, zeroCrossings, record, used)));
    }
    return track;
}

uint32_t MorphMarkStep(int msSampling, uint32_t rate)
{
    // 10 ms at 16000 Hz gives 10 x 16000 x 5 / 4000 = 200 samples.
    const uint64_t step = uint64_t(std::max(msSampling, 0)) * rate * 5 / 4000;
    return uint32_t(std::clamp<uint64_t>(step, 1, UINT32_MAX));
}

namespace {

SEGMENTATION FreeMark(int64_t position)
{
    SEGMENTATION m;
    m.position = int32_t(position);
    m.start = 0;
    m.end = 0;
    m.layer = -1;
    m.value1 = -1;
    m.value2 = 0;
    return m;
}

SEGMENTITEM MorphSegment(int type, int64_t start, int64_t end, int32_t v1, int32_t v2, bool groupStart)
{
    SEGMENTITEM s;
    s.Type = type;
    s.Start = groupStart ? 1 : 0;
    s.Color = DefaultSegmentColours()[size_t(type)];
    s.Width = 12;
    s.Deep = kParameterSegmentDepth;
    s.StartSampleIndex = int32_t(start);
    s.EndSampleIndex = int32_t(end);
    s.StartValue = v1;
    s.EndValue = v2;
    return s;
}

} // namespace

void BuildTakeMorphFromAlignment(const DTWALIGNMENT& alignment, const FOTRACK& modelFo, uint32_t markStep,
                                 bool morphFo, bool morphTime, TAKEMORPH& out)
{
    out = TAKEMORPH{};
    const DTWSOUND& model = alignment.source;
    const DTWSOUND& take = alignment.target;
    if (model.end <= model.begin || take.end <= take.begin || alignment.nS <= 0)
        return;
    markStep = std::max<uint32_t>(markStep, 1);

    // The anchors: regular marks on the model and where the alignment puts them in the take, never
    // going back; the ends of both ranges always meet.
    std::vector<int64_t> p, q;
    for (int64_t m = model.begin; m < int64_t(model.end); m += markStep) {
        int64_t t = MapSourceSample(alignment, m, false);
        // A mark without a place in the take is dropped before either push, so p and q stay paired
        // by index.
        if (t < 0)
            continue;
        t = std::clamp<int64_t>(t, take.begin, take.end);
        if (!q.empty())
            t = std::max(t, q.back());
        p.push_back(m);
        q.push_back(t);
    }
    p.push_back(model.end);
    q.push_back(take.end);
    for (size_t k = 0; k < p.size(); ++k) {
        out.modelMarks.push_back(FreeMark(p[k]));
        out.takeMarks.push_back(FreeMark(q[k]));
    }

    // One pair of segments per stretch between anchors that advance in the take; anchors that land
    // on the same take sample give their model time to the next stretch that has some take.
    bool fzeroOpen = false;
    size_t from = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        // Leaving from where it is also keeps takeLength above zero for the division below. Model
        // anchors 0, 100, 200 landing at 0, 0, 150 give one stretch of 200 model samples over 150
        // of the take.
        if (q[k] <= q[from])
            continue;
        const int64_t takeLength = q[k] - q[from];
        const int64_t modelLength = p[k] - p[from];
        if (morphTime) {
            // 300 model samples over 200 of the take are 150 percent, stored as +50; 1000 over 100
            // is held at 400 percent, stored as +300.
            const int percent = int(std::clamp<int64_t>(modelLength * 100 / takeLength,
                                                        kMorphMinDurationPercent, kMorphMaxDurationPercent));
            out.segments.push_back(
                MorphSegment(SEGMENT_TIME, q[from], q[k], percent - 100, percent - 100, k == 1));
        }
        if (morphFo) {
            const int32_t f1 = modelFo.At(p[from]);
            // The range end is exclusive: 800 samples at hop 80 fill frames 0 to 9, so reading at
            // 800 would return 0 and lose the last ramp as unvoiced.
            const int32_t f2 = modelFo.At(std::min<int64_t>(p[k], int64_t(model.end) - 1));
            if (f1 > 0 && f2 > 0) {
                out.segments.push_back(MorphSegment(SEGMENT_FZERO, q[from], q[k], f1, f2, !fzeroOpen));
                fzeroOpen = true;
            } else {
                // The next voiced stretch then starts a new group instead of continuing across the
                // gap.
                fzeroOpen = false;
            }
        }
        from = k;
    }
}

bool BuildTakeMorph(const DTWSOUND& model, const DTWSOUND& take, const FOTRACK& modelFo, uint32_t markStep,
                    bool morphFo, bool morphTime, TAKEMORPH& out, QString* error)
{
    out = TAKEMORPH{};
    DTWSETTINGS settings;
    DTWALIGNMENT alignment;
    // The model must be the source, because the builder maps source samples to positions in the
    // take.
    if (!AlignByDtw(model, take, settings, alignment, error))
        return false;
    BuildTakeMorphFromAlignment(alignment, modelFo, markStep, morphFo, morphTime, out);
    return true;
}
