// A lesson saved to disk (data file and WAVE) loads back into the same items and takes; sox reads
// its sound; a bad lesson file gives a reason and no lesson.
#include "common/peer_tools.h"
#include "lessons/lesson_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts lessons through a full save and load and checks what comes back. A sound is cut into
// records at its LIMIT highlights, takes and annotations are added, and the records are joined
// into one sound with new limits; that is saved, loaded and cut again by a second lesson object,
// whose contents are compared with the first. Annotations are handed over after the cut, since
// they are sorted to records by position. One test loads broken files instead and expects a
// failure that leaves the caller's sound alone.
HIGHLIGHT Limit(const char* name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = QString::fromLatin1(name);
    h.StartIndex = start;
    h.EndIndex = end;
    return h;
}

// The bytes come from a fixed seed, so each run gets the same sound, and a shorter noise equals
// the start of a longer one. Two bytes are made per frame because the samples are 16-bit mono.
LESSONSOUND Noise(int frames, uint32_t rate)
{
    LESSONSOUND s;
    s.rate = rate;
    s.samples.resize(frames * 2);
    uint32_t seed = 7;
    for (char& c : s.samples) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps;
        // the lowest one just alternates. The multiplication wraps modulo 2^32, which is well
        // defined for unsigned numbers.
        c = char(seed >> 24);
    }
    return s;
}

} // namespace

TEST(LessonFile, SaveLoadRoundTripAndSoxReadsTheSound)
{
    QTemporaryDir dir;
    CLessonRecords lesson;
    ASSERT_EQ(lesson.ParseLessonLimits(Noise(8000, 8000),
                                       {Limit("LIMIT", 3000, 3400), Limit("LIMIT", 7000, 7200)}, {}),
              1);
    // Frames 0 to 1500 of the second noise become take 1 of item 1. With the two model items that
    // makes the three records expected after loading.
    ASSERT_TRUE(lesson.StoreStudentTake(Noise(2000, 8000), 0, 1500, 1, 1));
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, highlights, texts));

    const QString path = dir.filePath(QStringLiteral("lesson.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(path, joined, highlights, texts, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lesson.wav"))));
    // The relative name points into the working directory: saving must leave no temporary sound
    // there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("TempZRKFile.wav")));

    LESSONSOUND loaded;
    std::vector<HIGHLIGHT> loadedHighlights;
    std::vector<TEXTITEM> loadedTexts;
    ASSERT_TRUE(LoadLessonFile(path, loaded, loadedHighlights, loadedTexts, error)) << error.toStdString();
    EXPECT_EQ(loaded.samples, joined.samples);
    CLessonRecords again;
    ASSERT_EQ(again.ParseLessonLimits(loaded, loadedHighlights, loadedTexts), 1);
    ASSERT_EQ(again.m_Records.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.m_Records[i].item, lesson.m_Records[i].item);
        EXPECT_EQ(again.m_Records[i].take, lesson.m_Records[i].take);
        EXPECT_EQ(again.m_Records[i].sound, lesson.m_Records[i].sound);
    }

    // soxi is asked for last, after the checks that need no outside program. With -s it prints the
    // number of samples, which for a mono sound is the number of frames.
    QV_REQUIRE_TOOL("soxi");
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {QStringLiteral("-s"), dir.filePath(QStringLiteral("lesson.wav"))});
    ASSERT_TRUE(soxi.waitForFinished(30000));
    EXPECT_EQ(soxi.exitCode(), 0);
    EXPECT_EQ(soxi.readAllStandardOutput().trimmed().toLongLong(), qint64(joined.Frames()));
}

TEST(LessonFile, BadFilesGiveAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.qv2"));
    LESSONSOUND sound;
    // An odd rate serves as a marker: if it is still 1234 after a failed load, the load has not
    // touched the caller's sound.
    sound.rate = 1234;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    QString error;
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error)); // no file
    EXPECT_FALSE(error.isEmpty());
    // A data file whose sound is missing, or names a sound outside its folder.
    ASSERT_TRUE(SaveLessonFile(path, Noise(100, 8000), {Limit("LIMIT", 50, 60)}, {}, error));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("bad.wav"))));
    // Cleared so that a text found below must come from this load and not from an earlier call.
    error.clear();
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sound.rate, 1234u);
    // A sound that is not WAVE.
    QFile junk(dir.filePath(QStringLiteral("bad.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The length is given because the text holds zero bytes. The start looks like a WAVE file, but
    // no format or data chunk follows, so a check of the first 12 bytes alone would let it
    // through.
    junk.write("RIFF\x10\0\0\0WAVEjunkjunk", 20);
    junk.close();
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error));
    EXPECT_EQ(sound.rate, 1234u);
}

