// A rectangle drawn on the spectrogram becomes a per-range Fo setting of the sound.
#include <gtest/gtest.h>

#include "app/audio_buffer.h"
#include "display/tracking_rect.h"

// Runs each rectangle and method through AddTrackingSelectionFromRect on a fresh buffer that
// already holds one record, then checks the returned rank, the new record and the buffer's current
// settings. Rejected methods must leave the record list as it was.
TEST(TrackingRect, RectangleBecomesAnOrderedRangeRecordWithTheTabsMethod)
{
    struct Case {
        const char* name;
        // The first pair becomes the sample span and the second the frequency span, each in either
        // order: {5000, 1000, 900, 200} must give 1000..5000 and 200..900.
        TrackingRect rect;
        int method;
        bool added;
    };
    const Case cases[] = {
        {"comb", {1000, 5000, 200, 900}, 0, true},
        {"drawn right to left and bottom up", {5000, 1000, 900, 200}, 0, true},
        {"harmonic selection", {5000, 1000, 900, 200}, 2, true},
        {"preset", {1000, 5000, 200, 900}, 7, true},
        {"LPC is no tab", {1000, 5000, 200, 900}, 9, false},
        {"no tab", {1000, 5000, 200, 900}, -1, false},
    };
    for (const Case& c : cases) {
        CAudioBuffer buffer;
        buffer.m_nFrameSize = 1024;
        // With this record in place, a successful add must return rank 2, while 0 means nothing
        // was added.
        TRACKINGSELECTION earlier;
        earlier.StartIndex = 0;
        earlier.EndIndex = 10;
        buffer.AddTrackingSelection(earlier);
        const int rank = AddTrackingSelectionFromRect(buffer, c.rect, c.method, 5);
        if (!c.added) {
            EXPECT_EQ(rank, 0) << c.name;
            EXPECT_EQ(buffer.m_trackingSelections.size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(rank, 2) << c.name;
        // Asserted rather than expected, so that back() below is the new record and not the
        // earlier one.
        ASSERT_EQ(buffer.m_trackingSelections.size(), 2u) << c.name;
        const TRACKINGSELECTION& r = buffer.m_trackingSelections.back();
        EXPECT_EQ(r.TrackingRank, 2) << c.name;
        EXPECT_EQ(r.FZeroTracking, c.method) << c.name;
        EXPECT_EQ(buffer.m_currentSettings.FZeroTracking, c.method) << c.name;
        EXPECT_EQ(r.StartIndex, 1000) << c.name;
        EXPECT_EQ(r.EndIndex, 5000) << c.name;
        EXPECT_EQ(r.BottomFrequency, 200) << c.name;
        EXPECT_EQ(r.TopFrequency, 900) << c.name;
        // Method 2 also takes the frequency edges as its harmonic bounds and the frame size as its
        // point count, with 1024 = 2^10 giving the log of 10.
        if (c.method == 2) {
            EXPECT_EQ(r.GenMinHarm, 200);
            EXPECT_EQ(r.GenMaxHarm, 900);
            EXPECT_EQ(r.NbPointProcess, 1024);
            EXPECT_EQ(r.LogNbPointProcess, 10);
            EXPECT_EQ(buffer.m_nFrameSizeLog2, 10u);
        }
        if (c.method == 7)
            EXPECT_EQ(r.FZeroPreset, 5);
        // The record governs the columns of its span.
        EXPECT_EQ(buffer.TrackingSelectionAt(3000).FZeroTracking, c.method) << c.name;
    }
}
