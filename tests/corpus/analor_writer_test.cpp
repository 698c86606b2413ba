// Analor XML: the points of a sound, the layers written up to the first empty one, escaped texts, and a
// file that an XML parser accepts.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "common/peer_tools.h"
#include "corpus/analor_writer.h"
#include "display/screen_columns.h"

namespace {

TABLEITEM Item(const char* text, const char* start, const char* end)
{
    TABLEITEM item;
    item.text = QString::fromUtf8(text);
    item.start = QLatin1String(start);
    item.end = QLatin1String(end);
    return item;
}

std::array<QString, kLayerCount> ShortNames()
{
    std::array<QString, kLayerCount> names;
    for (int L = 0; L < kLayerCount; ++L)
        names[size_t(L)] = QStringLiteral("L%1").arg(L + 1);
    return names;
}

} // namespace

TEST(AnalorWriter, PointsEveryTenMilliseconds)
{
    const struct {
        uint64_t frames;
        uint32_t rate;
        size_t count;
        uint32_t first;
    } cases[] = {{22050, 22050, 99, 222},
                 {22049, 22050, 98, 222},
                 {16000, 16000, 99, 162},
                 {100, 22050, 0, 0},
                 {1000, 0, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<uint32_t> samples = CAnalorWriter::PointSamples(c.frames, c.rate);
        ASSERT_EQ(samples.size(), c.count) << c.frames << " " << c.rate;
        if (c.count) {
            EXPECT_EQ(samples.front(), c.first);
        }
    }
}

TEST(AnalorWriter, LayersUpToTheFirstEmptyOneWithEscapedTexts)
{
    CLayerBank tables;
    tables[0].Add(Item("a & b <c> \"d\" \u00E9\u4F60", "0.000", "1.2346"));
    tables[0].Add(Item("x", "1.250", "2.000"));
    tables[2].Add(Item("not written", "0.000", "1.000"));
    std::array<QString, kLayerCount> names = ShortNames();
    names[0] = QStringLiteral("S&\"1");
    const std::vector<ANALORPOINT> points = {{222, 120, 65}, {443, 0, 0}};
    const QString text = CAnalorWriter::BuildAnalorText(tables, names, points, 22050);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("<analor>\r\n<header>\r\n\t<program>Quavelon</program>\r\n</header>\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</pitch>\n\n</analor>\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<tier number=\"1\" name=\"S&amp;&quot;1\">\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t<interval begin=\"0.000\" end =\"1.2346\" length=\"1.235\" "
                                             "text=\"a &amp; b &lt;c&gt; &quot;d&quot; "
                                             "&#233;&#20320;\"/>\r\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("\t<interval begin=\"1.250\" end =\"2.000\" length=\"0.750\" text=\"x\"/>")));
    EXPECT_FALSE(text.contains(QStringLiteral("not written")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\t<point time=\"0.010 \" value=\"120\" intensity=\"65\" />\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t<point time=\"0.020 \" value=\"0\" intensity=\"0\" />\r\n")));

    // Every layer holding segments: all 96 are written.
    CLayerBank full;
    for (int L = 0; L < kLayerCount; ++L)
        full[L].Add(Item("s", "0.000", "0.100"));
    EXPECT_TRUE(CAnalorWriter::BuildAnalorText(full, ShortNames(), {}, 22050)
                    .contains(QStringLiteral("<tier number=\"96\"")));
}

TEST(AnalorWriter, TheFileIsWellFormedXml)
{
    QTemporaryDir dir;
    CLayerBank tables;
    tables[0].Add(Item("R&D <\"quoted\"> caf\u00E9 \U0001F600 \x01", "0.000", "1.000"));
    const QString path = CAnalorWriter::AnalorPathFor(dir.filePath(QStringLiteral("talk.wav.xml")));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("talk.xml")));
    const std::vector<ANALORPOINT> points = {{222, 100, 60}};
    ASSERT_EQ(CAnalorWriter::WriteAnalorFile(
                  path, CAnalorWriter::BuildAnalorText(tables, ShortNames(), points, 22050)),
              QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char c : bytes)
        ASSERT_LT(uchar(c), 0x80u) << "the file is ASCII";
    // Our own parser reads the text back.
    QXmlStreamReader xml(bytes);
    QString label;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"interval")
            label = xml.attributes().value(QStringLiteral("text")).toString();
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(label, QStringLiteral("R&D <\"quoted\"> caf\u00E9 \U0001F600 "));
    // And xmllint, the reference checker.
    QV_REQUIRE_TOOL("xmllint");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

