// The data file's text: every block written and read back equal, escaping of awkward texts, the
// golden forms of the blocks, the older forms a reader still takes, and broken files that must be
// refused without touching what they were read into.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "datafiles/alignment_xml.h"
#include "datafiles/data_file_text.h"

namespace df = qv::datafile;

namespace {

// Builds a document record with awkward values in each kind of block, writes it as text and
// compares what the reader returns. The Make functions supply single records, FullContent
// assembles them, Build writes with a fixed rate and date, and Read parses into a fresh record.
// Most checks are round trips, while golden strings pin the exact form and hand-made texts
// exercise old, damaged or out-of-range input. Refusal tests start from a filled record, so that a
// partial write into it would show. The fixed date keeps the header the same on every run.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9));

// Labels that broke the unescaped format, and characters outside any 8-bit code page.
const QStringList kAwkward = {QStringLiteral("say \"hi\""),
                              QStringLiteral("a < b & c > d"),
                              QStringLiteral("end</UNIT> and </Text> here"),
                              QStringLiteral("&amp; stays &amp;"),
                              QStringLiteral("αβγ ʃʒŋ ɑ̃"),
                              QString::fromUtf8("emoji 😀 ok"),
                              QStringLiteral("line\r\nbreak\rand\ttab\nend"),
                              QStringLiteral("<TextItem>"),
                              QStringLiteral("xml version= TimeStamp Value")};

// The values depend on i so that items mixed up or read out of order compare unequal. With the six
// items of FullContent the curve types are 0, 1, 2, 7, 4 and 0, which covers both worded values
// and one that must be written as a number.
TEXTITEM MakeTextItem(int i)
{
    TEXTITEM t;
    t.Layer = i % 3;
    t.StereoSide = i % 2;
    t.SampleIndex = 100 * i;
    t.CurveType = i == 3 ? 7 : i % 5; // 7 has no word
    t.Position = 40 + i;
    // A negative height goes through the file as an unsigned number: for i = 0 the value -12 is
    // written as 4294967284 and must come back as -12.
    t.Font.lfHeight = -(12 + i);
    t.Font.lfWidth = i;
    t.Font.lfEscapement = 900;
    t.Font.lfOrientation = -900; // written "%u", read back exactly
    t.Font.lfWeight = 700;
    t.Font.lfItalic = 1;
    t.Font.lfUnderline = uint8_t(i % 2);
    t.Font.lfStrikeOut = 1;
    t.Font.lfCharSet = 161;
    t.Font.lfOutPrecision = 3;
    t.Font.lfClipPrecision = 2;
    t.Font.lfQuality = 5;
    t.Font.lfPitchAndFamily = 34;
    t.Font.lfFaceName = QStringLiteral("Doulos <SIL> & co");
    t.Color = 0x123456u + uint32_t(i);
    t.RecordIndex = i;
    t.NbImitation = 2 * i;
    // Only item 1 has a negative width, which tests the sign of this field beside ordinary values.
    t.ScreenWidth = i == 1 ? -1 : 800;
    t.ScreenHeight = 600;
    t.Text = kAwkward[i % kAwkward.size()];
    t.URL = QStringLiteral("http://example.org/?a=1&b=\"2\"");
    return t;
}

// Starts lie half a second apart at 22050 Hz, so the four highlights of FullContent begin at 0,
// 11025, 22050 and 33075, all inside its 44100 samples. A start at or past the end would not be
// written and the round trip would fail.
HIGHLIGHT MakeHighlight(int i)
{
    HIGHLIGHT h;
    h.Name = i == 0 ? QStringLiteral("LIMIT") : kAwkward[i % kAwkward.size()];
    h.StartIndex = 11025 * i;
    h.EndIndex = 11025 * i + 500;
    // The time texts must be derived from the indices with the same rate that Build uses. For i =
    // 1 they are "0.500" and "0.522", since 11525 / 22050 = 0.5226 is cut to three decimals.
    h.StartTime = df::FormatSampleSeconds(uint32_t(h.StartIndex), 22050);
    h.EndTime = df::FormatSampleSeconds(uint32_t(h.EndIndex), 22050);
    h.StereoSide = 1;
    h.FZeroWidth = 3;
    h.Glissando = 1;
    h.GlissandoThreshold = -1; // 4294967295 in the file
    h.FZeroColor = 0x0000FF;
    h.IntensityColor = 0x00FF00;
    h.WaveColor = 0xFF0000;
    h.SpectroColor = 0x808080;
    h.BackgroundColor = 0xFFFFFF;
    h.FZeroOn = 1;
    h.IntensityOn = 0;
    h.WaveOn = 1;
    h.SpectroOn = 0;
    h.BackgroundOn = 1;
    h.DottedOn = 1;
    h.RecordIndex = 4;
    h.NbImitation = 5;
    // The label after the one used for Name, so that a reader that swapped the two fields would be
    // noticed.
    h.Text = kAwkward[(i + 1) % kAwkward.size()];
    h.URL = QStringLiteral("file:///a&b");
    return h;
}

// The type and the index are separate because the same record serves both contours and synthesis
// segments. The highest index used is 9, giving samples 10000 to 11000, still inside the sound of
// FullContent.
SEGMENTITEM MakeSegment(int type, int i)
{
    SEGMENTITEM s;
    s.Type = type;
    s.Start = 1;
    s.Color = 0x00A0B0u + uint32_t(type);
    s.Width = 2 + i;
    s.Deep = 1;
    s.StartSampleIndex = 1000 * (i + 1);
    s.StartValue = -120;
    s.EndSampleIndex = 1000 * (i + 2);
    s.EndValue = 240;
    s.FormantWidthValue = -3;
    s.FormantIntensityValue = 7;
    s.StartIntensity = -40;
    s.EndIntensity = 60;
    s.SpectroIntensity = 1;
    s.RecordIndex = 9;
    s.NbImitation = 8;
    s.Name = kAwkward[size_t(i) % kAwkward.size()];
    return s;
}

// Method, bounds and rank vary, and the other fields are fixed at values that test special paths.
// The rank also picks the window type, so rank 9 gives the one without a word.
TRACKINGSELECTION MakeRange(int method, int start, int end, int rank)
{
    TRACKINGSELECTION r;
    r.TrackingRank = rank;
    r.FZeroTracking = method;
    r.StartIndex = start;
    r.EndIndex = end;
    r.ProcessZeroTreshold = -20;
    r.ProcessWindowType = rank % 10; // 9 has no word
    r.AutoType = 1;
    r.AutoWindowType = 4;
    r.FZeroPreset = 3; // no word: the default record's value
    // Written from a signed field and expected back as -1, so the unsigned form in the file must
    // not be clamped.
    r.ZRKEndSampleIndex = -1;
    return r;
}

// A document with every kind of content the file keeps.
DATAFILECONTENT FullContent()
{
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("talk & \"friends\".wav");
    for (int i = 0; i < 6; ++i)
        c.textItems.push_back(MakeTextItem(i));
    for (int i = 0; i < 4; ++i)
        c.highlights.push_back(MakeHighlight(i));
    // The size is taken before the record is added, so the second argument runs from 0 to 5 and
    // gives each contour its own position, width and name. Type 30 lies outside the named types
    // and must survive as a number.
    for (int type : {10, 11, 21, 15, 3, 30})
        c.contours.push_back(MakeSegment(type, int(c.contours.size())));
    for (int type = 0; type <= 9; ++type)
        c.syntheSegments.push_back(MakeSegment(type, type));
    c.glissandoConstant = 320;
    // The marks keep their default layer. A mark bound to a layer is left out by the writer, so
    // setting one here would break the comparison of the lists.
    for (int p : {5, 400, 9000}) {
        SEGMENTATION m;
        m.position = p;
        c.blueMarks.push_back(m);
        c.syntheMarks.push_back(m);
    }
    // The first record covers the whole sound, and its end of 44100 equals the default frame count
    // of Build. Changing one without the other would change which records are written.
    c.trackingSelections.push_back(MakeRange(0, 0, 44100, 0));
    c.trackingSelections.push_back(MakeRange(FOMETHOD_PERIOD, 100, 2000, 1));
    c.trackingSelections.push_back(MakeRange(FOMETHOD_LPC, 3000, 9000, 2));
    c.trackingSelections.push_back(MakeRange(FOMETHOD_AUTOCORRELATION, 5, 400, 9));
    c.pitchMarks = {150, 300, 1999, 2000};
    // Zeros at items 1, 2 and 15 stand among non-zero values, so a reader that skipped zeros would
    // shift the later items or leave old values in place.
    for (int i = 0; i < BANDPASS_ITEMS; ++i)
        c.bandPass[size_t(i)] = (i == 1 || i == 2 || i == 15) ? 0 : 10 + i;
    c.bandFreqMin = 450;
    c.bandFreqMax = 7000;
    // Only some display fields leave their defaults, spread over switches, sizes, colours and a
    // negative position. The value 0xFFFFFFFF checks that a colour field keeps all 32 bits.
    c.display.WaveOn = 0;
    c.display.Wave2Size = 33;
    c.display.Wave1Color = 0xABCDEF;
    c.display.IntensityFull = 0;
    c.display.Time2PrintSpectroCombColor = 0x010203;
    c.display.FZero2Position = -5;
    c.display.DisplayDot2 = 1;
    c.display.FZero2CepstrumColor = 0xFFFFFFFF;
    c.layerTextColor = 0x00FF00FF;
    // Each type gets a colour of its own, 0x100007 for type 0 and 0x200007 for type 1, so that two
    // entries exchanged by the reader cannot go unnoticed.
    for (int i = 0; i < kSynthesisSegmentTypes; ++i)
        c.synthesisColors[size_t(i)] = 0x100000u * uint32_t(i + 1) + 7;
    for (int i = 0; i < kContourTypeCount; ++i) {
        c.annotation.SegmentContourColor[size_t(i)] = 0x010101u * uint32_t(i);
        c.annotation.SegmentContourWidth[size_t(i)] = i + 1;
        c.annotation.ContourName[size_t(i)] = i == 4 ? QStringLiteral("C<4>&\"x\"") : QStringLiteral("T%1").arg(i);
    }
    c.annotation.ProsodicStructureColor = 0x0A0B0C;
    c.annotation.ProsodicStructureBlockColor = 0x0D0E0F;
    c.annotation.ProsodicStructureWidth = 4;

    CLayerBank layers;
    // The duration is computed from the same time texts that are stored, so "1.25" to "2.000"
    // gives "0.750". Only layer 1 carries a tag, and its ampersand tests escaping inside an
    // attribute.
    const auto add = [&](int L, const QString& text, const char* start, const char* end) {
        TABLEITEM item;
        item.text = text;
        item.start = QString::fromLatin1(start);
        item.end = QString::fromLatin1(end);
        item.channel = QStringLiteral("M");
        item.duration = FormatSegmentDuration(ReadTimeText(item.start), ReadTimeText(item.end));
        item.tag = L == 1 ? QStringLiteral("N&V") : QString();
        layers[L].Add(item);
    };
    // The segments are added out of time order across the layers, so the order of the units must
    // come from CollectLayerUnits. The starts "1.250" and "1.25" are equal as times but differ as
    // text, which tests both the tie and the keeping of the original spelling.
    add(0, kAwkward[0], "0.750", "1.000");
    add(0, kAwkward[1], "1.250", "1.500");
    add(5, kAwkward[2], "0.500", "0.750");
    add(1, kAwkward[4], "1.25", "2.000");
    add(95, kAwkward[5], "0.000", "0.500");
    add(1, kAwkward[6], "3.000", "3.100");
    // Only layers 0 and 1 have a title. The empty ones receive a default made from the layer's
    // number, such as "Layer 96" for index 95.
    std::vector<QString> titles(kLayerCount);
    titles[0] = QStringLiteral("Words \"w\"");
    titles[1] = QStringLiteral("Syll<ables>");
    c.units = df::CollectLayerUnits(layers, titles);
    return c;
}

// The default of 44100 frames is two seconds at 22050 Hz. Tests that place records at other
// positions pass their own count, because the writer drops what starts outside it.
QString Build(const DATAFILECONTENT& c, uint32_t frames = 44100)
{
    return df::BuildDataFileText(c, frames, 22050, kWhen);
}

// A failed parse is recorded with EXPECT, since the ASSERT macros return without a value and
// cannot be used in a function that returns a record. The caller then goes on with whatever the
// record holds.
DATAFILECONTENT Read(const QString& text)
{
    DATAFILECONTENT out;
    QString error;
    EXPECT_TRUE(df::ParseDataFileText(text, out, error)) << error.toStdString();
    return out;
}

// What the reader gives back for what was written: the fields the file does not keep are reset.
template <class T> std::vector<T> Kept(std::vector<T> list)
{
    for (T& item : list) {
        if constexpr (std::is_same_v<T, TEXTITEM>) {
            item.Selected = 0;
            item.Rect = TEXTITEMRECT();
            item.NbPlayback = 0;
        } else if constexpr (std::is_same_v<T, SEGMENTITEM>) {
            item.Selected = 0;
        }
    }
    return list;
}

} // namespace

