// Lining up the spectrogram's frequency scale with the Fo scale.
#include "analysis/spectro_alignment.h"

#include <gtest/gtest.h>

namespace {
double FoTopHz(const SpectroScaleFields& f, int fzeroMax)
{
    return fzeroMax * (1000.0 - f.FZeroSize) / 1000.0;
}
double SpectroTopHz(const SpectroScaleFields& f, unsigned rate)
{
    return rate * f.SpectroFMax / 200.0;
}
} // namespace

// After the alignment the Fo scale ends where the spectrogram's rounded top ends (to within the
// one per mille the alignment keeps below it), the spectrogram starts at 0 Hz and fills the curve
// area, and the frame size is the narrow band of the rate.
TEST(SpectroAlignment, FoScaleEndsAtTheSpectrogramTop)
{
    const struct {
        unsigned rate;
        int fzeroMax;
        int fzeroSize;
        int exponent;
    } cases[] = {{8000, 500, 10, 8},   {11025, 500, 10, 10}, {16000, 600, 300, 11},
                 {22050, 500, 10, 11}, {44100, 1000, 10, 12}, {48000, 500, 500, 12}};
    for (const auto& c : cases) {
        SpectroScaleFields in;
        in.FZeroSize = c.fzeroSize;
        in.exponent = 9;
        const SpectroScaleFields out = AlignSpectroWithFoScale(in, c.fzeroMax, c.rate);
        const double fo = FoTopHz(out, c.fzeroMax);
        const double spectro = SpectroTopHz(out, c.rate);
        EXPECT_GE(spectro, 1.0) << c.rate;
        EXPECT_NEAR(fo, spectro, c.fzeroMax * 0.0015 + 0.5) << c.rate << " Hz, Fo max " << c.fzeroMax;
        EXPECT_GE(fo, spectro - c.fzeroMax * 0.0015 - 0.5) << c.rate;
        EXPECT_EQ(out.SpectroFMin, 0);
        EXPECT_EQ(out.Size, 100);
        EXPECT_EQ(out.Position, 100);
        EXPECT_EQ(out.FZeroPosition, 100);
        EXPECT_EQ(out.FZeroAutomatic, 0);
        EXPECT_EQ(out.exponent, c.exponent) << c.rate;
    }
}

// The Fo scale's top is raised to at least 500 Hz before the alignment, and an unknown rate keeps
// its frame size.
TEST(SpectroAlignment, TopIsAtLeast500HzAndOddRatesKeepTheirFrame)
{
    SpectroScaleFields in;
    in.FZeroSize = 800; // a 100 Hz top with Fo max 500
    in.exponent = 9;
    const SpectroScaleFields out = AlignSpectroWithFoScale(in, 500, 12000);
    EXPECT_GT(SpectroTopHz(out, 12000), 400.0);
    EXPECT_EQ(out.exponent, 9);
    EXPECT_EQ(AlignmentExponentForRate(22050, true), 12);
    // Nothing to align against: the fields stay.
    const SpectroScaleFields same = AlignSpectroWithFoScale(in, 0, 22050);
    EXPECT_EQ(same.FZeroSize, in.FZeroSize);
    EXPECT_EQ(same.SpectroFMax, in.SpectroFMax);
}

// The "Align" button maps the Fo range onto the spectrogram and keeps size, position and the
// automatic Fo scale.
TEST(SpectroAlignment, AlignOnceKeepsSizePositionAndAutomaticScale)
{
    SpectroScaleFields in;
    in.Size = 55;
    in.Position = 40;
    in.FZeroAutomatic = 1;
    const SpectroScaleFields out = AlignSpectroOnce(in, 70, 500, 22050);
    EXPECT_EQ(out.Size, 55);
    EXPECT_EQ(out.Position, 40);
    EXPECT_EQ(out.FZeroAutomatic, 1);
    EXPECT_GT(out.SpectroFMax, out.SpectroFMin);
    EXPECT_EQ(out.exponent, 12);
    // An empty Fo range changes nothing.
    EXPECT_EQ(AlignSpectroOnce(in, 500, 500, 22050).SpectroFMax, in.SpectroFMax);
}

// Each new sound runs the alignment again on the aligned scales: it must give them back unchanged,
// not lower the spectrogram's top (and the Fo scale with it) by a percent at every sound.
TEST(SpectroAlignment, AligningTheAlignedScalesChangesNothing)
{
    const struct {
        unsigned rate;
        int fzeroMax;
        int fzeroSize;
    } cases[] = {{22050, 800, 10}, {22050, 500, 10}, {22050, 2000, 10}, {44100, 1000, 10},
                 {16000, 600, 300}, {11025, 700, 0},  {8000, 500, 10},   {48000, 900, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, Fo max " << c.fzeroMax << ", size " << c.fzeroSize);
        SpectroScaleFields in;
        in.FZeroSize = c.fzeroSize;
        const SpectroScaleFields once = AlignSpectroWithFoScale(in, c.fzeroMax, c.rate);
        SpectroScaleFields again = once;
        for (int run = 0; run < 5; ++run)
            again = AlignSpectroWithFoScale(again, c.fzeroMax, c.rate);
        EXPECT_EQ(again.SpectroFMax, once.SpectroFMax);
        EXPECT_EQ(again.FZeroSize, once.FZeroSize);
        EXPECT_NEAR(FoTopHz(again, c.fzeroMax), SpectroTopHz(again, c.rate), c.fzeroMax * 0.0015 + 0.5);
    }
}
