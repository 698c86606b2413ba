// The analysis pane's settings as the profile gives them back at start: every key falls back on
// its default companion, and out-of-range spectrogram band values are replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "display/analysis_pane_settings.h"

namespace {

// Stands in for the stored profile so that ReadAnalysisPaneProfile can run on a plain map, and
// checks what lands in CAnalysisPaneSettings. A key is looked up as "section/key"; one missing
// from the map yields the default the reader passed in. Each request is also logged in order,
// since a resulting value alone cannot show whether a key was asked for. Most tests go through
// Read, which fills the members beforehand with values that differ from the expected ones, so a
// member the reader skips is noticed.
class MapProfile final : public IProfileReader {
public:
    int GetInt(const char* section, const char* key, int defaultValue) override
    {
        // Logged before the lookup, so a key counts as read even when the map lacks it; the lookup
        // then reuses the logged string.
        read.push_back(std::string(section) + "/" + key);
        const auto it = values.find(read.back());
        return it == values.end() ? defaultValue : it->second;
    }
    std::map<std::string, int> values;
    std::vector<std::string> read;
};

CAnalysisPaneSettings Read(const std::map<std::string, int>& values)
{
    MapProfile p;
    p.values = values;
    const CAnalysisPaneSettings defaults;
    CAnalysisPaneSettings s;
    // Start from values the profile must replace, so a key that is not read shows.
    s.UseBitmap = s.ThinCursor = s.Beep = s.Grid = 7;
    // 7 differs from the expected 1, and the band limits 33 and 44 below differ from the expected
    // 0 and 100, so leftovers cannot pass for results.
    s.ScreenZoom = 7;
    s.SpectroFMin = 33;
    s.SpectroFMax = 44;
    ReadAnalysisPaneProfile(p, defaults, s);
    return s;
}

} // namespace

TEST(PaneProfile, AnEmptyProfileGivesTheDefaultCompanions)
{
    // With nothing stored, each value here comes from the default companion or from a value the
    // reader sets itself, not from what Read put there first.
    const CAnalysisPaneSettings s = Read({});
    EXPECT_EQ(s.UseBitmap, 1);
    EXPECT_EQ(s.ScreenZoom, 1);
    EXPECT_EQ(s.ThinCursor, 1);
    EXPECT_EQ(s.Beep, 1);
    EXPECT_EQ(s.Grid, 1);
    EXPECT_EQ(s.AutoSave, 0);
    EXPECT_EQ(s.LayerBlackAndWhite, 1);
    EXPECT_EQ(s.BackgroundColor, 0xF7FCFFu);
    EXPECT_EQ(s.ThinCursorColor, 0x00FFFFu);
    EXPECT_EQ(s.Size, 80);
    EXPECT_EQ(s.Position, 80);
    EXPECT_EQ(s.SpectroFMaxAbs, 2000);
    // The four extra channels start at different heights, a quarter apart, so an index mix-up in
    // the reader would show.
    const int positions[] = {25, 50, 75, 100};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(s.SubglottalPosition[n], positions[n]) << n;
}