TEST(DataFileText, EveryBlockReadsBackFieldByField)
{
    DATAFILECONTENT written = FullContent();
    // A UNIT outside a Segmentation block belongs to the alignment body. The text must come back
    // exactly, blank line included, and must add nothing to the units.
    const QString alignment = QStringLiteral("<TimeStamp Value=\"x\"/>\r\n\r\n<UNIT speaker=\"a\">b</UNIT>\r\n");
    const QString text = Build(written) + alignment;
    const DATAFILECONTENT read = Read(text);

    EXPECT_TRUE(read.hasHeader);
    EXPECT_EQ(read.date, QStringLiteral("Tuesday, March 05, 2024 time 14h 07m 09s"));
    EXPECT_EQ(read.audioFilename, written.audioFilename);
    EXPECT_EQ(read.textItems, Kept(written.textItems));
    EXPECT_EQ(read.highlights, written.highlights);
    EXPECT_EQ(read.contours, Kept(written.contours));
    EXPECT_EQ(read.syntheSegments, Kept(written.syntheSegments));
    EXPECT_EQ(read.glissandoConstant, 320);
    EXPECT_EQ(read.blueMarks, written.blueMarks);
    EXPECT_EQ(read.syntheMarks, written.syntheMarks);
    // The loop indexes both lists, so unequal sizes have to stop the test here. The items are
    // compared one by one so that a failure names the record and the field.
    ASSERT_EQ(read.trackingSelections.size(), written.trackingSelections.size());
    for (size_t i = 0; i < read.trackingSelections.size(); ++i)
        for (int item = 0; item < kTrackingSelectionItems; ++item)
            EXPECT_EQ(read.trackingSelections[i].Item(item), written.trackingSelections[i].Item(item))
                << "record " << i << " item " << TrackingSelectionItemName(item);
    EXPECT_EQ(read.pitchMarks, written.pitchMarks);
    EXPECT_EQ(read.bandPass, written.bandPass);
    EXPECT_EQ(read.bandFreqMin, 450);
    EXPECT_EQ(read.bandFreqMax, 7000);
    // Comparing the bytes covers the display fields without listing them. A field that the file
    // does not carry would come back at its default and be caught here as soon as FullContent
    // gives it another value.
    EXPECT_EQ(std::memcmp(&read.display, &written.display, sizeof(CAnalysisPaneSettings)), 0);
    EXPECT_EQ(read.layerTextColor, written.layerTextColor);
    EXPECT_EQ(read.synthesisColors, written.synthesisColors);
    EXPECT_EQ(read.annotation, written.annotation);
    EXPECT_EQ(read.units, written.units);
    EXPECT_EQ(read.alignmentBody, alignment);
}

