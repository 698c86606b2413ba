// The lesson engine: cutting a model into items and takes, storing and deleting takes, and the saved
// form of a lesson, which cuts back into the same records.
#include "lessons/lesson_records.h"

#include <gtest/gtest.h>

namespace {

// Tests how a model sound is cut into records and how takes are added, deleted, shown and saved.
// The 16-bit sounds are ramps, so one sample tells where a copy came from. Highlights named as
// limits act as separators: a record runs from the end of the previous limit to the start of its
// own, and the limit's length becomes the pause. Records and annotations carry item and take
// numbers, with take 0 for the model, and the joined form is cut again to show that both
// directions agree.
HIGHLIGHT Limit(const char* name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = QString::fromLatin1(name);
    h.StartIndex = start;
    h.EndIndex = end;
    return h;
}

// A 16-bit mono sound whose frame f holds the value f, so copies show where they came from.
LESSONSOUND Ramp(int frames, uint32_t rate = 8000)
{
    LESSONSOUND s;
    s.rate = rate;
    s.samples.resize(frames * 2);
    for (int f = 0; f < frames; ++f) {
        // Low byte first: frame 300 is 0x012C and is stored as 2C 01.
        s.samples[2 * f] = char(f & 0xFF);
        s.samples[2 * f + 1] = char((f >> 8) & 0xFF);
    }
    return s;
}

int16_t FrameValue(const QByteArray& bytes, int f)
{
    // The casts to uint8_t keep a byte such as 0x90 from being widened as a negative number, whose
    // set upper bits would spoil the other byte.
    return int16_t(uint16_t(uint8_t(bytes[2 * f]) | (uint8_t(bytes[2 * f + 1]) << 8)));
}

// What one record should be, counted in frames of the model sound. The end is exclusive, and pause
// is the length of the limit that closed the record.
struct Cut {
    int item, take, start, end, pause;
};

void ExpectRecords(const CLessonRecords& lesson, const std::vector<Cut>& expected)
{
    // A failed size check leaves this helper at once, so the loop below cannot read past a list
    // that is too short.
    ASSERT_EQ(lesson.m_Records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RECORD& r = lesson.m_Records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.item, expected[i].item);
        EXPECT_EQ(r.take, expected[i].take);
        EXPECT_EQ(r.start, expected[i].start);
        EXPECT_EQ(r.end, expected[i].end);
        EXPECT_EQ(r.pause, expected[i].pause);
        EXPECT_EQ(r.sound.size(), (expected[i].end - expected[i].start) * 2);
        // An empty record has no first frame to read. Otherwise the ramp value of the first frame
        // must be the record's start.
        if (r.end > r.start) {
            EXPECT_EQ(FrameValue(r.sound, 0), r.start);
        }
    }
}

} // namespace

