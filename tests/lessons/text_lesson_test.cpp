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
    // Each item holds its speech layers: phones on layer 0, one word segment per word on layer 1.
    int words[3] = {0, 0, 0};
    for (const TABLEITEMEX& w : lesson.m_LayerItems[1]) {
        ASSERT_TRUE(w.itemNumber >= 0 && w.itemNumber < 3);
        EXPECT_EQ(w.take, 0);
        words[w.itemNumber] += w.item.text != u"_" ? 1 : 0;
    }
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 1);
    EXPECT_FALSE(lesson.m_LayerItems[0].empty());
}

TEST(TextLesson, LettersFollowTheWordSegments)
{
    const auto segment = [](const char* text, const char* start, const char* end) {
        TABLEITEM t;
        t.text = QString::fromLatin1(text);
        t.start = QString::fromLatin1(start);
        t.end = QString::fromLatin1(end);
        return t;
    };
    // "ab cd" over: "ab" at 0.1 s, a pause "_" at 0.3 s, "cd" at 0.5 s; every letter 4 pixels wide,
    // 10 frames a pixel: each letter advances by 4 x 2.5 x 10 = 100 frames.
    const std::vector<TABLEITEM> words{segment("ab", "0.100", "0.300"), segment("_", "0.300", "0.500"),
                                       segment("cd", "0.500", "0.700")};
    const auto width = [](QChar) { return 4; };
    std::vector<TEXTITEM> letters = PlaceLessonLetters(QStringLiteral("ab cd"), words, 1000, 10.0, width, 2);
    ASSERT_EQ(letters.size(), 4u); // the blank gets no item
    const int32_t at[4] = {100, 200, 500, 600};
    const char* text[4] = {"a", "b", "c", "d"};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(letters[k].SampleIndex, at[k]) << k;
        EXPECT_EQ(letters[k].Text, QString::fromLatin1(text[k]));
        EXPECT_EQ(letters[k].RecordIndex, 2);
    }
    // A blank on the last segment is placed like a letter.
    letters = PlaceLessonLetters(QStringLiteral("a b"), {segment("a", "0.000", "0.100")}, 1000, 10.0, width, 0);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[1].Text, QStringLiteral(" "));
    EXPECT_EQ(letters[2].SampleIndex, 200);
    EXPECT_TRUE(PlaceLessonLetters(QStringLiteral("ab"), {}, 1000, 10.0, width, 0).empty());
}

TEST(TextLesson, LettersKeepTheRtfCharacterFormats)
{
    // Red italic "jour", a tagged word, an underlined word, an escaped and a Unicode letter, a skipped
    // destination.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;"
                           "\\red0\\green0\\blue200;}\\f0 Bon{\\cf1\\i jour} <emph>le</emph> \\ul monde"
                           "\\ulnone\\par{\\*\\generator x;}\\cf2 caf\\u233? d\\'e9j\\'e0\\par}";
    const FORMATTEDTEXT text = ReadRtfLetterFormats(rtf);
    EXPECT_EQ(text.text, QStringLiteral("Bonjour <emph>le</emph> monde\ncaf\u00e9 d\u00e9j\u00e0\n"));
    ASSERT_EQ(text.formats.size(), size_t(text.text.size()));
    const std::vector<LETTERFORMAT> first = FormatsOfShownLine(text, QStringLiteral("Bonjour le monde"));
    ASSERT_EQ(first.size(), 16u);
    struct Case {
        size_t letter;
        bool hasColour;
        uint32_t colour;
        bool italic, underline;
    };
    const Case cases[] = {{0, false, 0, false, false},      // "B"
                          {3, true, 0x0000FF, true, false}, // "j" red italic
                          {6, true, 0x0000FF, true, false}, // "r"
                          {8, false, 0, false, false},      // "l" (tags gone)
                          {11, false, 0, false, true},      // "m" underlined
                          {15, false, 0, false, true}};     // "e"
    for (const Case& c : cases) {
        EXPECT_EQ(first[c.letter].hasColour, c.hasColour) << c.letter;
        EXPECT_EQ(first[c.letter].colour, c.colour) << c.letter;
        EXPECT_EQ(first[c.letter].italic, c.italic) << c.letter;
        EXPECT_EQ(first[c.letter].underline, c.underline) << c.letter;
    }
    const std::vector<LETTERFORMAT> second = FormatsOfShownLine(text, QStringLiteral("caf\u00e9"));
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[3].colour, 0xC80000u); // blue 200
    EXPECT_TRUE(FormatsOfShownLine(text, QStringLiteral("absent")).empty());

    // The letters placed over the words take the formats of their characters.
    TABLEITEM word;
    word.text = QStringLiteral("Bonjour");
    word.start = QStringLiteral("0.000");
    word.end = QStringLiteral("0.500");
    const std::vector<TEXTITEM> letters = PlaceLessonLetters(
        QStringLiteral("Bonjour"), {word}, 1000, 1.0, [](QChar) { return 1; }, 0,
        FormatsOfShownLine(text, QStringLiteral("Bonjour")));
    ASSERT_EQ(letters.size(), 7u);
    EXPECT_EQ(letters[0].Font.lfItalic, 0);
    EXPECT_EQ(letters[4].Font.lfItalic, 1);
    EXPECT_EQ(letters[4].Color, 0x0000FFu);

    // Broken RTF still gives letters with one format each.
    for (const char* broken :
         {"{{{{\\plain\\cf9 x}", "\\", "{\\'4", "\\u-4000000000000 y", "}}}}z{\\colortbl ;;;"})
        EXPECT_EQ(ReadRtfLetterFormats(broken).formats.size(),
                  size_t(ReadRtfLetterFormats(broken).text.size()))
            << broken;
}