TEST(AnalorWriter, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/sub/out.xml"));
    EXPECT_FALSE(CAnalorWriter::WriteAnalorFile(path, QStringLiteral("<analor/>")).isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

// An analysis whose Fo at a frame is the frame's start sample / 4 and whose intensity is the start
// sample modulo 90, so that the values written tell which frame each point read.
class PositionAnalysis : public IColumnAnalysis {
public:
    explicit PositionAnalysis(uint32_t frames) : m_frames(frames) {}
    bool HasSound() const override { return true; }
    uint32_t SampleFrames() const override { return m_frames; }
    uint32_t SampleRate() const override { return 16000; }
    int FftSize() const override { return 512; }
    int FZeroMax() const override { return 600; }
    bool BeginPass() override { return true; }
    void EndPass() override {}
    TRACKINGSELECTION SettingsAt(uint32_t) override { return {}; }
    int ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings, const TRACKINGSELECTION&,
                               int& methodUsed) override
    {
        ++m_frames_read;
        intensity = position % 90;
        zeroCrossings = 0;
        methodUsed = 1;
        return position / 4;
    }
    int PushSmoothingValue(int fo) override { return fo; }
    int SmoothingDelay() const override { return 0; }
    int m_frames_read = 0;

private:
    uint32_t m_frames;
};

} // namespace

// Every point s reads the frame at s + h (h = 256 samples, half a 512-sample frame), and Escape stops
// the scan before the next point.
TEST(AnalorWriter, PointsReadTheFrameCentredOnThemAndStopAtEscape)
{
    PositionAnalysis analysis(16000 * 12);
    const std::vector<ANALORPOINT> points = CAnalorWriter::SamplePoints(analysis);
    ASSERT_EQ(points.size(), 1199u);
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t s = uint32_t(160 * (i + 1) + 2);
        ASSERT_EQ(points[i].sample, s) << i;
        const uint32_t frame = s + 256;
        if (frame < 16000 * 12) {
            ASSERT_EQ(points[i].fo, frame / 4) << i;
            ASSERT_EQ(points[i].intensity, frame % 90) << i;
        }
    }
    // The written file holds the same values.
    CLayerBank tables;
    tables[0].Add(Item("a", "0.000", "1.000"));
    const QString text = CAnalorWriter::BuildAnalorText(tables, ShortNames(), points, 16000);
    EXPECT_TRUE(text.contains(QStringLiteral("<point time=\"0.010 \" value=\"%1\" intensity=\"%2\" />")
                                  .arg((162 + 256) / 4)
                                  .arg((162 + 256) % 90)))
        << qPrintable(text.left(2000));

    // Escape seen at the 701st point: 700 points, not the 500 of a whole page nor all of them.
    int asked = 0;
    const std::vector<ANALORPOINT> stopped =
        CAnalorWriter::SamplePoints(analysis, [&asked] { return ++asked > 700; });
    EXPECT_EQ(stopped.size(), 700u);
}