namespace {

// Table items keep their times as text in seconds, while marks, contours and ranges count samples.
// At 8000 Hz, 0.100 is sample 800.
TABLEITEM Segment(const char* text, const char* start, const char* end)
{
    TABLEITEM t;
    t.text = QString::fromLatin1(text);
    t.start = QString::fromLatin1(start);
    t.end = QString::fromLatin1(end);
    return t;
}

} // namespace

TEST(LessonFile, LayersContoursMarksAndFoRangesFollowTheirItemsThroughSaveAndLoad)
{
    // Two items at 8000 Hz: [0, 3000) and [3400, 7000).
    LESSONEXTRAS extras;
    extras.layers[0].Add(Segment("a", "0.100", "0.200")); // item 0
    // 0.300 to 0.400 s is samples 2400 to 3200, and item 0 ends at 3000.
    extras.layers[0].Add(Segment("b", "0.300", "0.400")); // lies across item 0's limit: no item
    extras.layers[1].Add(Segment("c", "0.500", "0.600")); // item 1, 0.075 s after its start
    extras.layers[5].Add(Segment("d", "0.450", "0.800")); // item 1, a layer above 3
    SEGMENTITEM contour;
    contour.Type = SEGMENT_CONTOUR0;
    contour.StartSampleIndex = 4000;
    contour.EndSampleIndex = 5000;
    extras.contours = {contour};
    SEGMENTATION atEnd, inside;
    // The end of an item is exclusive for marks: 3000 is already the first sample of the limit.
    // The other mark becomes 3500 - 3400 = 100 in item 1.
    atEnd.position = 3000; // the end of item 0: no item
    inside.position = 3500;
    extras.marks = {atEnd, inside};
    TRACKINGSELECTION range;
    range.StartIndex = 100;
    range.EndIndex = 2000;
    range.ZRKStartSampleIndex = 100;
    range.ZRKEndSampleIndex = 2000;
    extras.trackingSelections = {range};

    CLessonRecords lesson;
    ASSERT_EQ(lesson.ParseLessonLimits(Noise(8000, 8000),
                                       {Limit("LIMIT", 3000, 3400), Limit("LIMIT", 7000, 7200)}, {}),
              1);
    // An annotation goes to the item that holds the whole of it and is then stored relative to
    // that item's start: the contour at 4000 becomes 4000 - 3400 = 600.
    lesson.CopyLessonExtras(extras);
    ASSERT_EQ(lesson.m_LayerItems[0].size(), 1u);
    EXPECT_EQ(lesson.m_LayerItems[0][0].item.start, QStringLiteral("0.100"));
    ASSERT_EQ(lesson.m_LayerItems[1].size(), 1u);
    EXPECT_EQ(lesson.m_LayerItems[1][0].itemNumber, 1);
    EXPECT_EQ(lesson.m_LayerItems[1][0].item.start, QStringLiteral("0.075")); // relative to its item
    EXPECT_EQ(lesson.m_LayerItems[1][0].item.end, QStringLiteral("0.175"));
    EXPECT_EQ(lesson.m_LayerItems[5].size(), 1u);
    ASSERT_EQ(lesson.m_Segmentations.size(), 1u);
    EXPECT_EQ(lesson.m_Segmentations[0].position, 100);
    EXPECT_EQ(lesson.m_Segmentations[0].value1, 1);

    LESSONEXTRAS shown;
    lesson.ExtrasOf(1, 0, shown);
    ASSERT_EQ(shown.contours.size(), 1u);
    EXPECT_EQ(shown.contours[0].StartSampleIndex, 600);
    EXPECT_EQ(shown.layers[1].GetSize(), 1);
    lesson.ExtrasOf(0, 0, shown);
    ASSERT_EQ(shown.trackingSelections.size(), 1u);
    EXPECT_EQ(shown.layers[0].GetSize(), 1);

    // A take of item 0 goes between the two items of the saved sound; item 1's annotations follow it.
    ASSERT_TRUE(lesson.StoreStudentTake(Noise(1600, 8000), 0, 1600, 0, 1));
    LESSONEXTRAS joinedExtras;
    // The flag has to be the one given to BuildJoinedLesson below: it changes the pauses between
    // the records, and annotations laid out with other pauses would miss their items.
    lesson.JoinedExtras(false, joinedExtras);
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, highlights, texts));
    // Item 1 starts at 3000 + 400 (its pause) + 1600 + 160 (the take and its pause) = 5160.
    ASSERT_EQ(joinedExtras.layers[1].GetSize(), 1);
    EXPECT_EQ(joinedExtras.layers[1][0].start, QStringLiteral("0.720")); // (5160 + 600) / 8000
    EXPECT_EQ(joinedExtras.layers[5].GetSize(), 0);                      // only layers 0..3 are rebuilt
    ASSERT_EQ(joinedExtras.contours.size(), 1u);
    // Moved by the same 5160 as the layer segment: 5160 + 600.
    EXPECT_EQ(joinedExtras.contours[0].StartSampleIndex, 5760);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extras.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(path, joined, highlights, texts, error, &joinedExtras)) << error.toStdString();
    LESSONSOUND loaded;
    std::vector<HIGHLIGHT> loadedHighlights;
    std::vector<TEXTITEM> loadedTexts;
    LESSONEXTRAS loadedExtras;
    ASSERT_TRUE(LoadLessonFile(path, loaded, loadedHighlights, loadedTexts, error, &loadedExtras))
        << error.toStdString();
    CLessonRecords again;
    ASSERT_EQ(again.ParseLessonLimits(loaded, loadedHighlights, loadedTexts), 1);
    again.CopyLessonExtras(loadedExtras);
    EXPECT_EQ(again.CountModelItems(), 2);
    EXPECT_EQ(again.GetLastTake(0), 1);
    ASSERT_EQ(again.m_LayerItems[1].size(), 1u);
    EXPECT_EQ(again.m_LayerItems[1][0].itemNumber, 1);
    // 0.720 s less the item's new start, 5160 / 8000 = 0.645 s, gives 0.075 again.
    EXPECT_EQ(again.m_LayerItems[1][0].item.start, QStringLiteral("0.075"));
    EXPECT_EQ(again.m_LayerItems[0].size(), 1u);
    ASSERT_EQ(again.m_SegmentItems.size(), 1u);
    EXPECT_EQ(again.m_SegmentItems[0].StartSampleIndex, 600);
    EXPECT_EQ(again.m_TrackingSelections.size(), 1u);
}

