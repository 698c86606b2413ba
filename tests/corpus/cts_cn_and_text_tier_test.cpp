// CTS-CN transcriptions and plain text as one tier: speakers and their names, times as written,
// UTF-8 texts by the file's name, files that are not in the format, the layer limit, and UTF-16 text.
#include <gtest/gtest.h>

#include "corpus/cts_cn_reader.h"
#include "corpus/plain_text_tier.h"

TEST(CtsCnReader, RecordsToSpeakerLayers)
{
    // The line without a time pair continues the record before it and is joined with no blank,
    // giving "twolines". The record whose second field is 0 and the one with a single time give
    // neither a segment nor a layer.
    const QByteArray bytes("[0.00,1.50]\tA\tF\tone\r\n[1.50,2.75]\tB\tM\ttwo\nlines\n[3,4]\t0\tX\tnobody\n"
                           "[5]\tA\tF\tbad, order\n[6.0,7.25]\tA\tF\tthree\n");
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    ASSERT_EQ(CCtsCnReader::ParseCtsCn(bytes, false, bank, read), QString());
    ASSERT_EQ(read.m_nLayerCount, 2);
    // Layers follow the order in which speakers first appear. The single-letter speaker A, on
    // layer 1, becomes "XX1A", with "X1A" as its short form.
    EXPECT_EQ(read.m_aNames[0], (LAYERNAMES{"XX1A", "XX1A", "X1A"}));
    EXPECT_EQ(read.m_aNames[1], (LAYERNAMES{"XX2B", "XX2B", "X2B"}));
    const struct {
        int layer, index;
        const char* text;
        const char* start;
        const char* end;
        const char* duration;
    } rows[] = {{0, 0, "one", "0.00", "1.50", "1.500"},
                {1, 0, "twolines", "1.50", "2.75", "1.250"},
                {0, 1, "three", "6.0", "7.25", "1.250"}};
    // The third usable record goes back to layer 0 because speaker A already has it. The sizes are
    // asserted so that the row lookups below stay in range.
    ASSERT_EQ(bank[0].GetSize(), 2);
    ASSERT_EQ(bank[1].GetSize(), 1);
    for (const auto& r : rows) {
        const TABLEITEM& item = bank[r.layer][r.index];
        EXPECT_EQ(item.text, QLatin1String(r.text));
        EXPECT_EQ(item.start, QLatin1String(r.start));
        EXPECT_EQ(item.end, QLatin1String(r.end));
        // Start and end keep the digits of the file, such as "6.0", while the duration is computed
        // and written with three decimals: 7.25 - 6.0 gives "1.250".
        EXPECT_EQ(item.duration, QLatin1String(r.duration));
        EXPECT_EQ(item.channel, QStringLiteral("M"));
    }
}

TEST(CtsCnReader, TextsAreUtf8ByTheFileName)
{
    // Both inputs hold UTF-8 bytes but reach the right text by different routes, chosen by the
    // flag. With false, C3 A9 is first read as two 8-bit characters and then put back together as
    // one.
    const struct {
        QByteArray bytes;
        bool utf8;
        QString text;
    } cases[] = {
        // A CTS-CN file: UTF-8 Chinese.
        {QByteArray("[0,1]\tspeakerA\tF\t\xE4\xBD\xA0\xE5\xA5\xBD\n"), true, QStringLiteral("\u4F60\u597D")},
        // Another name: 8-bit text, with the mis-decoded sequences repaired.
        {QByteArray("[0,1]\tspeakerA\tF\tcaf\xC3\xA9\n"), false, QStringLiteral("caf\u00E9")},
    };
    for (const auto& c : cases) {
        CLayerBank bank;
        TRANSCRIPTIONREAD read;
        ASSERT_EQ(CCtsCnReader::ParseCtsCn(c.bytes, c.utf8, bank, read), QString());
        ASSERT_EQ(bank[0].GetSize(), 1);
        EXPECT_EQ(bank[0][0].text, c.text) << c.utf8;
        EXPECT_EQ(read.m_aNames[0].m_strTitle, QStringLiteral("speakerA"));
    }
    EXPECT_TRUE(CCtsCnReader::IsCtsCnPath(QStringLiteral("/corpus/CTS-CN/a.txt")));
    EXPECT_FALSE(CCtsCnReader::IsCtsCnPath(QStringLiteral("/corpus/cts/a.txt")));
}