TEST(PaneProfile, StoredValuesAreReadIntoTheirOwnMembers)
{
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        // A plain function pointer is enough because the lambdas below capture nothing; each picks
        // the member, or pair of members, its row is about.
        int (*member)(const CAnalysisPaneSettings&);
        int expected;
    };
    // An out-of-range Position becomes 100, not the 80 an empty profile gives, while a bad Size
    // becomes 80; a Size of 1000 is still in range. Rows that return a * 10 + b check two switches
    // at once: DisplayDot2 stored alone must give 10, DisplayDot alone 1, so a swap of the two
    // keys fails. For the intensity fill, 1 means set 2 was turned off and set 1 kept its default
    // of 1.
    const Case cases[] = {
        {"Size too large", {{"Spectro/Size", 5000}}, [](const CAnalysisPaneSettings& s) { return s.Size; }, 80},
        {"Position too large", {{"Spectro/Position", 5000}}, [](const CAnalysisPaneSettings& s) { return s.Position; }, 100},
        {"Size negative", {{"Spectro/Size", -5}}, [](const CAnalysisPaneSettings& s) { return s.Size; }, 80},
        {"Position negative", {{"Spectro/Position", -5}}, [](const CAnalysisPaneSettings& s) { return s.Position; }, 100},
        {"Size in range", {{"Spectro/Size", 1000}}, [](const CAnalysisPaneSettings& s) { return s.Size; }, 1000},
        {"stored band minimum ignored", {{"Spectro/SpectroFMin", 20}, {"Spectro/SpectroFMax", 60}},
         [](const CAnalysisPaneSettings& s) { return s.SpectroFMin; }, 0},
        {"stored band maximum ignored", {{"Spectro/SpectroFMin", 20}, {"Spectro/SpectroFMax", 60}},
         [](const CAnalysisPaneSettings& s) { return s.SpectroFMax; }, 100},
        {"DisplayDot2 alone", {{"FZero/DisplayDot2", 1}}, [](const CAnalysisPaneSettings& s) { return s.DisplayDot2 * 10 + s.DisplayDot; }, 10},
        {"DisplayDot alone", {{"FZero/DisplayDot", 1}}, [](const CAnalysisPaneSettings& s) { return s.DisplayDot2 * 10 + s.DisplayDot; }, 1},
        {"set-2 autocorrelation colour", {{"FZero/FZero2AutocorrelationColor", 0x123456}},
         [](const CAnalysisPaneSettings& s) { return int(s.FZero2AutocorrelationColor); }, 0x123456},
        {"set-1 autocorrelation colour untouched", {{"FZero/FZero2AutocorrelationColor", 0x123456}},
         [](const CAnalysisPaneSettings& s) { return int(s.FZeroAutocorrelationColor); }, 0xFF8000},
        {"extra channel position", {{"Subglottal/Subglottal3Position", 40}},
         [](const CAnalysisPaneSettings& s) { return s.SubglottalPosition[2]; }, 40},
        {"intensity fill of set 2", {{"Intensity/Intensity2Full", 0}},
         [](const CAnalysisPaneSettings& s) { return s.Intensity2Full * 10 + s.IntensityFull; }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.member(Read(c.stored)), c.expected) << c.name;
}

TEST(PaneProfile, NotRestoredKeysAreNotRead)
{
    MapProfile p;
    CAnalysisPaneSettings s;
    // An empty map is enough here, because the check looks at the keys requested and not at the
    // values returned.
    ReadAnalysisPaneProfile(p, CAnalysisPaneSettings{}, s);
    for (const char* key : {"Wave/WaveOffset", "Wave/Wave2Offset", "Subglottal/Subglottal1On",
                            "Subglottal/SubglottalScale1On", "Screen/HideAnnotation"})
        EXPECT_EQ(std::count(p.read.begin(), p.read.end(), std::string(key)), 0) << key;
    // The spectrogram's keys come first, the screen switches last.
    ASSERT_FALSE(p.read.empty());
    // Pins the order of reading at both ends: a key added before the first or after the last fails
    // here even if its value is right.
    EXPECT_EQ(p.read.front(), "Spectro/Size");
    EXPECT_EQ(p.read.back(), "Screen/ScreenZoom");
}

TEST(PaneSettingsProfile, FormantMarksStartInColoursApartFromTheFoCurveOverTheSpectrogram)
{
    // The Fo curve over a spectrogram is drawn in its comb colour (bright red by default); F1 must
    // not be drawn in the same red, whatever the marks held before.
    CAnalysisPaneSettings before;
    // The marks begin in the very red they must not end in, so a reader that left FormantColor
    // alone would fail both comparisons below.
    for (COLORREF& c : before.FormantColor)
        c = before.FZeroSpectroCombColor;
    MapProfile p;
    CAnalysisPaneSettings s = before;
    ReadAnalysisPaneProfile(p, CAnalysisPaneSettings(), s);
    // COLORREF holds blue in the high byte and red in the low one: 0x2020C0 is a dark red and
    // 0xFF0000 is blue.
    const COLORREF expected[4] = {0x2020C0, 0xFF0000, 0xFFFF00, 0xFFFFFF};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.FormantColor[k], expected[k]) << k;
        EXPECT_NE(s.FormantColor[k], s.FZeroSpectroCombColor) << k;
        EXPECT_NE(s.FormantColor[k], s.FZero2SpectroCombColor) << k;
    }
}