// In the first case LIMIT 100..200 closes item 0 at 100 with pause 100, and the next record starts
// at 200. 1LIMIT 300..400 closes that one as take 1 of the same item, as its digit says, and LIMIT
// 600..700 closes 400..600 as item 1. In the last case the second limit starts before 500, the end
// of the first, so its record is moved up to 500..500 with pause 0.
TEST(LessonCut, CutsItemsAndTakesByTheirLimits)
{
    const struct {
        const char* what;
        std::vector<HIGHLIGHT> highlights;
        std::vector<Cut> records;
    } cases[] = {
        {"two items and a take",
         {Limit("LIMIT", 100, 200), Limit("1LIMIT", 300, 400), Limit("LIMIT", 600, 700)},
         {{0, 0, 0, 100, 100}, {0, 1, 200, 300, 100}, {1, 0, 400, 600, 100}}},
        {"STUDENT opens an item like LIMIT",
         {Limit("STUDENT", 100, 150), Limit("LIMIT", 300, 310)},
         {{0, 0, 0, 100, 50}, {1, 0, 150, 300, 10}}},
        {"other names, letter case and take 9 cut nothing",
         {Limit("limit", 50, 60), Limit("9LIMIT", 70, 80), Limit("Word", 80, 90), Limit("LIMIT", 100, 120)},
         {{0, 0, 0, 100, 20}}},
        {"a limit past the sound's end stops at the end, without a pause",
         {Limit("LIMIT", 900, 6000), Limit("LIMIT", 5000, 6000)},
         {{0, 0, 0, 900, 100}, {1, 0, 1000, 1000, 0}}},
        {"a limit before the previous one's end makes an empty record",
         {Limit("LIMIT", 400, 500), Limit("LIMIT", 100, 200)},
         {{0, 0, 0, 400, 100}, {1, 0, 500, 500, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLessonRecords lesson;
        EXPECT_EQ(lesson.ParseLessonLimits(Ramp(1000), c.highlights, {}), 1);
        ExpectRecords(lesson, c.records);
    }
}

TEST(LessonCut, WithoutLimitsNothingIsMade)
{
    CLessonRecords lesson;
    QString error;
    EXPECT_EQ(lesson.ParseLessonLimits(Ramp(1000), {Limit("Word", 10, 20)}, {}, &error), 0);
    EXPECT_TRUE(lesson.m_Records.empty());
    // The error argument may be left out, and a sound without samples gives the same 0.
    EXPECT_EQ(lesson.ParseLessonLimits(LESSONSOUND{}, {}, {}), 0);
}

TEST(LessonCut, AnnotationsInsideAnItemAreTaggedAndMoved)
{
    CLessonRecords lesson;
    TEXTITEM atEnd;
    atEnd.SampleIndex = 100; // a text item at the very end of item 0 belongs to it
    TEXTITEM second;
    // Item 1 starts at 200, the end of the first limit, so 450 becomes 250 and the highlight at
    // 420 becomes 220.
    second.SampleIndex = 450;
    HIGHLIGHT word = Limit("Word", 420, 480);
    HIGHLIGHT across = Limit("Across", 90, 150);
    lesson.ParseLessonLimits(Ramp(1000), {Limit("LIMIT", 100, 200), word, across, Limit("LIMIT", 600, 700)},
                             {atEnd, second});
    ASSERT_EQ(lesson.m_TextItems.size(), 2u);
    EXPECT_EQ(lesson.m_TextItems[0].RecordIndex, 0);
    EXPECT_EQ(lesson.m_TextItems[0].SampleIndex, 100);
    EXPECT_EQ(lesson.m_TextItems[1].RecordIndex, 1);
    EXPECT_EQ(lesson.m_TextItems[1].SampleIndex, 250);
    // Two limits, one word and one crossing highlight went in; the limits are used up by the cut
    // and not kept as annotations.
    ASSERT_EQ(lesson.m_Highlights.size(), 1u); // the highlight across a limit belongs to no item
    EXPECT_EQ(lesson.m_Highlights[0].Name, u"Word");
    EXPECT_EQ(lesson.m_Highlights[0].StartIndex, 220);
    EXPECT_EQ(lesson.m_Highlights[0].RecordIndex, 1);
}

TEST(LessonTakes, StoreReplaceAndNumbering)
{
    CLessonRecords lesson;
    lesson.ParseLessonLimits(Ramp(1000), {Limit("LIMIT", 100, 200), Limit("LIMIT", 600, 700)}, {});
    const LESSONSOUND student = Ramp(500);
    EXPECT_FALSE(lesson.StoreStudentTake(student, 0, 100, 0, 0)); // take 0 is the model's
    EXPECT_FALSE(lesson.StoreStudentTake(student, 0, 600, 0, 1)); // past the student's sound
    // Nine recordings go into eight places. NextTakeNumber stays at kMaxTakes once they are used
    // up, so the ninth, with n = 8, overwrites take 8 with frames 8 to 168.
    for (int n = 0; n < 9; ++n) {
        const int take = lesson.NextTakeNumber(0);
        EXPECT_EQ(take, std::min(n + 1, kMaxTakes));
        ASSERT_TRUE(lesson.StoreStudentTake(student, n, 160 + n, 0, take));
    }
    EXPECT_EQ(lesson.GetLastTake(0), 8);
    EXPECT_EQ(lesson.GetLastTake(1), 0);
    EXPECT_EQ(lesson.CountModelItems(), 2);
    // The ninth recording replaced take 8.
    const RECORD* eighth = lesson.FindRecord(0, 8);
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->start, 8);
    // A stored take gets a pause of a fiftieth of a second at its sound's rate, 160 frames here.
    EXPECT_EQ(eighth->pause, 8000 / 50);
    EXPECT_EQ(eighth->name, u" ");
    EXPECT_EQ(FrameValue(eighth->sound, 0), 8);
    // Records stay sorted by item and take.
    for (size_t i = 1; i < lesson.m_Records.size(); ++i)
        EXPECT_LT(lesson.m_Records[i - 1].item * 10 + lesson.m_Records[i - 1].take,
                  lesson.m_Records[i].item * 10 + lesson.m_Records[i].take);
}

TEST(LessonTakes, DeleteRenumbersTheLaterTakesAndTheirAnnotations)
{
    CLessonRecords lesson;
    lesson.ParseLessonLimits(Ramp(1000), {Limit("LIMIT", 100, 200)}, {});
    const LESSONSOUND student = Ramp(500);
    // Takes 1, 2 and 3 start at student frames 10, 20 and 30, so after the renumbering a record's
    // start still tells which take it was.
    for (int take = 1; take <= 3; ++take) {
        TEXTITEM t;
        t.Text = QString::number(take);
        ASSERT_TRUE(lesson.StoreStudentTake(student, take * 10, take * 10 + 50, 0, take, {}, {t}));
    }
    // A take that does not exist and take 0, the model, are both refused.
    EXPECT_FALSE(lesson.DeleteTake(0, 5));
    EXPECT_FALSE(lesson.DeleteTake(0, 0));
    ASSERT_TRUE(lesson.DeleteTake(0, 1));
    EXPECT_EQ(lesson.GetLastTake(0), 2);
    ASSERT_NE(lesson.FindRecord(0, 1), nullptr);
    EXPECT_EQ(lesson.FindRecord(0, 1)->start, 20); // the former take 2
    EXPECT_EQ(lesson.FindRecord(0, 2)->start, 30);
    // The text of the deleted take went with it. NbImitation holds the take number, so text 2 now
    // belongs to take 1 and text 3 to take 2.
    ASSERT_EQ(lesson.m_TextItems.size(), 2u);
    for (const TEXTITEM& t : lesson.m_TextItems)
        EXPECT_EQ(t.Text.toInt(), t.NbImitation + 1); // the annotations of take 2 became take 1's
}

TEST(LessonTakes, DeleteTakesTheMarksAndFoRangesOfTheTakeAndRenumbersTheLaterOnes)
{
    // A saved lesson with takes 1..3 of item 0, each holding one free mark and one Fo range.
    CLessonRecords lesson;
    lesson.ParseLessonLimits(Ramp(1000),
                             {Limit("LIMIT", 100, 150), Limit("1LIMIT", 250, 300), Limit("2LIMIT", 400, 450),
                              Limit("3LIMIT", 550, 600)},
                             {});
    LESSONEXTRAS extras;
    // The limits leave take t at 150 t to 150 t + 100, for instance take 2 at 300 to 400. Its mark
    // lies 10 t into the take and so identifies it, while the ranges lie at 5 to 60 in their
    // takes.
    for (int take = 1; take <= 3; ++take) {
        SEGMENTATION mark;
        mark.position = 150 * take + 10 * take; // inside take `take`
        extras.marks.push_back(mark);
        TRACKINGSELECTION range;
        range.StartIndex = 150 * take + 5;
        range.EndIndex = 150 * take + 60;
        range.ZRKStartSampleIndex = range.StartIndex;
        range.ZRKEndSampleIndex = range.EndIndex;
        extras.trackingSelections.push_back(range);
    }
    lesson.CopyLessonExtras(extras);
    ASSERT_EQ(lesson.m_Segmentations.size(), 3u);
    ASSERT_EQ(lesson.m_TrackingSelections.size(), 3u);

    ASSERT_TRUE(lesson.DeleteTake(0, 2));
    // Take 2's mark (at 20 in its take) and range are gone; take 3's became take 2's.
    LESSONEXTRAS second;
    lesson.ExtrasOf(0, 2, second);
    ASSERT_EQ(second.marks.size(), 1u);
    EXPECT_EQ(second.marks[0].position, 30);
    ASSERT_EQ(second.trackingSelections.size(), 1u);
    EXPECT_EQ(second.trackingSelections[0].EndIndex, 60);
    LESSONEXTRAS first;
    lesson.ExtrasOf(0, 1, first);
    ASSERT_EQ(first.marks.size(), 1u);
    EXPECT_EQ(first.marks[0].position, 10);
    LESSONEXTRAS third;
    // Asking for a take that is gone gives empty lists.
    lesson.ExtrasOf(0, 3, third);
    EXPECT_TRUE(third.marks.empty());
    EXPECT_TRUE(third.trackingSelections.empty());
    EXPECT_EQ(lesson.m_Segmentations.size(), 2u);
    EXPECT_EQ(lesson.m_TrackingSelections.size(), 2u);
}

TEST(LessonTakes, TakeWidthFollowsTheExtent)
{
    EXPECT_EQ(TakeWidth(2 * 22050, 1.6), int32_t(3.2 * 22050)); // a 2.0 s item gives a 3.2 s take
    EXPECT_EQ(TakeWidth(0, 1.6), 0);
    EXPECT_EQ(TakeWidth(-5, 1.6), 0);
}

TEST(LessonShow, CopiesARecordOnlyIntoAMatchingSoundAndNeverPastItsEnd)
{
    CLessonRecords lesson;
    lesson.ParseLessonLimits(Ramp(1000), {Limit("LIMIT", 400, 500)}, {});
    LESSONSOUND target = Ramp(0);
    // The last argument is the largest number of frames to copy, and 0 sets no limit. The target
    // had no frames and grows to the record's 400.
    ASSERT_TRUE(lesson.CopyRecordInto(0, 0, target, 0));
    EXPECT_EQ(target.Frames(), 400u);
    ASSERT_TRUE(lesson.CopyRecordInto(0, 0, target, 100));
    // Copying replaces what the target held: with a limit of 100 it shrinks from 400 frames to
    // 100.
    EXPECT_EQ(target.Frames(), 100u);
    LESSONSOUND other = Ramp(0, 16000);
    EXPECT_FALSE(lesson.CopyRecordInto(0, 0, other, 0));
    EXPECT_FALSE(lesson.CopyRecordInto(3, 0, target, 0));
}

TEST(LessonSave, JoinedLessonLayoutAndRoundTrip)
{
    CLessonRecords lesson;
    TEXTITEM word;
    word.SampleIndex = 50;
    lesson.ParseLessonLimits(Ramp(1000), {Limit("LIMIT", 100, 300), Limit("LIMIT", 600, 650)}, {word});
    const LESSONSOUND student = Ramp(400);
    ASSERT_TRUE(lesson.StoreStudentTake(student, 0, 80, 0, 1));
    ASSERT_TRUE(lesson.StoreStudentTake(student, 100, 130, 0, 2));

    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, highlights, texts));
    // item 0 (100) + pause 200, take 1 (80) + 160, take 2 (30) + 160, item 1 (300) + 50
    EXPECT_EQ(joined.Frames(), 100u + 200 + 80 + 160 + 30 + 160 + 300 + 50);
    // Each limit starts where its record ends: take 1 is 300 to 380 with a pause of 160, take 2 is
    // 540 to 570, and item 1 is 730 to 1030 with its own pause of 50.
    const struct {
        const char* name;
        int start, end;
    } limits[] = {{"LIMIT", 100, 300}, {"1LIMIT", 380, 540}, {"2LIMIT", 570, 730}, {"LIMIT", 1030, 1080}};
    ASSERT_EQ(highlights.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(highlights[i].Name, QString::fromLatin1(limits[i].name));
        EXPECT_EQ(highlights[i].StartIndex, limits[i].start);
        EXPECT_EQ(highlights[i].EndIndex, limits[i].end);
        EXPECT_EQ(highlights[i].BackgroundOn, 1);
    }
    EXPECT_EQ(FrameValue(joined.samples, 300), 0);   // take 1 starts at frame 0 of the student
    EXPECT_EQ(FrameValue(joined.samples, 299), 0);   // silence
    EXPECT_EQ(FrameValue(joined.samples, 730), 300); // item 1 starts at model frame 300
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].SampleIndex, 50);

    CLessonRecords again;
    ASSERT_EQ(again.ParseLessonLimits(joined, highlights, texts), 1);
    ASSERT_EQ(again.m_Records.size(), lesson.m_Records.size());
    for (size_t i = 0; i < again.m_Records.size(); ++i) {
        EXPECT_EQ(again.m_Records[i].item, lesson.m_Records[i].item);
        EXPECT_EQ(again.m_Records[i].take, lesson.m_Records[i].take);
        EXPECT_EQ(again.m_Records[i].sound, lesson.m_Records[i].sound);
    }
}