TEST(DataFileText, TheFileOnDiskKeepsEveryCharacter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talk.qv2"));
    const DATAFILECONTENT written = FullContent();
    QString error;
    // Goes through the saved file instead of the text in memory, so the encoding on disk is tested
    // too, with Greek, phonetic and emoji characters and line breaks inside labels.
    ASSERT_TRUE(df::SaveDataFile(path, Build(written), error)) << error.toStdString();
    QString text;
    ASSERT_TRUE(df::LoadDataFile(path, text, error)) << error.toStdString();
    const DATAFILECONTENT read = Read(text);
    EXPECT_EQ(read.textItems, Kept(written.textItems));
    EXPECT_EQ(read.highlights, written.highlights);
    EXPECT_EQ(read.units, written.units);
    EXPECT_EQ(read.audioFilename, written.audioFilename);
}

TEST(DataFileText, WrittenInPiecesTheFileHasTheBytesOfTheWholeText)
{
    // Enough units for the text to be handed over in several pieces, with labels that need
    // escaping, characters outside ASCII and line breaks that could fall across a piece's end.
    DATAFILECONTENT c = FullContent();
    // A copy is needed, because push_back may move the vector's storage and a reference to its
    // first unit would then dangle.
    const DATAFILEUNIT model = c.units.front();
    for (int i = 0; i < 30000; ++i) {
        DATAFILEUNIT u = model;
        u.text = QStringLiteral("w%1 <&> \u0283\u00E9 \"q\"\r\n").arg(i);
        c.units.push_back(u);
    }
    // The body begins with a lone line feed and ends with a lone carriage return. Both writers
    // must treat these the same where the body joins the units and where the file ends.
    const QString body = QStringLiteral("\n<Layer1 Title=\"\u03B1\">\r\n</Layer1>\r");
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.qv2"));
    const QString pieces = dir.filePath(QStringLiteral("pieces.qv2"));
    QString error;
    ASSERT_TRUE(df::SaveDataFile(whole, Build(c) + body, error)) << error.toStdString();
    ASSERT_TRUE(df::WriteDataFile(pieces, c, 44100, 22050, kWhen, body, error)) << error.toStdString();
    QFile a(whole), b(pieces);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray expected = a.readAll();
    // Keeps the test meaningful: below 4 MB the text might no longer be handed over in several
    // pieces, and the comparison would then prove little.
    EXPECT_GT(expected.size(), 4 << 20);
    EXPECT_TRUE(b.readAll() == expected);

    // A file that cannot be written is reported and no file is left.
    EXPECT_FALSE(df::WriteDataFile(dir.filePath(QStringLiteral("missing/x.qv2")), c, 44100, 22050, kWhen,
                                   body, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/x.qv2"))));
}

TEST(DataFileText, AwkwardTextsAreEscapedAndDecoded)
{
    // An ampersand is escaped even where it already starts a reference, so "&amp;" becomes
    // "&amp;amp;" and one decoding gives the original back. Carriage return and line feed become
    // numeric references, while a tab and letters outside ASCII stand as they are.
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("</UNIT>"), QStringLiteral("&lt;/UNIT&gt;")},
        {QStringLiteral("a<b"), QStringLiteral("a&lt;b")},
        {QStringLiteral("R&D"), QStringLiteral("R&amp;D")},
        {QStringLiteral("\"q\""), QStringLiteral("&quot;q&quot;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a&#13;&#10;b\tc")},
        {QStringLiteral("αß"), QStringLiteral("αß")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(df::EscapeText(c.text), c.escaped) << c.text.toStdString();
        EXPECT_EQ(df::DecodeText(c.escaped), c.text) << c.text.toStdString();
    }
    // Texts of older files, written unescaped, read as they stand.
    const QString unescaped[] = {QStringLiteral("Tom & Jerry"), QStringLiteral("a &b; c"),
                                 QStringLiteral("&#xZZ; &#99999999; &#xD800;"), QStringLiteral("100%&")};
    for (const QString& t : unescaped)
        EXPECT_EQ(df::DecodeText(t), t) << t.toStdString();
    // Hexadecimal and decimal references are both read: 3b1 is 945, the alpha, and 946 is the
    // beta. The last one lies above FFFF and must become a surrogate pair.
    EXPECT_EQ(df::DecodeText(u"&#x3b1;&#946;&#x1F600;"), QString::fromUtf8("αβ😀"));
}

TEST(DataFileText, HeaderAndTextItemGolden)
{
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("talk.wav");
    TEXTITEM t;
    t.SampleIndex = 5;
    t.CurveType = TEXTCURVE_FZERO;
    t.Position = 30;
    t.Color = 255;
    t.Text = QStringLiteral("hi");
    t.Font.lfFaceName = QStringLiteral("Arial");
    c.textItems = {t};
    // With 100 frames the item at sample 5 lies inside the sound and is written.
    const QString text = Build(c, 100);
    // The text pins tabs, blank lines and element order, so any change to the written form shows
    // here. The default height of -13 appears as 4294967283, and the colour 255 as RGB(255,0,0)
    // because red is the lowest byte.
    const QString expected = QStringLiteral(
        "\r\n<Quavelux Output file - Version 1.0/>\r\n"
        "<Date date=\"Tuesday, March 05, 2024 time 14h 07m 09s\"/>\r\n\r\n\r\n"
        "<audioFilename>talk.wav</audioFilename>\r\n\r\n"
        "<TextItem>\r\n\t<Erased>0</Erased>\r\n\t<Layer>0</Layer>\r\n\t<StereoSide>0</StereoSide>\r\n"
        "\t<SampleIndex>5</SampleIndex>\r\n\t<CurveType>FZero</CurveType>\r\n\t<Position>30</Position>\r\n"
        "\t<Font>\r\n\t\t\t<Height>4294967283</Height>\r\n\t\t\t<Width>0</Width>\r\n"
        "\t\t\t<Escapement>0</Escapement>\r\n\t\t\t<Orientation>0</Orientation>\r\n"
        "\t\t\t<Weight>400</Weight>\r\n\t\t\t<Italic>0</Italic>\r\n\t\t\t<Underline>0</Underline>\r\n"
        "\t\t\t<StrikeOut>0</StrikeOut>\r\n\t\t\t<CharSet>1</CharSet>\r\n\t\t\t<Precision>0</Precision>\r\n"
        "\t\t\t<ClipPrecision>0</ClipPrecision>\r\n\t\t\t<Quality>0</Quality>\r\n"
        "\t\t\t<PitchAndFamily>0</PitchAndFamily>\r\n\t\t\t<FaceName>Arial</FaceName>\r\n\t</Font>\r\n"
        "\t<Color>RGB(255,0,0)</Color>\r\n\t<RecordIndex>0</RecordIndex>\r\n\t<NbImitation>0</NbImitation>\r\n"
        "\t<ScreenWidth>0</ScreenWidth>\r\n\t<ScreenHeight>0</ScreenHeight>\r\n\t<Text>hi</Text>\r\n"
        "\t<URL></URL>\r\n</TextItem>\r\n\r\n\r\n\r\n");
    EXPECT_TRUE(text.startsWith(expected)) << text.left(expected.size() + 40).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n<GlissandoConstant>0</GlissandoConstant>\r\n\r\n\r\n"
                                             "<BlueSegmentation>\r\n</BlueSegmentation>\r\n\r\n\r\n"
                                             "<SyntheSegmentation>\r\n</SyntheSegmentation>\r\n\r\n\r\n")));
    // With no units there is no Segmentation block, so the annotation is the last thing in the
    // text.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t<Contour11Name>L</Contour11Name>\r\n</Annotation>\r\n\r\n\r\n")));
}

