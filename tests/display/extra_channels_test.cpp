// The extra signal channels: which sample each column shows, the heights, and the own scales.
#include <gtest/gtest.h>

#include "display/extra_channels.h"

namespace {
std::vector<int32_t> Ramp(int n)
{
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}
ExtraChannelData Channel(const std::vector<int32_t>& v, double rate)
{
    ExtraChannelData d;
    d.values = v.data();
    d.length = uint32_t(v.size());
    d.rate = rate;
    return d;
}
} // namespace

TEST(ExtraChannels, ColumnsReadTheChannelSampleAtTheirTime)
{
    const std::vector<int32_t> ramp = Ramp(4000);
    struct Case {
        double channelRate;
        uint32_t begin, end;
        int column, width, delayMs;
        uint32_t expected;
    };
    const Case cases[] = {
        {2000, 0, 22050, 500, 1000, 0, 1000},   // same second, at half the width: sample 1000
        {2000, 11025, 22050, 0, 1000, 0, 1000}, // the range starts half a second in
        {2000, 11025, 22050, 500, 1000, 0, 1500},
        {2000, 0, 22050, 500, 1000, 100, 1200}, // 100 ms of delay: 200 channel samples later
        {22050, 0, 2205, 100, 1000, 0, 220},    // channel at the sound's rate
        {2000, 0, 44100, 999, 1000, 0, 3996},
        {2000, 0, 88200, 999, 1000, 0, 3999}, // past the channel's end: its last sample
    };
    for (const Case& c : cases) {
        const ExtraChannelData d = Channel(ramp, c.channelRate);
        EXPECT_EQ(ExtraChannelIndex(d, 22050, c.begin, c.end, c.column, c.width, c.delayMs), c.expected)
            << c.channelRate << " " << c.begin << " " << c.column << " " << c.delayMs;
    }
    EXPECT_EQ(ExtraChannelIndex(ExtraChannelData{}, 22050, 0, 22050, 10, 100, 0), 0u);
}

TEST(ExtraChannels, ColumnsHoldTheDrawnChannelsOnlyAndMirrorRightToLeft)
{
    const std::vector<int32_t> ramp = Ramp(2000);
    ExtraChannelSet set;
    set.channel[0] = Channel(ramp, 2000);
    set.channel[0].lowCode = 0;
    set.channel[0].highCode = 2000;
    set.channel[0].low = 0;
    set.channel[0].high = 4.0;
    set.channel[2] = Channel(ramp, 2000);
    CAnalysisPaneSettings s;
    s.SubglottalOn[0] = 1;
    s.SubglottalOn[1] = 1; // on, but without data
    s.SubglottalOn[2] = 0; // data, but off
    for (int rtl : {0, 1}) {
        s.RightToLeft = rtl;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(128));
        columns[10].ColumnChannels[2] = 77;
        ComputeChannelColumns(set, s, 22050, 0, 22050, 100, columns);
        const SCREENCOLUMN& c = columns[rtl ? 90 : 10];
        EXPECT_EQ(c.ColumnChannels[0], 200) << rtl; // column 10 of 100 over one second
        EXPECT_EQ(c.ColumnChannels[1], 0) << rtl;
        EXPECT_EQ(c.ColumnChannels[2], 0) << rtl;
        EXPECT_DOUBLE_EQ(c.ColumnChannelValue, 0.4) << rtl;
    }
}

// The readout text of a column names the first channel's physical value with its unit; a column
// whose first channel is not drawn reads empty, whatever an earlier pass left there.
TEST(ExtraChannels, ColumnsCarryTheFirstChannelsReadoutText)
{
    const std::vector<int32_t> ramp = Ramp(2000);
    struct Case {
        const char* what;
        bool firstOn;
        QString unit;
        QString expected; // at column 10 of 100 over one second: code 200 of 0..2000 = 0.4 of 0..4
    };
    const QString longUnit(300, QLatin1Char('u'));
    const Case cases[] = {
        {"drawn", true, QStringLiteral("hPa"), QStringLiteral("0.40 hPa")},
        {"no unit", true, QString(), QStringLiteral("0.40 ")},
        {"long unit cut to the field", true, longUnit, (QStringLiteral("0.40 ") + longUnit).left(127)},
        {"first channel off", false, QStringLiteral("hPa"), QString()},
    };
    for (const Case& c : cases) {
        ExtraChannelSet set;
        set.channel[0] = Channel(ramp, 2000);
        set.channel[0].highCode = 2000;
        set.channel[0].high = 4.0;
        set.channel[0].unit = c.unit;
        CAnalysisPaneSettings s;
        s.SubglottalOn[0] = c.firstOn ? 1 : 0;
        CScreenColumns columns;
        ASSERT_TRUE(columns.Allocate(128));
        SetColumnChannelReadout(columns[10], QStringLiteral("left from an earlier pass, and longer"));
        ComputeChannelColumns(set, s, 22050, 0, 22050, 100, columns);
        EXPECT_EQ(ColumnChannelReadout(columns[10]), c.expected) << c.what;
        EXPECT_EQ(columns[10].ColumnChannelText[127], u'\0') << c.what;
    }
}

