#pragma once
// An analysis engine whose Fo is a known function of the sample and whose smoothing ring delays by a
// fixed number of values, so that a column pass's bookkeeping can be checked exactly. Every
// figure it reports is a member a test may change; Fo and the record are virtual.
#include <cstdint>
#include <vector>

#include "display/screen_columns.h"

class ScriptedAnalysis : public IColumnAnalysis {
public:
    bool HasSound() const override { return frames > 0; }
    uint32_t SampleFrames() const override { return frames; }
    uint32_t SampleRate() const override { return rate; }
    int FftSize() const override { return fftSize; }
    int FZeroMax() const override { return fzeroMax; }
    bool BeginPass() override { return ++passes, prepared; }
    void EndPass() override { ++ends; }
    // The record of a sample: autocorrelation (3) from sample 50000 on, else the spectral comb (0).
    TRACKINGSELECTION SettingsAt(uint32_t sample) override
    {
        TRACKINGSELECTION r;
        r.FZeroTracking = sample >= 50000 ? 3 : 0;
        return r;
    }
    int ComputeFZeroAtPosition(int position, int& frameIntensity, int& zc, const TRACKINGSELECTION& r,
                               int& method) override
    {
        ++calls;
        positions.push_back(position);
        frameIntensity = intensity;
        zc = zeroCrossings;
        method = reportedMethod >= 0 ? reportedMethod : r.FZeroTracking;
        return Fo(position, r);
    }
    // The scripted Fo at a sample for a record.
    virtual int Fo(int position, const TRACKINGSELECTION&) { return 100 + position / 1000; }
    int PushSmoothingValue(int fo) override
    {
        ring.push_back(fo);
        if (int(ring.size()) <= delay)
            return 0;
        const int v = ring.front();
        ring.erase(ring.begin());
        return v;
    }
    int SmoothingDelay() const override { return delay; }

    uint32_t frames = 100000;
    uint32_t rate = 22050;
    int fftSize = 1024;
    int fzeroMax = 500;
    int intensity = 60; // dB of every frame
    int zeroCrossings = 7;
    int reportedMethod = -1; // the method reported as used; -1: the record's
    int delay = 3;
    bool prepared = true;
    int calls = 0, passes = 0, ends = 0;
    std::vector<int> positions;
    std::vector<int> ring;
};
