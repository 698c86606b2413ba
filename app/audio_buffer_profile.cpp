#include "app/audio_buffer_profile.h"

#include <algorithm>
#include <cmath>

#include "app/profile_ranges.h"
#include "platform/profile.h"

AUDIOBUFFERPROFILE ReadAudioBufferProfile()
{
    using qv::Profile;
    AUDIOBUFFERPROFILE p;
    p.WindowType = Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("WindowType"), 2);
    // The wavelet window and the lowest Fo are read but start at their fixed values, as they always have.
    (void)Profile::GetInt(QStringLiteral("Spectro"), QStringLiteral("WindowWaveletType"), 2);
    p.WindowWaveletType = 2;
    p.ProcessWindowType = 2;
    (void)Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("FZeroMin"), 0);
    p.FZeroMin = 70;
    // Each value comes into the range of the control that sets it: a damaged profile must not size the
    // band FFT (2^24 points per screen column took seconds and half a gigabyte) or the Fo search.
    p.FZeroMax = kFZeroMaxRange.Bound(Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("FZeroMax"), 500));
    p.NbPass = kNbPassRange.Bound(Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("NbPass"), 1));
    p.BandPassMinFreq = kBandPassMinFreqRange.Bound(
        Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("BandPassMinFreq"), 300));
    p.BandPassMaxFreq = kBandPassMaxFreqRange.Bound(
        Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("BandPassMaxFreq"), 8000));
    p.LogBandPassNbPoint = kLogBandPassNbPointRange.Bound(
        Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("LogBandPassNbPoint"), 8));
    p.BandPassNbPoint = static_cast<int>(std::pow(2.0, p.LogBandPassNbPoint));
    return p;
}
