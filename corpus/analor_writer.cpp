/*
 * Builds the Analor XML from the layers and a track of Fo and intensity points 10 ms apart, and
 * writes it to disk. SamplePoints makes the track: PointSamples sets the positions and a column
 * pass fills in the values, either on the pane's own pages, starting from one such as FirstPage
 * gives, or on pages laid out with one column to a point. BuildAnalorText turns layers and points
 * into one string, escaping names and labels with EscapeXml on the way, and WriteAnalorFile stores
 * such a string. The methods are static and share no state.
 */
#include "corpus/analor_writer.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "app/time_format.h"
#include "display/screen_columns.h"
#include "layers/layer_pane_model.h"

std::vector<uint32_t> CAnalorWriter::PointSamples(uint64_t frames, uint32_t rate)
{
    std::vector<uint32_t> samples;
    if (rate == 0)
        return samples;
    // 16000 frames at 16000 Hz make 100 whole steps and so 99 points, at samples 162, 322 and on
    // to 15842.
    const uint64_t steps = frames * 1000 / (uint64_t(rate) * 10);
    // Below two steps there is no point to give, and with zero steps the reserve below would wrap
    // round to a huge size.
    if (steps < 2)
        return samples;
    samples.reserve(size_t(steps - 1));
    // Each position is worked out from i and not from the one before, so the truncation does not
    // add up: at 22050 Hz the points start 222, 443, 663.
    for (uint64_t i = 1; i < steps; ++i)
        samples.push_back(uint32_t(std::min<uint64_t>(i * rate / 100 + 2, UINT32_MAX)));
    return samples;
}

ANALORPAGES CAnalorWriter::FirstPage(uint64_t frames, uint32_t rate, int width, uint32_t step)
{
    // A pane of 800 columns gives 4 s, at 16000 Hz the page from 0 to 64000; under 400 columns the
    // span is 1 s. A rate of 0 leaves the page empty, and SamplePoints then uses its own layout.
    const int64_t seconds = std::clamp<int64_t>(int64_t(width) * 5 / 1000, 1, 5);
    const uint64_t span = std::min<uint64_t>(uint64_t(seconds) * rate, std::min<uint64_t>(frames, UINT32_MAX));
    return ANALORPAGES{0, uint32_t(span), width, std::max<uint32_t>(step, 1)};
}

