// Text lessons: the lines that make items, the displayed text without tags, the speech text with
// its real encoding, and one spoken model record per line.
#include "common/peer_tools.h"
#include "lessons/text_lesson.h"
#include "platform/rtf_store.h"
#include "platform/speech_voices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextLesson, LinesTagsAndSpeechText)
{
    const QString text = QStringLiteral("Bonjour\n\n   \n\t\nle <emphasis>chat</emphasis> noir\r\nfin");
    const QStringList lines = TextLessonLines(text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"Bonjour");
    EXPECT_EQ(DisplayedLessonLine(lines[1]), u"le chat noir");
    EXPECT_EQ(TextLessonSpeechText(lines[1]),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\nle <emphasis>chat</emphasis> noir");
    EXPECT_TRUE(TextLessonLines(QStringLiteral(" \n\t\n")).isEmpty());
}

TEST(TextLesson, ReadsTheRtfFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.rtf"));
    ASSERT_TRUE(qv::RtfStore::Save(path, QStringLiteral("Été\nun deux")));
    QString text;
    ASSERT_TRUE(ReadTextLessonFile(path, text));
    EXPECT_EQ(TextLessonLines(text), (QStringList{QStringLiteral("Été"), QStringLiteral("un deux")}));
    EXPECT_FALSE(ReadTextLessonFile(dir.filePath(QStringLiteral("none.rtf")), text));
}

TEST(TextLesson, EveryLineBecomesAModelRecordOfItsOwn)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    QV_REQUIRE_PEER(!voices.empty(), "eSpeak NG voices");
    QString voice;
    for (const qv::SpeechVoice& v : voices)
        if (voice.isEmpty() && v.language.startsWith(QStringLiteral("en")))
            voice = v.identifier;
    if (voice.isEmpty())
        voice = voices.front().identifier;
    CLessonRecords lesson;
    QString error;
    const QStringList lines =
        TextLessonLines(QStringLiteral("one two\nthree <emphasis>four</emphasis>\nfive"));
    ASSERT_EQ(BuildTextLessonRecords(lines, voice, lesson, &error), 3) << error.toStdString();
    ASSERT_EQ(lesson.m_Records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const RECORD& r = lesson.m_Records[size_t(i)];
        EXPECT_EQ(r.item, i);
        EXPECT_EQ(r.take, 0);
        EXPECT_EQ(r.start, 0);
        EXPECT_GT(r.end, int32_t(r.rate / 10));
        EXPECT_EQ(r.sound.size(), r.end * 2);
    }
    EXPECT_EQ(lesson.CountModelItems(), 3);
    // The words are shown without the tags, over their own item.
    bool four = false;
    for (const TEXTITEM& t : lesson.m_TextItems) {
        EXPECT_FALSE(t.Text.contains(u'<'));
        if (t.Text == u"four")
            four = t.RecordIndex == 1;
    }
    EXPECT_TRUE(four);
}