TEST(DataFileText, WhatLiesOutsideTheSoundIsNotWritten)
{
    const uint32_t N = 1000;
    DATAFILECONTENT c;
    const auto item = [](int sample, int erased) {
        TEXTITEM t;
        t.SampleIndex = sample;
        t.Erased = erased;
        t.Text = QString::number(sample);
        return t;
    };
    // Of the five items only those at 0 and 999 remain. Sample 1000 is one past the end, -1 lies
    // before the start, and the last is marked erased although its position is valid.
    c.textItems = {item(0, 0), item(999, 0), item(1000, 0), item(-1, 0), item(5, 1)};
    HIGHLIGHT h;
    h.StartIndex = 999;
    c.highlights.push_back(h);
    h.StartIndex = 1000;
    c.highlights.push_back(h);
    // Taken as unsigned, -5 is 4294967291, far beyond the 1000 frames, so the comparison with the
    // sound's length drops it.
    h.StartIndex = -5; // a huge unsigned start
    c.highlights.push_back(h);
    SEGMENTITEM s;
    s.StartSampleIndex = 1000;
    c.contours.push_back(s);
    c.syntheSegments.push_back(s);
    // A mark with a layer is not written, so only the free one at position 7 comes back. The bound
    // one is placed first to show that it is skipped without ending the list.
    SEGMENTATION free, bound;
    free.position = 7;
    bound.position = 9;
    bound.layer = 3;
    c.blueMarks = {bound, free};
    c.syntheMarks = {bound};
    // Two of the five ranges survive: the whole-sound record, whose end may equal the frame count,
    // and the one from -50 to 20. The others are empty, end before they start, or begin at the end
    // of the sound.
    c.trackingSelections = {MakeRange(0, 0, N, 0), MakeRange(1, 10, 10, 1), MakeRange(1, 5, -1, 2),
                            MakeRange(1, 1000, 1200, 3), MakeRange(1, -50, 20, 4)};
    const DATAFILECONTENT read = Read(Build(c, N));
    ASSERT_EQ(read.textItems.size(), 2u);
    EXPECT_EQ(read.textItems[0].SampleIndex, 0);
    EXPECT_EQ(read.textItems[1].SampleIndex, 999);
    ASSERT_EQ(read.highlights.size(), 1u);
    EXPECT_EQ(read.highlights[0].StartIndex, 999);
    EXPECT_TRUE(read.contours.empty());
    EXPECT_TRUE(read.syntheSegments.empty());
    ASSERT_EQ(read.blueMarks.size(), 1u);
    EXPECT_EQ(read.blueMarks[0].position, 7);
    EXPECT_EQ(read.blueMarks[0].layer, -1);
    EXPECT_TRUE(read.syntheMarks.empty());
    ASSERT_EQ(read.trackingSelections.size(), 2u);
    EXPECT_EQ(read.trackingSelections[0].EndIndex, int32_t(N));
    EXPECT_EQ(read.trackingSelections[1].TrackingRank, 4);

    // An empty sound writes no item and not the whole-sound record; a range starting before 0 is
    // still written.
    const DATAFILECONTENT empty = Read(Build(c, 0));
    EXPECT_TRUE(empty.textItems.empty());
    EXPECT_TRUE(empty.highlights.empty());
    ASSERT_EQ(empty.trackingSelections.size(), 1u);
    EXPECT_EQ(empty.trackingSelections[0].TrackingRank, 4);
}

TEST(DataFileText, WordsAndNumbersOfEnumerations)
{
    // Contour types are offset by ten, so type 11 is Contour1Segment and type 21 is
    // Contour11Segment. A type outside the named ones is written as its decimal number, negative
    // values included.
    const struct {
        int type;
        const char* word;
    } segments[] = {{0, "FZeroSegment"},     {5, "PauseSegment"},    {6, "Formant1Segment"},
                    {9, "Formant4Segment"},  {10, "Contour0Segment"}, {11, "Contour1Segment"},
                    {21, "Contour11Segment"}, {30, "30"},             {-2, "-2"}};
    for (const auto& s : segments)
        EXPECT_EQ(df::SegmentTypeWord(s.type), QLatin1String(s.word));
    // This method has no word in the file and is written as its number.
    EXPECT_EQ(df::FoMethodWord(FOMETHOD_LPC), QStringLiteral("9"));
    EXPECT_EQ(df::FoMethodWord(FOMETHOD_AUTOCORRELATION), QStringLiteral("AutoCorrelation"));
    EXPECT_EQ(df::WindowWord(8), QStringLiteral("NoFenetre"));
    EXPECT_EQ(df::TextCurveWord(4), QStringLiteral("Waveform"));
    EXPECT_EQ(df::TextCurveWord(5), QStringLiteral("5"));
    EXPECT_EQ(df::FormatRgb(255), QStringLiteral("RGB(255,0,0)"));
    // 16711680 is 0xFF0000, and the highest of the three bytes is blue. The parser below mirrors
    // this: RGB(1,2,3) gives 0x030201.
    EXPECT_EQ(df::FormatRgb(16711680), QStringLiteral("RGB(0,0,255)"));
    EXPECT_EQ(df::ParseRgbString(u"RGB(1,2,3)"), 0x030201u);
    // A component above 255 is held at 255, and one that is unreadable or absent counts as 0,
    // which leaves 0x0000FF.
    EXPECT_EQ(df::ParseRgbString(u"RGB(300,x)"), 0xFFu);
    EXPECT_EQ(df::ParseRgbString(u"65280"), 0xFF00u);
    EXPECT_EQ(df::FormatSampleSeconds(22050, 22050), QStringLiteral("1.000"));
    // 22160 / 22050 is 1.00498, and the text is cut to "1.004" instead of being rounded to
    // "1.005". A rate of zero, tested next, gives "0.000" and must not divide.
    EXPECT_EQ(df::FormatSampleSeconds(22160, 22050), QStringLiteral("1.004"));
    EXPECT_EQ(df::FormatSampleSeconds(5, 0), QStringLiteral("0.000"));
}