TEST(LessonFile, AMorphedTakesSynthesisSegmentsAreSavedAndComeBackToTheirTake)
{
    // Item 0 [0, 3000), item 1 [3400, 7000); take 1 of item 0 with the Fo and time segments of its
    // morphing, positions relative to the take.
    CLessonRecords lesson;
    ASSERT_EQ(lesson.ParseLessonLimits(Noise(8000, 8000),
                                       {Limit("LIMIT", 3000, 3400), Limit("LIMIT", 7000, 7200)}, {}),
              1);
    ASSERT_TRUE(lesson.StoreStudentTake(Noise(1600, 8000), 0, 1600, 0, 1));
    SEGMENTITEM fo;
    fo.Type = SEGMENT_FZERO;
    fo.StartSampleIndex = 200;
    fo.EndSampleIndex = 900;
    fo.StartValue = 1200;
    fo.EndValue = 1500;
    SEGMENTITEM time;
    time.Type = SEGMENT_TIME;
    time.StartSampleIndex = 900;
    time.EndSampleIndex = 1400;
    time.StartValue = 80;
    time.EndValue = 120;
    // Positions count from the start of the take. The take starts at 3000 + 400 = 3400 in the
    // joined sound, so the Fo segment lies at 3600 to 4300 there and has to come back as 200 to
    // 900.
    lesson.SetSegments(0, 1, {fo, time});

    LESSONEXTRAS joinedExtras;
    lesson.JoinedExtras(false, joinedExtras);
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, highlights, texts));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("morphed.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(path, joined, highlights, texts, error, &joinedExtras)) << error.toStdString();
    LESSONSOUND loaded;
    std::vector<HIGHLIGHT> loadedHighlights;
    std::vector<TEXTITEM> loadedTexts;
    LESSONEXTRAS loadedExtras;
    ASSERT_TRUE(LoadLessonFile(path, loaded, loadedHighlights, loadedTexts, error, &loadedExtras))
        << error.toStdString();
    CLessonRecords again;
    ASSERT_EQ(again.ParseLessonLimits(loaded, loadedHighlights, loadedTexts), 1);
    again.CopyLessonExtras(loadedExtras);
    ASSERT_EQ(again.GetLastTake(0), 1);
    const std::vector<SEGMENTITEM> segments = again.SegmentsOf(0, 1);
    // The two segments touch at 900 but stay separate and in order, Fo before time.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].Type, SEGMENT_FZERO);
    EXPECT_EQ(segments[0].StartSampleIndex, 200);
    EXPECT_EQ(segments[0].EndSampleIndex, 900);
    EXPECT_EQ(segments[0].EndValue, 1500);
    EXPECT_EQ(segments[1].Type, SEGMENT_TIME);
    EXPECT_EQ(segments[1].StartSampleIndex, 900);
    EXPECT_EQ(segments[1].EndValue, 120);
    // The model items got none of them, and a model item's document shows no synthesis segment.
    EXPECT_TRUE(again.SegmentsOf(0, 0).empty());
    EXPECT_TRUE(again.SegmentsOf(1, 0).empty());
}
