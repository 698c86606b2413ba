#include "app/audio_buffer_profile.h"

#include <algorithm>
#include <cmath>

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
    p.FZeroMax = Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("FZeroMax"), 500);
    p.NbPass = Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("NbPass"), 1);
    p.BandPassMinFreq = Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("BandPassMinFreq"), 300);
    p.BandPassMaxFreq = Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("BandPassMaxFreq"), 8000);
    p.LogBandPassNbPoint =
        Profile::GetInt(QStringLiteral("Synthesis"), QStringLiteral("LogBandPassNbPoint"), 8);
    // A damaged profile must not make the power overflow.
    const int exponent = std::clamp(p.LogBandPassNbPoint, 0, 30);
    p.BandPassNbPoint = static_cast<int>(std::pow(2.0, exponent));
    return p;
}