TEST(DataFileText, PitchMarksOfPeriodRanges)
{
    const std::vector<int32_t> marks = {100, 200, 300};
    // The end of a range is inclusive: 150 to 300 takes the marks 200 and 300.
    std::vector<TRACKINGSELECTION> ranges = {MakeRange(FOMETHOD_PERIOD, 150, 300, 1)};
    EXPECT_EQ(df::GatherPitchMarks(ranges, marks), (std::vector<int32_t>{200, 300}));
    ranges.push_back(MakeRange(FOMETHOD_PERIOD, 0, 250, 2));
    // Marks are gathered range by range in the order of the list and are neither sorted nor made
    // unique. Mark 200 lies in both ranges and therefore appears twice.
    EXPECT_EQ(df::GatherPitchMarks(ranges, marks), (std::vector<int32_t>{200, 300, 100, 200}));
    ranges.push_back(MakeRange(FOMETHOD_COMB, 0, 1000, 3));
    ranges.push_back(MakeRange(FOMETHOD_PERIOD, 400, 500, 4));
    // The comb range is not a period range and the range from 400 to 500 holds no mark, so the
    // four gathered before stay the only ones.
    EXPECT_EQ(df::GatherPitchMarks(ranges, marks).size(), 4u);

    DATAFILECONTENT c;
    c.pitchMarks = {200, 300};
    EXPECT_TRUE(Build(c).contains(QStringLiteral("<PitchMarkerArray><200><300></PitchMarkerArray>\r\n\r\n\r\n")));
    c.pitchMarks.clear();
    EXPECT_TRUE(Build(c).contains(QStringLiteral("<PitchMarkerArray></PitchMarkerArray>\r\n")));
}

TEST(DataFileText, SegmentationIsInStartOrderWithEqualStartsInLayerOrder)
{
    // Units are ordered by the value of their start, so "1.250" and "1.25" tie and the lower layer
    // goes first. The stored text is not normalised, which is why both spellings appear in the
    // expected list.
    const DATAFILECONTENT c = FullContent();
    std::vector<QString> order;
    for (const DATAFILEUNIT& u : c.units)
        order.push_back(u.start);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("0.000"), QStringLiteral("0.500"), QStringLiteral("0.750"),
                                           QStringLiteral("1.250"), QStringLiteral("1.25"), QStringLiteral("3.000")}));
    EXPECT_EQ(c.units[3].layer, 0); // 1.250 on layer 0 before 1.25 on layer 1
    EXPECT_EQ(c.units[4].layer, 1);
    EXPECT_EQ(c.units[0].layerTitle, QStringLiteral("Layer 96"));

    const QString text = Build(c);
    EXPECT_TRUE(text.contains(QStringLiteral("\t<UNIT layer=\"Syll&lt;ables&gt;\" startTime=\"1.25\" "
                                             "endTime=\"2.000\" Channel=\"M\" Duration=\"0.750\" "
                                             "Tag=\"N&amp;V\">αβγ ʃʒŋ ɑ̃</UNIT>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(">end&lt;/UNIT&gt; and &lt;/Text&gt; here</UNIT>")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</Segmentation>\r\n\r\n\r\n\r\n")));

    CLayerBank layers;
    // Layers are numbered by the first appearance of their title. The unit at 0.000 makes "Layer
    // 96" layer 0, and the one at 0.500, originally on layer 5, becomes layer 1. The original
    // indices are not restored.
    const std::vector<QString> titles = df::UnitsToLayers(Read(text).units, layers);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], QStringLiteral("Layer 96"));
    EXPECT_EQ(layers[1][0].text, kAwkward[2]);

    DATAFILECONTENT none;
    EXPECT_FALSE(Build(none).contains(QStringLiteral("<Segmentation>")));
}