// The export's first page: a span of trunc(width x 5 / 1000) s kept within 1 to 5 s, from the sound's
// start, at the pane's width, and no longer than the sound.
TEST(AnalorWriter, FirstPageSpansTheWidthTimesFiveMilliseconds)
{
    const struct {
        int width;
        uint64_t frames;
        uint32_t rate;
        uint32_t end;
    } cases[] = {
        {1400, 22050 * 60, 22050, 5 * 22050}, // 7 s, kept at 5 s
        {1000, 16000 * 60, 16000, 5 * 16000},
        {999, 16000 * 60, 16000, 4 * 16000},  // trunc(4.995)
        {640, 44100 * 10, 44100, 3 * 44100},
        {300, 8000 * 10, 8000, 8000},          // trunc(1.5)
        {150, 8000 * 10, 8000, 8000},          // 0.75 s, kept at 1 s
        {1400, 33000, 16000, 33000},           // a sound shorter than the page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ANALORPAGES page = CAnalorWriter::FirstPage(c.frames, c.rate, c.width);
        EXPECT_EQ(page.begin, 0u);
        EXPECT_EQ(page.end, c.end);
        EXPECT_EQ(page.width, c.width);
    }
}

// With the pane's pages, every point s reads column c = trunc((s + h - b) x W / span) of the page [b,
// b + span) that holds s + h, computed at W columns: pages of 5 s from the start of a 12 s sound, the
// last one, which would run past the end, pulled back to end with the sound (7 to 12 s). Escape stops
// the scan before the next point here too.
TEST(AnalorWriter, PagedPointsReadTheirPagesColumnAndStopAtEscape)
{
    const uint32_t rate = 16000, frames = rate * 12;
    const int width = 1400;
    PositionAnalysis analysis(frames);
    const ANALORPAGES first = CAnalorWriter::FirstPage(frames, rate, width);
    ASSERT_EQ(first.end, 5 * rate);
    // The pane's pass without post-processing: each column holds its frame's value.
    FramePassRequest plain;
    plain.postProcessing = 0;
    const std::vector<ANALORPOINT> points = CAnalorWriter::SamplePoints(analysis, {}, &plain, {}, &first);
    ASSERT_EQ(points.size(), 1199u);
    const uint64_t span = 5 * rate;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint64_t x = std::min<uint64_t>(points[i].sample + 256, frames - 1);
        const uint64_t b = x < span ? 0 : x < 2 * span ? span : frames - span;
        const uint64_t c = std::clamp<uint64_t>((x - b) * width / span, 1, width - 1);
        const uint64_t columnSample = b + c * span / width;
        ASSERT_EQ(points[i].fo, columnSample / 4) << i;
        ASSERT_EQ(points[i].intensity, columnSample % 90) << i;
    }
    int asked = 0;
    const std::vector<ANALORPOINT> stopped =
        CAnalorWriter::SamplePoints(analysis, [&asked] { return ++asked > 700; }, &plain, {}, &first);
    EXPECT_EQ(stopped.size(), 700u);
}

// A pane whose first shown sample steps by 160 samples (10 ms at 16 kHz) over a sound that is no whole
// number of steps long: scrolled past its end it stops on the step below (7.000 s - 0.0094 s rounded
// down), so its last page ends 94 samples before the sound; the points beyond read its last column.
TEST(AnalorWriter, TheLastPageIsWhereThePaneStops)
{
    const uint32_t rate = 16000, frames = rate * 12 - 94;
    const int width = 1400;
    PositionAnalysis analysis(frames);
    const ANALORPAGES first = CAnalorWriter::FirstPage(frames, rate, width, 160);
    FramePassRequest plain;
    plain.postProcessing = 0;
    const std::vector<ANALORPOINT> points = CAnalorWriter::SamplePoints(analysis, {}, &plain, {}, &first);
    ASSERT_EQ(points.size(), 1198u);
    const uint64_t span = 5 * rate;
    const uint64_t lastBegin = (frames - span) / 160 * 160;
    ASSERT_EQ(lastBegin, 7 * rate - 160);
    for (size_t i = 0; i < points.size(); ++i) {
        const uint64_t x = std::min<uint64_t>(points[i].sample + 256, frames - 1);
        const uint64_t b = x < span ? 0 : x < 2 * span ? span : lastBegin;
        const uint64_t c = std::clamp<uint64_t>((x - b) * width / span, 1, width - 1);
        const uint64_t columnSample = b + c * span / width;
        ASSERT_EQ(points[i].fo, columnSample / 4) << i;
    }
}