std::vector<ANALORPOINT> CAnalorWriter::SamplePoints(IColumnAnalysis& analysis,
                                                     const std::function<bool()>& cancelled,
                                                     const FramePassRequest* pane, const ColumnPass& pass,
                                                     const ANALORPAGES* pages)
{
    std::vector<ANALORPOINT> points;
    if (!analysis.HasSound())
        return points;
    const std::vector<uint32_t> samples = PointSamples(analysis.SampleFrames(), analysis.SampleRate());
    for (const uint32_t s : samples)
        points.push_back(ANALORPOINT{s, 0, 0});
    if (points.empty())
        return points;
    const uint32_t h = uint32_t(std::max(0, analysis.FftSize()) / 2);
    // Pages that are empty, narrower than two columns or too wide for the column store fall
    // through to the 10 ms layout below.
    if (pages && pages->end > pages->begin && pages->width >= 2 &&
        size_t(pages->width) + 2 < kScreenColumnCount) {
        // The pane's own pages: each computed once, when its first point is reached.
        CScreenColumns columns;
        // A failed allocation gives no points at all, unlike a cancelled run, which keeps those
        // already filled.
        if (!columns.Allocate(size_t(pages->width) + 2))
            return {};
        const uint64_t frames = std::min<uint64_t>(analysis.SampleFrames(), UINT32_MAX);
        const uint64_t lastSample = frames - 1;
        const uint64_t span = pages->end - pages->begin;
        ANALORPAGES page = *pages;
        bool pageComputed = false;
        int computed = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            // Escape is looked at before every point: the points before it are written.
            if (cancelled && cancelled()) {
                points.resize(i);
                return points;
            }
            // The points ascend, so x never falls and the page only has to move forward. Near the
            // end s + h can pass the sound and is held at its last sample.
            const uint64_t x = std::min<uint64_t>(uint64_t(points[i].sample) + h, lastSample);
            // The pane is scrolled on a page at a time, its first sample moved on by the shown width,
            // as the pane itself places it: pulled back to end with the sound, on its sampling step.
            // Its last page may thus end a little before the sound.
            while (x >= page.end) {
                const uint32_t next = CLayerPaneModel::ScrolledFirstSample(
                    uint32_t(std::min<uint64_t>(page.begin + span, UINT32_MAX)), uint32_t(span), uint32_t(frames),
                    pages->step);
                // Once the page has been pulled back to the end of the sound it cannot advance,
                // and without this stop the loop would not end. The points left over read the last
                // column through the clamp below.
                if (next <= page.begin)
                    break;
                page.begin = next;
                page.end = uint32_t(std::min<uint64_t>(next + span, UINT32_MAX));
                pageComputed = false;
            }
            if (!pageComputed) {
                // Set before the pass runs, so a page that yields no columns is not tried again
                // for each of its points.
                pageComputed = true;
                FramePassRequest request;
                // The pane's settings are copied first, since the range, width and direction set
                // below must override its own.
                if (pane)
                    request = *pane;
                request.begin = page.begin;
                request.end = page.end;
                request.width = page.width;
                // The columns in time order, column c at time c, whatever direction the pane draws
                // (drawn right to left, its cache holds column c at slot width - c).
                request.rightToLeft = 0;
                request.set = 0;
                request.fzero = request.intensity = true;
                computed = pass ? pass(request, columns) : ComputeScreenColumnsByMode(analysis, request, columns);
            }
            // Points on a page without columns stay in the list with Fo and intensity 0, so the
            // track keeps its even spacing.
            if (computed <= 0)
                continue;
            const int last = std::min(page.width - 1, computed);
            // On a page from 0 to 64000 with 800 columns, x = 32000 reads column 400. Column 0 is
            // not read: a point at the very start of a page takes column 1. The inner max keeps
            // the upper bound from falling below the lower one, which std::clamp requires.
            const int c = int(std::clamp<uint64_t>(
                x > page.begin ? (x - page.begin) * uint64_t(page.width) / (page.end - page.begin) : 0, 1,
                uint64_t(std::max(last, 1))));
            // A negative column value becomes 0, as the unsigned field would otherwise turn it
            // into a huge number.
            points[i].fo = uint32_t(std::max(0, columns[size_t(c)].ColumnFZero));
            points[i].intensity = uint32_t(std::max(0, columns[size_t(c)].ColumnIntensity));
        }
        return points;
    }
    // Each point reads the column whose frame starts half a frame after it, so that the frame is
    // centred on the point, as the pane's columns are read. The columns are computed a display page
    // (5 s of points) at a time; column i of a page lies at the page's point i - 1, moved by h.
    constexpr size_t kPage = 500;
    const double half = double(std::max(0, analysis.FftSize())) / 2.0;
    CScreenColumns columns;
    if (!columns.Allocate(std::min(points.size(), kPage) + 2))
        return {};
    const double stepSamples = double(analysis.SampleRate()) / 100.0;
    size_t done = 0;
    for (size_t base = 0; base < points.size(); base += kPage) {
        const size_t count = std::min(kPage, points.size() - base);
        FramePassRequest request;
        if (pane)
            request = *pane;
        else
            request.postProcessing = 0;
        // The range opens one step early, so that column 0 is a lead-in and column i + 1 belongs
        // to point i. With 16000 Hz and an FFT size of 512 the first point, 162, gives first =
        // 418; a full page then runs from 258 to 80418 in 501 columns of 160 samples, and column 1
        // starts at 418.
        const double first = double(points[base].sample) + half;
        request.begin = uint32_t(std::clamp(first - stepSamples, 0.0, 4294967295.0));
        request.end = uint32_t(std::min(4294967295.0, first + double(count) * stepSamples));
        request.width = int(count + 1);
        request.rightToLeft = 0;
        request.set = 0;
        request.fzero = request.intensity = true;
        // No columns ends the track here: the pages before are kept and the resize after the loop
        // drops the unfilled points.
        if ((pass ? pass(request, columns) : ComputeScreenColumnsByMode(analysis, request, columns)) == 0)
            break;
        for (size_t i = 0; i < count; ++i) {
            // Escape is looked at before every point: the points before it are written.
            if (cancelled && cancelled()) {
                points.resize(done);
                return points;
            }
            points[base + i].fo = uint32_t(std::max(0, columns[i + 1].ColumnFZero));
            points[base + i].intensity = uint32_t(std::max(0, columns[i + 1].ColumnIntensity));
            // Counts the points filled so far, which is the length the list is cut to on
            // cancelling or after a page without columns.
            done = base + i + 1;
        }
    }
    points.resize(done);
    return points;
}

namespace {
// Characters beyond ASCII as character references, markup kept.
QString EscapeXmlText(const QString& text)
{
    // This runs over the finished text with its tags, so & and < have to pass unchanged; escaping
    // them would break the markup and the references already in it.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += c.unicode() < 0x80 ? QString(c) : QStringLiteral("&#%1;").arg(c.unicode());
    return out;
}
} // namespace

