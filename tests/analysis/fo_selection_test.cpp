// Analysis parameter records, their list and the Fo method choice.
#include <gtest/gtest.h>

#include <set>

#include "analysis/tracking_selection.h"
#include "app/audio_buffer.h"

// Position in the name list is not the method number all the way: number 8 has no method, so
// method 9, LPC, sits at list position 8. Code that turns a list choice into a method number must
// allow for that gap.
TEST(FoMethods, NamesTokensAndList)
{
    EXPECT_EQ(FoMethodName(0), "Spectral Comb");
    EXPECT_EQ(FoMethodName(2), "Harmonic selection");
    EXPECT_EQ(FoMethodName(7), "Fo Preset");
    EXPECT_EQ(FoMethodName(9), "LPC");
    EXPECT_EQ(FoMethodName(8), "Unknown");
    EXPECT_EQ(FoMethodName(-1), "Unknown");
    EXPECT_EQ(FoMethodToken(3), "AutoCorrelation");
    EXPECT_EQ(FoMethodFromToken("FZeroPreset"), 7);
    EXPECT_EQ(FoMethodFromToken("Nope"), -1);
    const auto list = FoMethodListNames();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[8], "LPC");
}

TEST(TrackingSelectionRecord, ItemNamesFollowTheRecordOrder)
{
    EXPECT_STREQ(TrackingSelectionItemName(0), "TrackingRank");
    EXPECT_STREQ(TrackingSelectionItemName(31), "FZeroMax");
    EXPECT_STREQ(TrackingSelectionItemName(56), "ZRKEndSampleIndex");
    EXPECT_EQ(TrackingSelectionItemName(57), nullptr);
    TRACKINGSELECTION r;
    EXPECT_EQ(r.Item(31), r.FZeroMax);
    // Comparing addresses rather than values matters here, because two items holding equal values
    // would hide a name mapped to the wrong index.
    EXPECT_EQ(&r.Item(TrackingSelectionItemIndex("Median2")), &r.Median2);
    EXPECT_EQ(&r.Item(TrackingSelectionItemIndex("AutoType")), &r.AutoType);
}

TEST(TrackingSelectionRecord, CaptureAndApplySkipTheShortSizeAndVariant)
{
    CAudioBuffer b;
    TRACKINGSELECTION r;
    // The record starts from the buffer's own settings, so applying it later changes only what is
    // set below.
    b.GetAnalysisParams(r);
    r.FZeroTracking = 2;
    r.GenMinHarm = 80;
    r.LogNbPointProcess = 11;
    r.NbPointSpectro = 1024;
    r.AutoType = 0;
    r.FZeroMin = 90;
    r.FZeroPreset = 1;
    const uint32_t spectrumSize = b.m_nSpectrumSize;
    const int autoType = b.AutoType;
    b.SetAnalysisParams(r, 0);
    EXPECT_EQ(b.FZeroTracking, 2);
    EXPECT_EQ(b.GenMinHarm, 80);
    EXPECT_EQ(b.m_nFrameSize, 2048u);
    EXPECT_EQ(b.m_nSpectrumSize, spectrumSize);
    EXPECT_EQ(b.AutoType, autoType);
    TRACKINGSELECTION back;
    // The marker 77 shows whether a capture writes the rank; it must survive the call.
    back.TrackingRank = 77;
    b.GetAnalysisParams(back);
    EXPECT_EQ(back.TrackingRank, 77); // not captured
    EXPECT_EQ(back.NbPointProcess, 2048);
    EXPECT_EQ(back.LogNbPointProcess, 11);
    EXPECT_EQ(back.FZeroMin, 90);
    EXPECT_EQ(back.FZeroPreset, 1);
}

