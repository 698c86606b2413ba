// A lesson saved to disk (data file and WAVE) loads back into the same items and takes; sox reads
// its sound; a bad lesson file gives a reason and no lesson.
#include "common/peer_tools.h"
#include "lessons/lesson_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

HIGHLIGHT Limit(const char* name, int32_t start, int32_t end)
{
    HIGHLIGHT h;
    h.Name = QString::fromLatin1(name);
    h.StartIndex = start;
    h.EndIndex = end;
    return h;
}

LESSONSOUND Noise(int frames, uint32_t rate)
{
    LESSONSOUND s;
    s.rate = rate;
    s.samples.resize(frames * 2);
    uint32_t seed = 7;
    for (char& c : s.samples) {
        seed = seed * 1103515245u + 12345u;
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
    ASSERT_TRUE(lesson.StoreStudentTake(Noise(2000, 8000), 0, 1500, 1, 1));
    LESSONSOUND joined;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    ASSERT_TRUE(lesson.BuildJoinedLesson(lesson.LimitTemplate(), false, joined, highlights, texts));

    const QString path = dir.filePath(QStringLiteral("lesson.qv2"));
    QString error;
    ASSERT_TRUE(SaveLessonFile(path, joined, highlights, texts, error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lesson.wav"))));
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
    sound.rate = 1234;
    std::vector<HIGHLIGHT> highlights;
    std::vector<TEXTITEM> texts;
    QString error;
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error)); // no file
    EXPECT_FALSE(error.isEmpty());
    // A data file whose sound is missing, or names a sound outside its folder.
    ASSERT_TRUE(SaveLessonFile(path, Noise(100, 8000), {Limit("LIMIT", 50, 60)}, {}, error));
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("bad.wav"))));
    error.clear();
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sound.rate, 1234u);
    // A sound that is not WAVE.
    QFile junk(dir.filePath(QStringLiteral("bad.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF\x10\0\0\0WAVEjunkjunk", 20);
    junk.close();
    EXPECT_FALSE(LoadLessonFile(path, sound, highlights, texts, error));
    EXPECT_EQ(sound.rate, 1234u);
}
