/*
 * Runs prominence detection on an audio buffer and reports how it ended. DetectSoundProminences
 * scores the gaps between segmentation marks when there are some and markMode is off; otherwise it
 * samples the sound and searches it for nuclei. DetectSyllableNuclei builds on it and keeps only
 * the nucleus positions in a range.
 */
#include "annotation/prominence_sound.h"

#include <algorithm>

#include "app/audio_buffer.h"
#include "display/screen_columns.h"

ProminenceRun DetectSoundProminences(CAudioBuffer& audio, const PROMINENCEWEIGHTS& weights, const PhoneLayer& phones,
                                     bool markMode, ProminenceResult& result,
                                     const std::function<bool(int percent)>& progress)
{
    // Cleared first, so that each early return hands back an empty result.
    result = {};
    if (weights.AllZero())
        return ProminenceRun::NothingToDo;
    if (audio.m_nChannels == 2)
        return ProminenceRun::Stereo;
    CAudioBufferColumnAnalysis analysis(audio);
    const uint32_t rate = analysis.SampleRate();
    if (!markMode && !audio.SegmentationMarks.empty()) {
        std::vector<uint32_t> marks;
        for (const SEGMENTATION& m : audio.SegmentationMarks)
            marks.push_back(uint32_t(m.position));
        // ScoreMarkedSyllables takes neighbouring marks as start and end, so they must ascend.
        std::sort(marks.begin(), marks.end());
        if (!analysis.BeginPass())
            return ProminenceRun::NoAnalysis;
        // The callback computes Fo on demand, so the call has to stay between BeginPass and
        // EndPass.
        result = ScoreMarkedSyllables(marks, rate, weights, [&](uint32_t sample, int& fo, int& intensity) {
            int zc = 0, method = 0;
            fo = analysis.ComputeFZeroAtPosition(int(sample), intensity, zc, analysis.SettingsAt(sample), method);
        });
        analysis.EndPass();
        return ProminenceRun::Done;
    }
    const int frameSize = int(audio.m_nFrameSize);
    const int step = frameSize / 2;
    std::vector<SHIFTVALUE> steps;
    if (!analysis.HasSound() || step <= 0)
        return ProminenceRun::NoAnalysis;
    if (!SampleProminenceSteps(analysis, step, frameSize, steps, progress))
        return steps.empty() && progress ? ProminenceRun::Cancelled : ProminenceRun::NoAnalysis;
    result = DetectProminentSyllables(steps, step, rate, weights, phones);
    return ProminenceRun::Done;
}

std::vector<uint32_t> DetectSyllableNuclei(CAudioBuffer& audio, uint32_t begin, uint32_t end,
                                           const std::function<bool(int percent)>& progress)
{
    PROMINENCEWEIGHTS w;
    // The weights do not affect which nuclei are found; they only must not all be zero, or the run
    // would end as NothingToDo.
    w.Duration = w.DiffDur = w.Intensity = w.FZero = w.DiffFZero = 1;
    ProminenceResult r;
    if (DetectSoundProminences(audio, w, {}, true, r, progress) != ProminenceRun::Done)
        return {};
    std::vector<uint32_t> nuclei = ProminenceNuclei(r);
    // The whole sound is analysed and cut to the range afterwards, so the mean intensity that
    // decides on nuclei does not depend on begin and end.
    std::erase_if(nuclei, [&](uint32_t p) { return p < begin || p > end; });
    return nuclei;
}