TEST(LessonSave, EightBitPausesAreSilentAndTextLessonsMarkTheirEnds)
{
    CLessonRecords lesson;
    LESSONSOUND eight;
    eight.bytesPerSample = 1;
    eight.rate = 1000;
    // Unsigned 8-bit sound is silent at 0x80 and not at 0. The item is filled with 0x90, so item
    // and pause can be told apart byte by byte.
    eight.samples = QByteArray(100, char(0x90));
    lesson.ParseLessonLimits(eight, {Limit("LIMIT", 50, 60)}, {});
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(HIGHLIGHT{}, false, joined, highlights, texts));
    EXPECT_EQ(joined.samples, QByteArray(50, char(0x90)) + QByteArray(10, char(0x80)));
    // A spoken item has no pause of its own: it gets rate/20 = 50 frames of silence under its limit,
    // and cut again it keeps its whole length.
    ASSERT_TRUE(lesson.BuildJoinedLesson(HIGHLIGHT{}, true, joined, highlights, texts));
    EXPECT_EQ(joined.samples, QByteArray(50, char(0x90)) + QByteArray(50, char(0x80)));
    // The vector still held the first result; the second call has replaced it, not added to it.
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0].StartIndex, 50);
    EXPECT_EQ(highlights[0].EndIndex, 100);
    CLessonRecords reloaded;
    ASSERT_EQ(reloaded.ParseLessonLimits(joined, highlights, {}), 1);
    ASSERT_EQ(reloaded.m_Records.size(), 1u);
    EXPECT_EQ(reloaded.m_Records[0].end - reloaded.m_Records[0].start, 50);
    CLessonRecords none;
    EXPECT_FALSE(none.BuildJoinedLesson(HIGHLIGHT{}, false, joined, highlights, texts));
}