// Every item of the record, by what it is: carried by the record only, captured and applied,
// captured only (the autocorrelation variant), or a frame size.
TEST(TrackingSelectionRecord, EveryItemIsCopiedAsItsKindSays)
{
    // These are positions in the record, so inserting or moving an item means renumbering all
    // three sets.
    const std::set<int> recordOnly = {0, 2, 3, 4, 5, 53, 54, 55, 56};
    const std::set<int> capturedOnly = {50};
    const std::set<int> sizes = {8, 9, 10};

    TRACKINGSELECTION defaults;
    CFoSettings applied;
    EXPECT_EQ(applied.FZeroMax, defaults.FZeroMax);
    EXPECT_EQ(applied.AutoType, defaults.AutoType);
    for (int i = 0; i < kTrackingSelectionItems; ++i)
        EXPECT_EQ(defaults.Item(i), TrackingSelectionItemDefault(i)) << TrackingSelectionItemName(i);

    // A distinct in-bounds value for every item.
    CAudioBuffer b;
    const int autoType = b.AutoType;
    const uint32_t spectrumSize = b.m_nSpectrumSize;
    TRACKINGSELECTION in;
    for (int i = 0; i < kTrackingSelectionItems; ++i)
        in.Item(i) = i + 1;
    // The frame size follows from this exponent: 10 gives 2^10 = 1024 points, whatever
    // NbPointProcess was set to.
    in.LogNbPointProcess = 10;
    b.SetAnalysisParams(in, 0);
    TRACKINGSELECTION out;
    for (int i = 0; i < kTrackingSelectionItems; ++i)
        out.Item(i) = -7;
    b.GetAnalysisParams(out);
    for (int i = 0; i < kTrackingSelectionItems; ++i) {
        const char* name = TrackingSelectionItemName(i);
        if (recordOnly.count(i)) {
            EXPECT_EQ(out.Item(i), -7) << name;
        } else if (capturedOnly.count(i)) {
            // The expected value is the one the buffer held before the record was applied, not the
            // 51 that item 50 carried.
            EXPECT_EQ(out.Item(i), autoType) << name;
        } else if (!sizes.count(i)) {
            EXPECT_EQ(out.Item(i), i + 1) << name;
        }
    }
    EXPECT_EQ(out.NbPointSpectro, int(spectrumSize));
    EXPECT_EQ(out.LogNbPointProcess, 10);
    EXPECT_EQ(out.NbPointProcess, 1024);
    // This ties value 12, given to item 11, to a named member. The loop alone would miss a pair of
    // items swapped in the same way by both apply and capture.
    EXPECT_EQ(b.ProcessWindowType, 12);
}

TEST(TrackingSelectionRecord, ValuesThatSizeBuffersAreBounded)
{
    CAudioBuffer b;
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.FZeroMax = 100000;
    r.FZeroMin = -5;
    // The exponent is held at 12, hence 4096 points below; 2^40 would not fit in 32 bits.
    r.LogNbPointProcess = 40;
    r.DynamicNbItem = 0;
    r.DynamicNbValue = 1000;
    r.Median = 1 << 20;
    b.SetAnalysisParams(r, 0);
    EXPECT_EQ(b.FZeroMax, 6000);
    EXPECT_EQ(b.FZeroMin, 0);
    EXPECT_EQ(b.m_nFrameSize, 4096u);
    EXPECT_EQ(b.DynamicNbItem, 2);
    EXPECT_EQ(b.DynamicNbValue, 32);
    EXPECT_EQ(b.Median, 64);
}

TEST(TrackingSelectionRecord, CtrlHeldKeepsTheAppliedSettings)
{
    CAudioBuffer b;
    TRACKINGSELECTION r;
    b.GetAnalysisParams(r);
    r.GenMaxHarm = 3000;
    CAudioBufferFo::SetControlKeyQuery([] { return true; });
    // With 1 as second argument the Ctrl query is consulted, and a held key leaves GenMaxHarm at
    // 1000.
    b.SetAnalysisParams(r, 1);
    EXPECT_EQ(b.GenMaxHarm, 1000);
    b.SetAnalysisParams(r, 0); // the dispatcher does not consult Ctrl
    EXPECT_EQ(b.GenMaxHarm, 3000);
    // The query is static and outlives this buffer, so it is cleared to keep later tests from
    // seeing Ctrl as held.
    CAudioBufferFo::SetControlKeyQuery(nullptr);
}