TEST(CtsCnReader, RefusedFilesLeaveTheLayers)
{
    // Each record names a new speaker, spk0 to spk96, so the reader runs out of layers although
    // every line is well formed.
    QByteArray many;
    for (int i = 0; i < 97; ++i)
        many += QStringLiteral("[%1,%2]\tspk%1\tF\tx\n").arg(i).arg(i + 1).toLatin1();
    const struct {
        const char* name;
        QByteArray bytes;
        // Tells a file with no usable record apart from one that is in the format but cannot be
        // held; both return a message.
        bool notInFormat;
    } cases[] = {
        {"no time pair", QByteArray("just words, and ] then [ nothing"), true},
        {"empty", QByteArray(), true},
        {"more speakers than layers", many, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank;
        TABLEITEM kept;
        kept.text = QStringLiteral("kept");
        bank[0].Add(kept);
        // The whole bank is compared afterwards, so a refused file may neither clear layers nor
        // leave the speakers it had placed before it failed.
        const CLayerBank before = bank;
        TRANSCRIPTIONREAD read;
        bool notInFormat = false;
        EXPECT_FALSE(CCtsCnReader::ParseCtsCn(c.bytes, false, bank, read, &notInFormat).isEmpty());
        EXPECT_EQ(notInFormat, c.notInFormat);
        EXPECT_EQ(bank, before);
    }
}

TEST(PlainTextTier, OneSegmentOverTheSpeech)
{
    const struct {
        const char* name;
        QByteArray bytes;
        // Sample positions and their rate: 33075 / 22050 gives the start "1.500" and 44100 / 22050
        // the end "2.000". In the last case 4432050 * 1000 is beyond 32 bits, so the milliseconds
        // need wider arithmetic. The UTF-16 inputs carry an explicit size because a zero byte
        // would otherwise end them.
        uint32_t begin, end, rate;
        const char* text;
        const char* start;
        const char* endText;
    } cases[] = {
        {"three lines run together", QByteArray("one\r\ntwo\nthree\n"), 33075, 44100, 22050, "onetwothree",
         "1.500", "2.000"},
        {"UTF-16 big-endian, odd length", QByteArray("\xFE\xFF\0A\0B\0C", 8), 0, 100, 100, "ABC", "0.000",
         "1.000"},
        {"UTF-16 keeps its high bytes", QByteArray("\xFE\xFF\x4F\x60\x59\x7D", 6), 0, 10, 10, "\u4F60\u597D",
         "0.000", "1.000"},
        {"long sound keeps its milliseconds", QByteArray("x"), 4432050, 4432051, 44100, "x", "100.500",
         "100.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerBank bank;
        // Puts a row in a layer that the text does not use, to show that the tier replaces the
        // whole bank.
        bank[5].Add(TABLEITEM{});
        TRANSCRIPTIONREAD read;
        CPlainTextTier::ParseTxtTier(CPlainTextTier::DecodePlainText(c.bytes), c.begin, c.end, c.rate, bank,
                                     read);
        EXPECT_EQ(read.m_aNames[0], (LAYERNAMES{"TXT", "TXT", "TXT"}));
        EXPECT_EQ(bank[5].GetSize(), 0);
        ASSERT_EQ(bank[0].GetSize(), 1);
        EXPECT_EQ(bank[0][0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(bank[0][0].start, QLatin1String(c.start));
        EXPECT_EQ(bank[0][0].end, QLatin1String(c.endText));
    }
    CLayerBank bank;
    TRANSCRIPTIONREAD read;
    // Empty text adds no segment, yet the layer still gets its name.
    CPlainTextTier::ParseTxtTier(QString(), 0, 100, 100, bank, read);
    EXPECT_EQ(bank[0].GetSize(), 0);
    EXPECT_EQ(read.m_aNames[0].m_strTitle, QStringLiteral("TXT"));
}
