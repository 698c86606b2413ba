// A segment's time has one reader and one writer: the layer tables, the alignment files and the data
// files read every time text alike, trailing characters, extra decimals and signs included, and write
// what they read back unchanged.
#include <gtest/gtest.h>

#include "datafiles/alignment_xml.h"
#include "layers/segment_time.h"
#include "layers/table_item.h"

TEST(SegmentTime, EveryReaderReadsATimeTextAlike)
{
    struct Case {
        const char* text;
        SegmentTimeRead read;
        int64_t ms;
    } cases[] = {
        {"1.005", SegmentTimeRead::Time, 1005},
        {"1.250abc", SegmentTimeRead::Time, 1250},
        {"1.250 s", SegmentTimeRead::Time, 1250},
        {"  12.3456", SegmentTimeRead::Time, 12345},
        {"\t+7", SegmentTimeRead::Time, 7000},
        {".5", SegmentTimeRead::Time, 500},
        {"abc", SegmentTimeRead::Time, 0},
        {"", SegmentTimeRead::Time, 0},
        {"-0", SegmentTimeRead::Time, 0},
        {"1.5e1", SegmentTimeRead::Time, 15000},
        {"-1", SegmentTimeRead::Negative, 0},
        {"-0.001", SegmentTimeRead::Negative, 0},
        {"4294967.295", SegmentTimeRead::Time, 4294967295LL},
        {"4294967.296", SegmentTimeRead::TooLate, 0},
        {"99999999999999999999", SegmentTimeRead::TooLate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        int64_t ms = -1;
        ASSERT_EQ(ReadSegmentTime(text, ms), c.read);
        const bool time = c.read == SegmentTimeRead::Time;
        if (time)
            EXPECT_EQ(ms, c.ms);
        // The alignment files' reader is the same reader.
        int64_t xml = -1;
        EXPECT_EQ(CAlignmentXml::ParseTimeMs(text, xml), time);
        if (time)
            EXPECT_EQ(xml, c.ms);
        // The layer tables' seconds hold the same whole milliseconds.
        if (time)
            EXPECT_EQ(int64_t(ReadTimeText(text) * 1000.0 + 1e-6), c.ms);
    }
}

TEST(SegmentTime, WhatIsWrittenReadsBackUnchanged)
{
    for (uint32_t ms : {0u, 1u, 40u, 999u, 1000u, 1005u, 12340u, 4294967295u}) {
        SCOPED_TRACE(ms);
        const QString text = SegmentTimeText(ms);
        EXPECT_EQ(text, CAlignmentXml::MsText(ms));
        int64_t read = -1;
        ASSERT_TRUE(ReadSegmentTimeMs(text, read));
        EXPECT_EQ(read, int64_t(ms));
        EXPECT_EQ(ReadTimeText(text), ms / 1000.0);
    }
    EXPECT_EQ(SegmentTimeText(1005), QStringLiteral("1.005"));
    EXPECT_EQ(SegmentTimeText(40), QStringLiteral("0.040"));
    EXPECT_EQ(CAlignmentXml::MsText(-20), QStringLiteral("0.000"));
}