QString CAnalorWriter::EscapeXml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The continue statements go on with the for loop, so only characters without a named
        // reference reach the code below.
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        default:
            break;
        }
        char32_t code = c.unicode();
        // A surrogate pair is one character and must give one reference: D83D DE00 becomes
        // &#128512;. The extra step of i passes over its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            // Half a pair on its own has no valid reference, so the replacement character stands
            // in for it.
            code = 0xFFFD;
        }
        if (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r')
            continue; // no XML 1.0 form for these
        if (code >= 0x7F || code == 0xFFFE || code == 0xFFFF)
            out += QStringLiteral("&#%1;").arg(uint32_t(code == 0xFFFE || code == 0xFFFF ? 0xFFFD : code));
        else
            out += QChar(char16_t(code));
    }
    return out;
}

QString CAnalorWriter::BuildAnalorText(const CLayerBank& tables,
                                       const std::array<QString, kLayerCount>& shortNames,
                                       const std::vector<ANALORPOINT>& points, uint32_t rate)
{
    const QString nl = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("<analor>") + nl + QStringLiteral("<header>") + nl +
         QStringLiteral("\t<program>Quavelon</program>") + nl + QStringLiteral("</header>") + nl + nl;
    t += QStringLiteral("<units>") + nl + QStringLiteral("\t<frequency>Hz</frequency>") + nl +
         QStringLiteral("\t<intensity>db</intensity>") + nl + QStringLiteral("\t<time>s</time>") + nl +
         QStringLiteral("</units>") + nl;
    t += QStringLiteral("<comment>xxx</comment>") + nl;
    t += QStringLiteral("<tiers>") + nl;
    for (int L = 0; L < kLayerCount && tables[L].GetSize() > 0; ++L) {
        // The name is filled in last, because a further arg() would replace a "%1" that the name
        // itself holds.
        t += QStringLiteral("<tier number=\"%1\" name=\"%2\">")
                 .arg(L + 1)
                 .arg(EscapeXml(shortNames[size_t(L)])) +
             nl;
        for (const TABLEITEM& item : tables[L]) {
            // The added half millisecond makes the truncation below round to the nearest: bounds
            // of 0.1 and 0.3 differ by slightly less than 0.2 in binary and would otherwise give
            // 199 ms, not 200. An end before its start gives 0.
            const double span = ReadTimeText(item.end) - ReadTimeText(item.start) + 0.0005;
            const uint32_t ms = span > 0 ? uint32_t(std::min(span * 1000.0, 4294967295.0)) : 0;
            // One arg() call with four strings fills the places in a single pass, so a label
            // containing "%4" is kept as it is.
            t += QStringLiteral("\t<interval begin=\"%1\" end =\"%2\" length=\"%3\" text=\"%4\"/>")
                     .arg(EscapeXml(item.start), EscapeXml(item.end), FormatMilliseconds(ms),
                          EscapeXml(item.text)) +
                 nl;
        }
        t += QStringLiteral("</tier>") + nl + nl;
    }
    t += QStringLiteral("</tiers>") + nl + nl;
    t += QStringLiteral("<pitch>") + nl;
    for (const ANALORPOINT& p : points) {
        // Truncation takes the two extra samples of PointSamples out again: sample 162 at 16000 Hz
        // is 10.125 ms and is written as 10 ms. A rate of 0 puts every point at time 0.
        const uint64_t ms = rate ? uint64_t(p.sample) * 1000 / rate : 0;
        t += QStringLiteral("\t<point time=\"%1 \" value=\"%2\" intensity=\"%3\" />")
                 .arg(FormatMilliseconds(uint32_t(std::min<uint64_t>(ms, UINT32_MAX))))
                 .arg(p.fo)
                 .arg(p.intensity) +
             nl;
    }
    t += QStringLiteral("</pitch>\n\n</analor>\n");
    return t;
}

QString CAnalorWriter::WriteAnalorFile(const QString& path, const QString& text)
{
    // Opened without text mode, so the line ends already in the text are not translated.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The Analor file could not be created:\n%1").arg(path);
    // Every character beyond ASCII was written as a reference; any left over becomes one here too.
    const QByteArray bytes = EscapeXmlText(text).toLatin1();
    // commit() is reached only after a complete write; on a short one the QSaveFile goes out of
    // scope uncommitted and leaves the target as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("The Analor file could not be written:\n%1").arg(path);
    return QString();
}

QString CAnalorWriter::AnalorPathFor(const QString& chosen)
{
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    // Only the file name is searched, so full stops in folder names do no harm:
    // "C:/my.data/talk.v2.wav" gives "C:/my.data/talk.xml".
    const qsizetype dot = name.indexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString folder = chosen.left(chosen.size() - name.size());
    return folder + stem + QStringLiteral(".xml");
}