// A Segmentation block of several megabytes is read in parts: every unit comes back once, whole and
// in file order, wherever the parts are cut; a last unit without its end is still refused.
TEST(DataFileText, LargeSegmentationReadsEveryUnitOnceInOrder)
{
    CLayerBank layers;
    for (int i = 0; i < 40000; ++i) {
        TABLEITEM item;
        item.text = kAwkward[i % kAwkward.size()] + QString::number(i);
        // Starts are 7 ms apart and each segment lasts 5 ms, so no two starts are equal and the
        // time order is the order of i. For i = 1500 the start is 10500 ms, written "10.500".
        const int ms = i * 7;
        item.start = QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
        item.end = QStringLiteral("%1.%2").arg((ms + 5) / 1000).arg((ms + 5) % 1000, 3, 10, QLatin1Char('0'));
        item.channel = QStringLiteral("M");
        item.duration = QStringLiteral("0.005");
        item.tag = i % 3 ? QString() : QStringLiteral("T&%1").arg(i % 5);
        layers[i % 7].Add(item);
    }
    DATAFILECONTENT c;
    c.audioFilename = QStringLiteral("big.wav");
    // Fewer titles than layers may be passed, and the second is empty, so named and unnamed layers
    // are mixed in the same block.
    c.units = df::CollectLayerUnits(layers, {QStringLiteral("Words <w>"), QString(), QStringLiteral("\"Tones\"")});
    const QString text = Build(c, 1u << 30);
    // Guards the size that makes reading in parts worthwhile to test, so that a shorter written
    // form cannot quietly turn the test into a small one.
    ASSERT_GT(text.size(), 4 << 20);

    const DATAFILECONTENT back = Read(text);
    ASSERT_EQ(back.units.size(), c.units.size());
    for (size_t i = 0; i < c.units.size(); ++i)
        ASSERT_EQ(back.units[i], c.units[i]) << "unit " << i;

    QString cut = text;
    // Seven is the length of the closing tag. Removing the last one leaves the block's own end in
    // place, so the fault lies in the final unit alone.
    cut.remove(cut.lastIndexOf(QStringLiteral("</UNIT>")), 7);
    DATAFILECONTENT out = FullContent();
    const DATAFILECONTENT before = out;
    QString error;
    EXPECT_FALSE(df::ParseDataFileText(cut, out, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.units, before.units);
}

// A file read as its text is decoded (the units read on the way) gives what its whole text gives:
// the same answer, the same message and the same content, also where the stream cannot stand for the
// text (a "<Segmentation>" that is not the block the reader walks to, a block or unit without its end).
TEST(DataFileText, ReadingAsDecodedGivesWhatTheWholeTextGives)
{
    CLayerBank layers;
    for (int i = 0; i < 30000; ++i) {
        TABLEITEM item;
        item.text = kAwkward[i % kAwkward.size()] + QString::number(i);
        item.start = QStringLiteral("%1.%2").arg(i / 100).arg(i % 100 * 10, 3, 10, QLatin1Char('0'));
        item.end = item.start;
        item.channel = QStringLiteral("M");
        layers[i % 5].Add(item);
    }
    DATAFILECONTENT big = FullContent();
    big.units = df::CollectLayerUnits(layers, {QStringLiteral("Words <w>")});
    const QString body = QStringLiteral("<TimeStamp Value=\"t\"/>\r\n<Segmentation>not data</Segmentation>\r\n");
    const QString text = Build(big, 1u << 30) + body;
    ASSERT_GT(text.size(), 1 << 20);
    // The alignment body holds a second closing tag, so the first occurrence is the one that ends
    // the real block. The edits below all work from this position.
    const qsizetype blockEnd = text.indexOf(QStringLiteral("</Segmentation>"));
    DATAFILECONTENT small = FullContent();
    small.units.clear();
    QString earlyTag = Build(small);
    // Puts an opening tag into each Text value without any real block behind it, so a reader that
    // searches for the tag alone would start at the wrong place.
    earlyTag.replace(QStringLiteral("<Text>"), QStringLiteral("<Text><Segmentation>"));
    QString withUnits = Build(FullContent());
    // A complete unit inside an unescaped value comes before the real block. It must not be
    // counted among the units.
    withUnits.insert(withUnits.indexOf(QStringLiteral("<Segmentation>")),
                     QStringLiteral("<TextItem>\r\n\t<Text>x<Segmentation><UNIT>y</UNIT>z</Text>\r\n</TextItem>\r\n"));
    // A unit whose text is longer than the parts the block is read in, in the middle of the block.
    QString longUnit = text;
    // The inserted text is 7 characters repeated 262144 times, about 1.8 million, so one unit
    // spans several parts. References are repeated throughout it, so a cut may also fall inside
    // one.
    longUnit.insert(longUnit.indexOf(QStringLiteral("</UNIT>"), blockEnd / 2),
                    QStringLiteral("y&amp;\u03B1").repeated(1 << 18));
    QString secondBlock = text;
    // Fifteen is the length of the closing tag, so the second block begins straight after the
    // first.
    secondBlock.insert(blockEnd + 15, QStringLiteral("\r\n<Segmentation>\r\n\t<UNIT layer=\"L\">w</UNIT>\r\n</Segmentation>"));

    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"large block over many pieces, then the alignment body", text},
        {"no Segmentation block, one in the alignment body", Build(small) + body},
        {"the tag inside an earlier value", earlyTag},
        {"the tag and a unit inside an earlier unescaped value", withUnits},
        {"two Segmentation blocks", secondBlock},
        {"a unit longer than a part", longUnit},
        {"block without its end", QString(text).remove(blockEnd, 15)},
        {"last unit without its end", QString(text).remove(text.lastIndexOf(QStringLiteral("</UNIT>"), blockEnd), 7)},
        {"cut inside the block", text.left(blockEnd / 2)},
        {"nothing but the block", QStringLiteral("<Segmentation>\r\n\t<UNIT layer=\"a\">b</UNIT>\r\n</Segmentation>")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stream.qv2"));
    for (const auto& c : cases) {
        QString error;
        ASSERT_TRUE(df::SaveDataFile(path, c.text, error)) << c.what;
        QString loaded, wholeError, streamError;
        ASSERT_TRUE(df::LoadDataFile(path, loaded, error)) << c.what;
        // Both records start with the same content, so a field left alone by one reader and
        // overwritten by the other shows as a difference.
        DATAFILECONTENT whole = FullContent(), streamed = FullContent();
        const bool wholeRead = df::ParseDataFileText(loaded, whole, wholeError);
        const df::DataFileRead read = df::ReadDataFile(path, streamed, streamError);
        // A file that loads but is refused by the parser must report NotParsed. NotLoaded is kept
        // for a file whose text could not be obtained, as the missing file at the end shows.
        EXPECT_EQ(read, wholeRead ? df::DataFileRead::Read : df::DataFileRead::NotParsed) << c.what;
        EXPECT_EQ(streamError, wholeError) << c.what;
        EXPECT_EQ(streamed.hasSegmentation, whole.hasSegmentation) << c.what;
        ASSERT_EQ(streamed.units.size(), whole.units.size()) << c.what;
        for (size_t i = 0; i < whole.units.size(); ++i)
            ASSERT_EQ(streamed.units[i], whole.units[i]) << c.what << " unit " << i;
        EXPECT_EQ(streamed.textItems, whole.textItems) << c.what;
        EXPECT_EQ(streamed.highlights, whole.highlights) << c.what;
        EXPECT_EQ(streamed.annotation, whole.annotation) << c.what;
        EXPECT_EQ(streamed.alignmentBody, whole.alignmentBody) << c.what;
    }
    // The large file reads back what was written, and a file that is not there is not loaded.
    DATAFILECONTENT out;
    QString error;
    ASSERT_TRUE(df::SaveDataFile(path, text, error));
    ASSERT_EQ(df::ReadDataFile(path, out, error), df::DataFileRead::Read);
    EXPECT_EQ(out.units, big.units);
    // Line breaks come back from the saved file as single line feeds, so the expected body is
    // converted before it is compared. Parsing text straight from memory keeps both characters.
    EXPECT_EQ(out.alignmentBody, QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const DATAFILECONTENT before = out;
    EXPECT_EQ(df::ReadDataFile(dir.filePath(QStringLiteral("missing.qv2")), out, error), df::DataFileRead::NotLoaded);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.units, before.units);
}

// Files of the older forms: plain text, unescaped values, "AudioFileName", elements left out, the
// synthesis colours in a Contour block, words in another case.
TEST(DataFileText, OlderFormsStillRead)
{
    const QString text = QStringLiteral(
        "\r\n<Quavelux Output file - Version 1.0/>\r\n<Date date=\"x\"/>\r\n\r\n\r\n"
        "<AudioFileName>C:\\corpus\\talk.wav</AudioFileName>\r\n\r\n"
        "<TextItem>\r\n\t<SampleIndex>12</SampleIndex>\r\n\t<CurveType>Spectro</CurveType>\r\n"
        "\t<Text>Tom & Jerry say \"hi\"</Text>\r\n</TextItem>\r\n\r\n"
        "<TextItem>\r\n\t<SampleIndex>40</SampleIndex>\r\n\t<CurveType>Bogus</CurveType>\r\n</TextItem>\r\n\r\n\r\n"
        "<Segment>\r\n\t<SegmentType>Contour3Segment</SegmentType>\r\n\t<Name>rise</Name>\r\n</Segment>\r\n\r\n"
        "<Segment>\r\n\t<SegmentType>Unknown</SegmentType>\r\n</Segment>\r\n\r\n"
        "<TrackingSelection>\r\n\t<FZeroTracking>Period</FZeroTracking>\r\n\t<AutoType>praat</AutoType>\r\n"
        "\t<AutoSpan>0</AutoSpan>\r\n\t<EndIndex>4294967295</EndIndex>\r\n</TrackingSelection>\r\n\r\n"
        "<Contour>\r\n\t<FZeroSegment>5</FZeroSegment>\r\n\t<Formant4Segment>9</Formant4Segment>\r\n</Contour>\r\n"
        "<Display>\r\n\t<WaveOn>0</WaveOn>\r\n</Display>\r\n");
    DATAFILECONTENT out;
    out.display.FZeroOn = 0; // not in the file: kept
    // A value that is not in the file marks the colours the reader leaves alone: type 1 must still
    // be 1, while types 0 and 9 take 5 and 9.
    out.synthesisColors.fill(1);
    QString error;
    ASSERT_TRUE(df::ParseDataFileText(text, out, error)) << error.toStdString();
    EXPECT_EQ(out.audioFilename, QStringLiteral("C:\\corpus\\talk.wav"));
    ASSERT_EQ(out.textItems.size(), 2u);
    EXPECT_EQ(out.textItems[0].Text, QStringLiteral("Tom & Jerry say \"hi\""));
    EXPECT_EQ(out.textItems[0].CurveType, TEXTCURVE_SPECTRO);
    EXPECT_EQ(out.textItems[1].CurveType, TEXTCURVE_SPECTRO); // unknown word: the previous item's
    EXPECT_EQ(out.textItems[1].Text, out.textItems[0].Text);  // not held: the previous item's
    ASSERT_EQ(out.contours.size(), 2u);
    // Contour3Segment is 10 + 3 = 13. The unknown word of the next segment gives type 0.
    EXPECT_EQ(out.contours[0].Type, 13);
    EXPECT_EQ(out.contours[1].Type, 0);
    ASSERT_EQ(out.trackingSelections.size(), 1u);
    const TRACKINGSELECTION& r = out.trackingSelections[0];
    EXPECT_EQ(r.FZeroTracking, FOMETHOD_PERIOD);
    // The word is matched without regard to case. A span of 0 in the file is replaced by 50, and
    // elements left out take the default record's values.
    EXPECT_EQ(r.AutoType, 2);
    EXPECT_EQ(r.AutoSpan, 50);
    EXPECT_EQ(r.AutoWindowType, 2);
    EXPECT_EQ(r.FZeroPreset, 0);
    // 4294967295 is read as the unsigned form of -1 and is not refused as too large.
    EXPECT_EQ(r.EndIndex, -1);
    EXPECT_TRUE(out.hasSynthesisColors);
    EXPECT_EQ(out.synthesisColors[0], 5u);
    EXPECT_EQ(out.synthesisColors[1], 1u);
    EXPECT_EQ(out.synthesisColors[9], 9u);
    EXPECT_EQ(out.display.WaveOn, 0);
    EXPECT_EQ(out.display.FZeroOn, 0);
    EXPECT_FALSE(out.hasAnnotation);
    EXPECT_TRUE(out.alignmentBody.isEmpty());
}

TEST(DataFileText, PlainEightBitFilesLoadLikeTheirRtfForm)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("\r\n<Quavelux Output file - Version 1.0/>\r\n<audioFilename>café.wav"
                                        "</audioFilename>\r\n<Highlight>\r\n\t<Name>élan</Name>\r\n</Highlight>\r\n");
    QFile plain(dir.filePath(QStringLiteral("plain.qv2")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    QByteArray bytes = text.toLatin1();
    // The text ends at the zero byte, so the highlight opened after it must be neither read nor
    // reported as a block without its end.
    bytes.append('\0');
    bytes.append("<Highlight>junk after the zero");
    plain.write(bytes);
    plain.close();
    QString error, fromPlain, fromRtf;
    ASSERT_TRUE(df::LoadDataFile(plain.fileName(), fromPlain, error));
    ASSERT_TRUE(df::SaveDataFile(dir.filePath(QStringLiteral("rtf.qv2")), text, error));
    ASSERT_TRUE(df::LoadDataFile(dir.filePath(QStringLiteral("rtf.qv2")), fromRtf, error));
    // The same text takes both routes, 8-bit and RTF, and the accented letters must come out equal
    // although they are stored differently.
    const DATAFILECONTENT a = Read(fromPlain), b = Read(fromRtf);
    EXPECT_EQ(a.audioFilename, QStringLiteral("café.wav"));
    ASSERT_EQ(a.highlights.size(), 1u);
    EXPECT_EQ(a.highlights, b.highlights);
    EXPECT_EQ(a.audioFilename, b.audioFilename);

    EXPECT_FALSE(df::LoadDataFile(dir.filePath(QStringLiteral("missing.qv2")), fromPlain, error));
    EXPECT_FALSE(error.isEmpty());
}

// Broken files: a message and nothing changed.
TEST(DataFileText, BrokenFilesAreRefusedAndLeaveTheRecordUntouched)
{
    const QString good = Build(FullContent());
    const QString header = QStringLiteral("<Quavelux Output file - Version 1.0/>\r\n");
    // Each text breaks one rule: a cut inside a closing tag, a block never closed, a number that
    // does not fit, a name too long, or no data file at all. 4294967296 is 2 to the power 32, the
    // first value beyond 32 bits.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"truncated", good.left(good.indexOf(QStringLiteral("</Highlight>")) + 3)},
        {"block without its end", header + QStringLiteral("<TextItem>\r\n\t<Layer>1</Layer>\r\n")},
        {"number of 80 digits", header + QStringLiteral("<Highlight><StartIndex>") + QString(80, u'9') +
                                    QStringLiteral("</StartIndex></Highlight>")},
        {"number beyond 32 bits", header + QStringLiteral("<Display><WaveOn>4294967296</WaveOn></Display>")},
        {"name of 5000 characters", header + QStringLiteral("<audioFilename>") + QString(5000, u'n') +
                                        QStringLiteral("</audioFilename>")},
        {"zeros", QString(4096, QChar(0))},
        {"empty", QString()},
        {"not a data file", QStringLiteral("<html><body>hello</body></html>")},
        {"mark without end", header + QStringLiteral("<BlueSegmentation><SegmentationMarker>5</BlueSegmentation>")},
        {"bad period mark", header + QStringLiteral("<PitchMarkerArray><12><99999999999999></PitchMarkerArray>")},
    };
    for (const auto& c : cases) {
        // Filled anew for each case, so a change made by one broken text cannot hide behind an
        // earlier one.
        DATAFILECONTENT out = FullContent();
        const DATAFILECONTENT before = out;
        QString error;
        EXPECT_FALSE(df::ParseDataFileText(c.text, out, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(out.textItems, before.textItems) << c.what;
        EXPECT_EQ(out.highlights, before.highlights) << c.what;
        EXPECT_EQ(out.units, before.units) << c.what;
    }
}

TEST(DataFileText, TheAlignmentBodyIsFoundAfterTheDataOnly)
{
    DATAFILECONTENT c;
    HIGHLIGHT h;
    // The name holds words that also occur in an alignment body, so the search for the body must
    // not stop inside a data block.
    h.Name = QStringLiteral("xml version= TimeStamp Value");
    c.highlights = {h};
    const QString body = QStringLiteral("<TimeStamp Value=\"t\"/>\r\n<Segmentation>not data</Segmentation>\r\n");
    const DATAFILECONTENT read = Read(Build(c) + body);
    // The body comes back unchanged, including its own Segmentation element, which must not be
    // taken for the data file's block. hasSegmentation therefore stays false.
    EXPECT_EQ(read.alignmentBody, body);
    EXPECT_FALSE(read.hasSegmentation);
    EXPECT_EQ(read.highlights.size(), 1u);
    // No body: nothing for the layers.
    EXPECT_TRUE(Read(Build(c)).alignmentBody.isEmpty());
}

// A block that lost its closing tag is left out, and only it: the blocks after it and the layers of the
// alignment body are read, from the text and from the file as the program opens it. A file that ends
// inside a block is still refused (BrokenFilesAreRefusedAndLeaveTheRecordUntouched).
TEST(DataFileText, ABlockWithoutItsEndIsLeftOutAndTheRestRead)
{
    CLayerBank layers;
    TABLEITEM item;
    item.start = QStringLiteral("0.100");
    item.end = QStringLiteral("0.900");
    item.text = QStringLiteral("kept");
    item.channel = QStringLiteral("M");
    layers[1].Add(item);
    AlignmentLayers titles;
    titles[1].title = QStringLiteral("Words");
    ALIGNMENTWRITE options;
    // Only the alignment part is wanted here, to be appended to a data file's text.
    options.fullFile = false;
    const QString body = CAlignmentXml::WriteAlignment(layers, titles, options).fileText;

    const QString good = Build(FullContent()) + body;
    const DATAFILECONTENT full = Read(good);
    // With more than two blocks of a kind, others remain around the one that loses its tag, so the
    // test can show that only that one is left out.
    ASSERT_GT(full.highlights.size(), 2u);
    ASSERT_GT(full.contours.size(), 2u);
    ASSERT_GT(full.units.size(), 0u);
    // Counts from zero: nth = 1 removes the second occurrence. The search starts again one
    // character after the last hit, and the text is copied, so good serves every case.
    const auto withoutNth = [&](const QString& close, int nth) {
        qsizetype at = -1;
        for (int k = 0; k <= nth; ++k)
            at = good.indexOf(close, at + 1);
        return QString(good).remove(at, close.size());
    };
    const struct {
        const char* what;
        QString text;
        size_t highlights, contours, units;
    } cases[] = {
        {"a highlight", withoutNth(QStringLiteral("</Highlight>"), 1), full.highlights.size() - 1,
         full.contours.size(), full.units.size()},
        {"the last contour", withoutNth(QStringLiteral("</Segment>"), int(full.contours.size()) - 1),
         full.highlights.size(), full.contours.size() - 1, full.units.size()},
        {"the Segmentation block", withoutNth(QStringLiteral("</Segmentation>"), 0), full.highlights.size(),
         full.contours.size(), 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open.qv2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        ASSERT_TRUE(df::SaveDataFile(path, c.text, error));
        // The parser and the file reader must both recover, so each damaged text is tried from
        // memory and from disk with a fresh record.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "from the file" : "from the text");
            DATAFILECONTENT out;
            if (fromFile)
                ASSERT_EQ(df::ReadDataFile(path, out, error), df::DataFileRead::Read) << error.toStdString();
            else
                ASSERT_TRUE(df::ParseDataFileText(c.text, out, error)) << error.toStdString();
            EXPECT_EQ(out.highlights.size(), c.highlights);
            EXPECT_EQ(out.contours.size(), c.contours);
            EXPECT_EQ(out.units.size(), c.units);
            EXPECT_EQ(out.syntheSegments.size(), full.syntheSegments.size());
            EXPECT_EQ(out.audioFilename, full.audioFilename);
            ALIGNMENTREAD read;
            // An empty string means that the body was read without an error. Finding the title and
            // text on layer 1 proves that the damaged block did not swallow what follows it.
            ASSERT_EQ(CAlignmentXml::ReadAlignment(out.alignmentBody, {}, read), QString());
            ASSERT_EQ(read.tables[1].GetSize(), 1);
            EXPECT_EQ(read.tables[1][0].text, QStringLiteral("kept"));
            EXPECT_EQ(read.layers[1].title, QStringLiteral("Words"));
        }
    }
}

// Segment times of the Segmentation block that are no times of a sound: the block keeps its texts, and
// they are bounded where they become segments of the layers.
TEST(DataFileText, UnitTimesOutOfRangeAreBoundedInTheLayers)
{
    const QString text = QStringLiteral(
        "<Quavelux Output file - Version 1.0/>\r\n<Segmentation>\r\n"
        "\t<UNIT layer=\"a\" startTime=\"-5\" endTime=\"1e300\" Channel=\"M\" Duration=\"1\" Tag=\"\">x</UNIT>\r\n"
        "\t<UNIT layer=\"a\" startTime=\"nan\" endTime=\"2.5\" Channel=\"M\" Duration=\"1\" Tag=\"\">y</UNIT>\r\n"
        "</Segmentation>\r\n");
    const DATAFILECONTENT read = Read(text);
    ASSERT_EQ(read.units.size(), 2u);
    // The block keeps the text as written. Bounding happens only in UnitsToLayers.
    EXPECT_EQ(read.units[0].start, QStringLiteral("-5"));
    CLayerBank layers;
    ASSERT_EQ(df::UnitsToLayers(read.units, layers).size(), 1u);
    ASSERT_EQ(layers[0].GetSize(), 2);
    EXPECT_EQ(layers[0][0].start, QStringLiteral("0.000"));
    // The upper bound is 4294967295 ms, the largest 32-bit value. A negative start and one that is
    // not a number both become "0.000", while a valid time such as "2.5" keeps its own spelling.
    EXPECT_EQ(layers[0][0].end, QStringLiteral("4294967.295"));
    EXPECT_EQ(layers[0][1].start, QStringLiteral("0.000"));
    EXPECT_EQ(layers[0][1].end, QStringLiteral("2.5"));
}

// A data file saved while the sound is a section of a video names the video after the sound, and
// reads it back; a file without one carries no video element at all.
TEST(DataFileText, TheVideoNameIsWrittenAfterTheSoundAndReadBack)
{
    struct Case {
        const char* what;
        QString video;
        const char* element; // expected line, or nullptr for none
    };
    const Case cases[] = {
        {"a video in the data file's folder", QStringLiteral("clip.mp4"), "<videoFilename>clip.mp4</videoFilename>"},
        {"a video elsewhere, with an awkward name", QStringLiteral("../films/a & b.mkv"),
         "<videoFilename>../films/a &amp; b.mkv</videoFilename>"},
        {"no video", QString(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DATAFILECONTENT content;
        content.audioFilename = QStringLiteral("talk.wav");
        content.videoFilename = c.video;
        const QString text = Build(content, 100);
        if (c.element) {
            // The video line must follow the sound's line directly, with the blank line after
            // both. The ampersand in the second name is escaped in the file and decoded again
            // below.
            EXPECT_TRUE(text.contains(QStringLiteral("<audioFilename>talk.wav</audioFilename>\r\n") +
                                      QString::fromUtf8(c.element) + QStringLiteral("\r\n\r\n")))
                << text.left(300).toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral("videoFilename")));
        }
        const DATAFILECONTENT back = Read(text);
        EXPECT_EQ(back.audioFilename, QStringLiteral("talk.wav"));
        EXPECT_EQ(back.videoFilename, c.video);
        EXPECT_EQ(back.hasVideoFilename, c.element != nullptr);
    }
}

// The video name a file carries: only a media file with a video, never a sound file's name, and
// relative to the folder of the file written.
TEST(DataFileText, VideoNameToWriteIsTheVideoRelativeToTheFileFolder)
{
    struct Case {
        const char* what;
        QString media;
        bool hasVideo;
        QString folder;
        QString sound;
        QString expected;
    };
    // The extension is matched without regard to case, so MP3 counts as a sound file even with the
    // video flag set. An .avi is refused only when it is itself the document's sound, and an empty
    // media path gives an empty name.
    const Case cases[] = {
        {"a video beside the file", "/d/talk/clip.mp4", true, "/d/talk", "clip.wav", "clip.mp4"},
        {"a video in another folder", "/d/films/clip.mov", true, "/d/talk", "clip.wav", "../films/clip.mov"},
        {"media without video", "/d/talk/clip.ogg", false, "/d/talk", "clip.wav", ""},
        {"a sound file's name", "/d/talk/clip.MP3", true, "/d/talk", "clip.wav", ""},
        {"the sound file itself", "/d/talk/clip.avi", true, "/d/talk", "clip.avi", ""},
        {"no media", "", true, "/d/talk", "clip.wav", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(df::VideoFileNameToWrite(c.media, c.hasVideo, c.folder, c.sound), c.expected) << c.what;
}