TEST(TrackingSelectionList, AddRenumberAndDeleteLast)
{
    CAudioBuffer b;
    TRACKINGSELECTION r;
    for (int i = 0; i < 3; ++i) {
        r.StartIndex = i * 1000;
        EXPECT_EQ(b.AddTrackingSelection(r), i + 1);
    }
    // With the records out of order, the ranks 1 and 2 expected below must come from renumbering
    // by position.
    std::swap(b.m_trackingSelections[0], b.m_trackingSelections[2]);
    b.DeleteLastTrackingSelection();
    ASSERT_EQ(b.m_trackingSelections.size(), 2u);
    EXPECT_EQ(b.m_trackingSelections[0].TrackingRank, 1);
    EXPECT_EQ(b.m_trackingSelections[1].TrackingRank, 2);
    b.DeleteLastTrackingSelection();
    b.DeleteLastTrackingSelection();
    b.DeleteLastTrackingSelection(); // empty list: nothing
    EXPECT_TRUE(b.m_trackingSelections.empty());
}

TEST(TrackingSelectionList, DeleteByMethodAndByRange)
{
    CAudioBuffer b;
    auto add = [&](int method, int start, int end) {
        TRACKINGSELECTION r;
        r.FZeroTracking = method;
        r.StartIndex = start;
        r.EndIndex = end;
        b.AddTrackingSelection(r);
    };
    add(0, 0, 100);
    add(1, 100, 200);
    add(0, 150, 400);
    add(1, 500, 600);
    // Record 0 to 100 also uses method 0 but starts before the range, and 100 to 200 lies inside
    // but uses method 1, so only 150 to 400 goes.
    b.DeleteTrackingSelectionsInRange(100, 450, 0); // only the comb record inside
    ASSERT_EQ(b.m_trackingSelections.size(), 3u);
    EXPECT_EQ(b.TrackingSelectionAt(120).FZeroTracking, 1);
    // No remaining record covers 450, so the lookup returns a reference to the global record
    // itself.
    EXPECT_EQ(&b.TrackingSelectionAt(450), &b.m_globalSettings);
    b.DeleteTrackingSelectionsOfMethod(1);
    ASSERT_EQ(b.m_trackingSelections.size(), 1u);
    EXPECT_EQ(b.m_trackingSelections[0].EndIndex, 100);
}

TEST(FoMethodChoice, ResetDefaultsExceptForAutocorrelation)
{
    CAudioBuffer b;
    b.FZeroMin = 75;
    b.FZeroMax = 480;
    b.MaxHarmon = 900;
    // Method 3 is autocorrelation: it is recorded as the global method, while the buffer's Fo
    // limits and MaxHarmon stay as set above.
    b.ResetMethodDefaults(3);
    EXPECT_EQ(b.m_nGlobalMethod, 3);
    EXPECT_EQ(b.m_globalSettings.FZeroTracking, 3);
    EXPECT_EQ(b.m_globalSettings.TopFrequency, 5000);
    EXPECT_EQ(b.FZeroMin, 75);
    EXPECT_EQ(b.FZeroMax, 480);
    EXPECT_EQ(b.MaxHarmon, 900);

    TRACKINGSELECTION r;
    b.AddTrackingSelection(r);
    b.m_bBrushMode = 1;
    b.ResetMethodDefaults(0);
    EXPECT_EQ(b.FZeroMin, 60);
    EXPECT_EQ(b.FZeroMax, 400);
    EXPECT_EQ(b.MinHarmon, 50);
    EXPECT_EQ(b.MaxHarmon, 500);
    EXPECT_EQ(b.MaxNbPeak, 25);
    EXPECT_EQ(b.Diff2MaxNbPeak, 0);
    EXPECT_EQ(b.m_bBrushMode, 0);
    // The first range record is the global record as captured before the reset values.
    EXPECT_EQ(b.m_trackingSelections[0].FZeroMin, 75);
    EXPECT_EQ(b.m_trackingSelections[0].FZeroTracking, 0);
}

TEST(FoMethodChoice, ChoosingKeepsTheMethodInForce)
{
    CAudioBuffer b;
    b.FZeroTracking = 1;
    b.ChooseGlobalMethod(6);
    EXPECT_EQ(b.m_nGlobalMethod, 6);
    // The global record takes method 1 from the buffer; the chosen 6 goes only to m_nGlobalMethod.
    EXPECT_EQ(b.m_globalSettings.FZeroTracking, 1);
}
