// Profile values that size buffers, loops and images come into the ranges of the controls that set
// them where they are read: a damaged or hand-edited profile cannot make a reader allocate gigabytes
// (2^24 band FFT points per screen column), overflow (an AlignPercent of INT_MAX) or wrap (a
// DefaultDuration times 22050 past 32 bits).
#include <gtest/gtest.h>

#include <QString>
#include <climits>
#include <functional>

#include "app/audio_buffer.h"
#include "display/analysis_pane_settings.h"
#include "layers/layer_pane_model.h"
#include "platform/profile.h"

namespace {

// The analysis pane's settings read from the program's profile.
class ProgramProfile final : public IProfileReader {
public:
    int GetInt(const char* section, const char* key, int defaultValue) override
    {
        // Forwards to the same store that the test writes to, so the pane's reader sees the value
        // stored for the current case.
        return qv::Profile::GetInt(QString::fromLatin1(section), QString::fromLatin1(key), defaultValue);
    }
};

// The defaults and the result are separate objects: the reader takes its fallbacks from the first
// and fills the second.
int PaneZoom()
{
    ProgramProfile p;
    const CAnalysisPaneSettings defaults;
    CAnalysisPaneSettings s;
    ReadAnalysisPaneProfile(p, defaults, s);
    return s.ScreenZoom;
}

// The buffer's reading of the lower pane's default duration, with no pane installed.
struct BufferDuration : CAudioBufferCore {
    using CAudioBufferCore::DefaultDurationSeconds;
};

// Takes a pointer to the member to look at, so one helper serves several fields. The model is
// built and read anew on each call and so picks up the value just stored.
int LayerPane(int CLayerPaneModel::*member)
{
    CLayerPaneModel model;
    model.ReadProfile();
    return model.*member;
}

} // namespace

TEST(ProfileBounds, HostileValuesComeIntoTheirControlsRanges)
{
    using Read = std::function<long long()>;
    // Each reader builds its object when called, not when defined. The value has to be in the
    // profile first, because these objects read it while they are being made.
    const Read fzeroMax = [] { return CAudioBuffer().FZeroMax; };
    // Reads the same key without a buffer, so the limit is checked in the profile reader itself as
    // well as in the finished buffer.
    const Read profileFZeroMax = [] { return ReadAudioBufferProfile().FZeroMax; };
    const Read nbPass = [] { return ReadAudioBufferProfile().NbPass; };
    const Read bandMin = [] { return ReadAudioBufferProfile().BandPassMinFreq; };
    const Read bandMax = [] { return ReadAudioBufferProfile().BandPassMaxFreq; };
    const Read bufferBandMin = [] { return CAudioBuffer().m_segmentation.BandPassMinFreq; };
    const Read logPoints = [] { return CAudioBuffer().LogBandPassNbPoint; };
    const Read points = [] { return CAudioBuffer().BandPassNbPoint; };
    const Read duration = [] { return LayerPane(&CLayerPaneModel::m_nDefaultDuration); };
    // Checks a value derived from the duration: the width in samples is seconds x 22050, at most
    // 250 x 22050 = 5512500, which stays far inside 32 bits.
    const Read shownWidth = [] {
        CLayerPaneModel model;
        model.ReadProfile();
        return static_cast<long long>(model.m_nShownWidth);
    };
    const Read bufferDuration = [] { return static_cast<long long>(BufferDuration().DefaultDurationSeconds()); };
    const Read alignPercent = [] { return LayerPane(&CLayerPaneModel::m_nAlignPercent); };
    // Most settings are tried beyond both ends and once inside, where the value must pass
    // unchanged. The point count is 2 to the stored exponent, held to 5..14: 24 gives 2^14 = 16384
    // and INT_MIN gives 2^5 = 32. For the duration a small positive value rises to 5, but 0 and -7
    // count as not set and give 30.
    const struct {
        const char* section;
        const char* key;
        int stored;
        Read read;
        long long expected;
    } cases[] = {
        {"FZero", "FZeroMax", INT_MAX, fzeroMax, 6000},
        {"FZero", "FZeroMax", INT_MIN, fzeroMax, 100},
        {"FZero", "FZeroMax", 0, fzeroMax, 100},
        {"FZero", "FZeroMax", 650, fzeroMax, 650},
        {"FZero", "FZeroMax", INT_MAX, profileFZeroMax, 6000},
        {"FZero", "FZeroMax", -5, profileFZeroMax, 100},
        {"FZero", "NbPass", INT_MAX, nbPass, 6},
        {"FZero", "NbPass", 0, nbPass, 1},
        {"FZero", "NbPass", 3, nbPass, 3},
        {"Synthesis", "BandPassMinFreq", INT_MIN, bandMin, 100},
        {"Synthesis", "BandPassMinFreq", INT_MAX, bandMin, 9700},
        {"Synthesis", "BandPassMinFreq", INT_MAX, bufferBandMin, 9700},
        {"Synthesis", "BandPassMinFreq", 400, bandMin, 400},
        {"Synthesis", "BandPassMaxFreq", INT_MAX, bandMax, 10000},
        {"Synthesis", "BandPassMaxFreq", -1, bandMax, 500},
        {"Synthesis", "BandPassMaxFreq", 7000, bandMax, 7000},
        {"Synthesis", "LogBandPassNbPoint", 24, logPoints, 14},
        {"Synthesis", "LogBandPassNbPoint", 24, points, 16384},
        {"Synthesis", "LogBandPassNbPoint", INT_MIN, points, 32},
        {"Synthesis", "LogBandPassNbPoint", 10, points, 1024},
        {"Screen", "DefaultDuration", INT_MAX, duration, 250},
        {"Screen", "DefaultDuration", INT_MAX, shownWidth, 250LL * 22050},
        {"Screen", "DefaultDuration", INT_MAX, bufferDuration, 250},
        {"Screen", "DefaultDuration", 2, duration, 5},
        {"Screen", "DefaultDuration", 0, duration, 30}, // no duration: the default
        {"Screen", "DefaultDuration", -7, bufferDuration, 30},
        {"Screen", "DefaultDuration", 60, duration, 60},
        {"Screen", "AlignPercent", INT_MAX, alignPercent, 500},
        {"Screen", "AlignPercent", INT_MIN, alignPercent, 0},
        {"Screen", "AlignPercent", 40, alignPercent, 40},
        {"Screen", "ScreenZoom", INT_MAX, PaneZoom, 10},
        {"Screen", "ScreenZoom", -3, PaneZoom, 1},
        {"Screen", "ScreenZoom", 4, PaneZoom, 4},
    };
    for (const auto& c : cases) {
        const QString section = QString::fromLatin1(c.section), key = QString::fromLatin1(c.key);
        // The order matters: store, then read, then remove. Several rows share a key, and a value
        // left behind would also reach the tests that expect defaults.
        qv::Profile::WriteInt(section, key, c.stored);
        // EXPECT lets the loop go on after a mismatch, so the key is still removed and the
        // remaining rows still run.
        EXPECT_EQ(c.read(), c.expected) << c.section << "/" << c.key << " = " << c.stored;
        qv::Profile::Remove(section, key);
    }
}
