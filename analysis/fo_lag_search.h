#pragma once
// Helpers shared by the time-domain and cepstral Fo methods: the voicing test of a measured frame,
// the lag range of the Fo bounds and the parabolic refinement of a peak (or valley) lag.
#include <cmath>

#include "analysis/fo_settings.h"
#include "analysis/frame_engine.h"

// True when the measured frame passes the voicing tests: zero crossings at most VoisSeuil and
// intensity at least IntensSeuil (signed, so a silent frame's negative intensity is unvoiced).
inline bool FoFrameVoiced(const CFoSettings& s, int intensity, int zeroCrossings)
{
    return zeroCrossings <= s.VoisSeuil && intensity >= s.IntensSeuil;
}

// Lags searched for the Fo bounds at a rate: [rate / FZeroMax, rate / FZeroMin) in whole samples;
// both 0 when a bound is not positive.
struct FoLagRange {
    int shortest = 0;
    int longest = 0; // exclusive
};
inline FoLagRange FoLagRangeOf(const CFoSettings& s, int rate)
{
    if (s.FZeroMin <= 0 || s.FZeroMax <= 0 || rate <= 0)
        return {};
    return {rate / s.FZeroMax, rate / s.FZeroMin};
}

// The Fo of the peak at lag k refined by its neighbours: depthBelow and depthAbove are the drops
// from the extreme value to the values at k - 1 and k + 1. trunc(rate/k + 0.25 (rate/(k-1) -
// rate/(k+1)) (above - below)/(below + above)); rate / k (integer) when both depths are 0 or not
// finite.
inline int RefineLagFo(int rate, int k, double depthBelow, double depthAbove)
{
    if (k <= 1)
        return k == 1 ? rate : 0;
    const double sum = depthBelow + depthAbove;
    if (sum == 0.0 || !std::isfinite(sum))
        return rate / k;
    const double r = rate;
    const double fo = r / k + 0.25 * (r / (k - 1) - r / (k + 1)) * (depthAbove - depthBelow) / sum;
    return static_cast<int>(fo);
}

// The AMDF between the `count` samples starting lag/2 before p and those starting lag - lag/2
// after it, centre clipped at clipping % of the peak of the `count` samples from p (16-bit
// sounds); 0 when either stretch leaves the sound.
double AmdfAtLag(const PcmChannelView& v, int p, int lag, int clipping, int count);
// The lag in [rate / FZeroMax, rate / FZeroMin) with the smallest non-zero AMDF below 10000,
// searched in steps of `step`; 0 when none qualified.
int AmdfLagSearch(const PcmChannelView& v, int rate, int p, const CFoSettings& s, int step);

// Quefrencies searched by the cepstrum of a frameSize-point frame: 10 to frameSize / 4 - 2, starting
// no lower than the period of FZeroMax (quefrency q is a period of 2 q samples).
struct CepstrumSearch {
    int first = 0;
    int last = 0; // inclusive
};
CepstrumSearch CepstrumSearchRange(int rate, int frameSize, const CFoSettings& settings);