TEST(ExtraChannels, HeightsFollowSizePositionAndReduction)
{
    struct Case {
        int size, position, reduction;
        int64_t value;
        int baseline, height;
    };
    // Curve height 500.
    const Case cases[] = {
        {22, 50, 1, 1000, 250, 110}, {22, 50, 2, 1000, 250, 55},  {100, 25, 1, -500, 125, -250},
        {200, 100, 1, 0, 500, 0},    {22, 50, 0, 1000, 250, 110}, // a reduction of 0 reads as 1
    };
    for (const Case& c : cases) {
        CAnalysisPaneSettings s;
        s.SubglottalSize[3] = c.size;
        s.SubglottalPosition[3] = c.position;
        s.CoeffReduc[3] = c.reduction;
        EXPECT_EQ(ExtraChannelBaseline(s, 3, 500), c.baseline) << c.size << " " << c.reduction;
        EXPECT_EQ(ExtraChannelHeight(s, 3, 500, c.value), c.height) << c.size << " " << c.reduction;
    }
}

TEST(ExtraChannels, ScaleStepsFollowThePhysicalRange)
{
    const std::pair<double, double> cases[] = {
        {2, 0.1}, {3, 0.5}, {4.9, 0.5}, {5, 1},    {9, 1},    {10, 2},    {19, 2},     {20, 5},  {49, 5},
        {50, 10}, {99, 10}, {100, 10},  {150, 20}, {400, 50}, {900, 100}, {1500, 200}, {-4, 0.5}};
    for (const auto& [range, step] : cases)
        EXPECT_DOUBLE_EQ(ChannelScaleStep(range), step) << range;
}

TEST(ExtraChannels, ScaleLabelsSitOnTheRowsOfTheirValues)
{
    struct Case {
        double low, high;
        int lowCode, highCode;
        const char* first;
        size_t count; // labels including the unit
    };
    const Case cases[] = {
        {0, 2, 0, 2000, "0.00", 22},      // 0.0 .. 2.1 by 0.1; 2.1 is the unit
        {-1, 3, -500, 1500, "-1.00", 10}, // -1 .. 3.5 by 0.5
        {0, 400, 0, 800, "0.00", 10},     // 0 .. 450 by 50
    };
    for (const Case& c : cases) {
        std::vector<int32_t> v(10, 0);
        ExtraChannelData d = Channel(v, 1000);
        d.low = c.low;
        d.high = c.high;
        d.lowCode = c.lowCode;
        d.highCode = c.highCode;
        d.unit = QStringLiteral("hPa");
        CAnalysisPaneSettings s;
        s.SubglottalSize[1] = 40;
        s.SubglottalPosition[1] = 80;
        int top = 0, bottom = 0;
        const std::vector<ScaleTick> ticks = ChannelScaleTicks(d, s, 1, 1000, top, bottom);
        ASSERT_EQ(ticks.size(), c.count) << c.high;
        EXPECT_EQ(ticks.front().label, QString::fromLatin1(c.first)) << c.high;
        EXPECT_EQ(ticks.back().label, QStringLiteral("hPa")) << c.high;
        EXPECT_NE(ticks[ticks.size() - 2].label, QStringLiteral("hPa")) << c.high;
        // The band spans the range's rows with 10 pixels to spare.
        EXPECT_EQ(top, 800 - ExtraChannelHeight(s, 1, 1000, c.highCode) - 10) << c.high;
        EXPECT_EQ(bottom, 800 - ExtraChannelHeight(s, 1, 1000, c.lowCode) + 10) << c.high;
        // A label at the range's top lands where the curve draws the top code.
        for (const ScaleTick& t : ticks)
            if (t.value == std::llround(c.high * 100))
                EXPECT_EQ(t.pos, 800 - ExtraChannelHeight(s, 1, 1000, c.highCode)) << c.high;
        for (size_t k = 1; k < ticks.size(); ++k)
            EXPECT_LT(ticks[k].pos, ticks[k - 1].pos) << c.high;
    }
    // Without a calibrated range there is no scale.
    std::vector<int32_t> v(10, 0);
    int top = 0, bottom = 0;
    EXPECT_TRUE(ChannelScaleTicks(Channel(v, 1000), CAnalysisPaneSettings{}, 0, 500, top, bottom).empty());
}
