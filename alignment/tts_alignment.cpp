/*
 * Carries the phone, word and sentence boundaries of a synthesised reading over to a recording of
 * the same text. The spans to align come from a layer (SpansFromLayer) or from typed text matched
 * with speech segments (SpansForTypedText). AlignTextBySynthesis takes them one after another: it
 * speaks the text, builds layers from the speech events, warps the synthesis onto the recorded
 * range and maps the units' boundaries through the frame map. A range can be trimmed to its speech
 * beforehand through the settings' callback.
 */
#include "alignment/tts_alignment.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QStringList>

#include "analysis/audio_buffer_frames.h"
#include "analysis/pause_classification.h"
#include "app/time_format.h"
#include "platform/speech_voices.h"
#include "synthesis/dtw_transfer.h"
#include "synthesis/speech_layers.h"

QString StripTextForSynthesis(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!QStringView(u".,:;?()[]/\\").contains(c))
            out += c;
    return out;
}

// The stripped text serves only as the test for something to speak. "(...)" gives an empty string,
// "[yes]no" gives "yes no".
QString MappingTextForSynthesis(const QString& text)
{
    if (StripTextForSynthesis(text).trimmed().isEmpty())
        return QString();
    // A bracket or slash may stand between two words ("black/white", "[yes]no"): it becomes a blank,
    // so that the words stay apart.
    QString out = text;
    for (QChar& c : out)
        if (QStringView(u"()[]/\\").contains(c))
            c = u' ';
    return out.simplified();
}

void NarrowToSpeech(const PcmChannelView& view, uint32_t rate, uint32_t& begin, uint32_t& end)
{
    // 10 ms, which is 160 samples at 16000 Hz; the lower bound of one keeps the loop below from
    // standing still at rates under 100.
    const uint32_t window = std::max<uint32_t>(1, rate / 100);
    if (end <= begin || end - begin < 2 * window)
        return;
    std::vector<double> levels;
    // Only whole windows are measured, so a remainder shorter than one at the end falls outside a
    // narrowed range.
    for (uint32_t p = begin; p + window <= end; p += window) {
        double sum = 0;
        for (uint32_t i = 0; i < window; ++i) {
            const double v = PcmSampleValue(view, int64_t(p) + i, 256.0) / 32768.0;
            sum += v * v;
        }
        // The small addend keeps the logarithm finite: digital silence comes out as -120 dB.
        levels.push_back(10.0 * std::log10(sum / window + 1e-12));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    // With the loudest window at -10 dB the threshold is -45 dB; with it at -40 dB the floor of
    // -60 dB replaces -75.
    const double threshold = std::max(loudest - 35.0, -60.0);
    size_t first = 0, last = levels.size();
    while (first < levels.size() && levels[first] < threshold)
        ++first;
    while (last > first && levels[last - 1] < threshold)
        --last;
    // Reached when even the loudest window lies under the floor; the range then stays as it was.
    if (first >= last)
        return;
    const uint32_t b = begin + uint32_t(first) * window;
    const uint32_t e = std::min(end, begin + uint32_t(last) * window);
    begin = b;
    end = e;
}

// When a layer opens and closes with a pause, its second and last-but-one units are the first and
// last spoken ones, so the outer edges of the speech are what moves. The loop does not stop at a
// hit: if several columns near an edge hold long runs, the last of them decides.
void RefineUnitAtPauses(const DTWALIGNMENT& alignment, int is, int ie, int unit, int unitCount, int stepMs,
                        int pauseGapMs, int& js, int& je)
{
    if (is >= ie || stepMs <= 0)
        return;
    const int columns = int(std::min(alignment.frameMap.size(), alignment.frameMapLast.size()));
    for (int i = std::max(is, 0); i < ie && i < columns; ++i) {
        const int r = alignment.frameMap[size_t(i)];
        const int last = alignment.frameMapLast[size_t(i)];
        if (last < r)
            continue; // the path marks no cell of this column
        // With 10 ms steps and a 100 ms gap, frames 40 to 59 make a run of 20, which is 200 ms and
        // counts; js then becomes 60, the first frame after the run, or je becomes 40.
        const int n = last - r + 1;
        if (n * stepMs < pauseGapMs)
            continue;
        // In a layer of three units the middle one is both second and last but one; a column near
        // both its edges then moves the start only.
        if ((i - is) * stepMs < pauseGapMs && unit == 1)
            js = r + n;
        else if ((ie - i) * stepMs < pauseGapMs && unit == unitCount - 2)
            je = r;
    }
}

std::vector<TTSTEXTSPAN> SpansFromLayer(const CLayerTable& layer, uint32_t rate)
{
    std::vector<TTSTEXTSPAN> spans;
    // Each item gets a span, so a span's index stays the item's and the segment number in the
    // alignment's warning matches the layer.
    for (const TABLEITEM& item : layer)
        spans.push_back({item.text, TimeToSample(ReadTimeText(item.start), rate),
                         TimeToSample(ReadTimeText(item.end), rate)});
    return spans;
}

void NarrowToSpeechLimits(CAudioBufferFrames& buffer, const IPaneColumnsSource* pane, uint32_t& begin,
                          uint32_t& end, bool autoLimit, int resolutionMs)
{
    if (end <= begin)
        return;
    SpeechLimitOptions options;
    options.autoLimit = autoLimit;
    options.resolutionMs = resolutionMs;
    uint32_t s = begin, e = end;
    if (FindSpeechLimits(buffer, pane, begin, std::min(end, buffer.m_nValidFrames), 10, options, s, e) && e > s) {
        begin = s;
        end = e;
    }
}

std::vector<std::pair<uint32_t, uint32_t>> SpeechSegmentsOfLayer(const CLayerTable& layer, uint32_t rate,
                                                                 uint32_t begin, uint32_t end)
{
    std::vector<std::pair<uint32_t, uint32_t>> speech;
    for (const TABLEITEM& item : layer) {
        if (item.text.trimmed() == u"_")
            continue;
        const uint32_t s = TimeToSample(ReadTimeText(item.start), rate);
        const uint32_t e = TimeToSample(ReadTimeText(item.end), rate);
        // A segment that crosses an edge of the range is left out whole, not cut to fit.
        if (e > s && s >= begin && e <= end)
            speech.push_back({s, e});
    }
    return speech;
}

QStringList TypedTextSegments(const QString& text, size_t wanted)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"))))
        if (const QString plain = line.simplified(); !plain.isEmpty())
            lines << plain;
    if (lines.size() == 1 && wanted > 1) {
        // The lookbehind leaves the mark with its sentence, and the blank required after it keeps
        // "3.5" whole. "One. Two! Three" is cut into three, which is used when wanted is 3; for 2
        // the whole line comes back.
        const QStringList sentences =
            lines.front().split(QRegularExpression(QStringLiteral("(?<=[.!?])\\s+")), Qt::SkipEmptyParts);
        if (size_t(sentences.size()) == wanted)
            return sentences;
    }
    return lines;
}

std::vector<TTSTEXTSPAN> SpansForTypedText(const QString& text,
                                           const std::vector<std::pair<uint32_t, uint32_t>>& speech,
                                           uint32_t begin, uint32_t end, uint32_t rate, double maxSeconds)
{
    std::vector<TTSTEXTSPAN> spans;
    const QStringList segments = TypedTextSegments(text, speech.size());
    // Texts and speech segments are paired by position alone, so the counts must agree; with one
    // of each the text goes to that segment rather than to the whole range.
    if (!speech.empty() && size_t(segments.size()) == speech.size()) {
        for (size_t i = 0; i < speech.size(); ++i)
            spans.push_back({segments[qsizetype(i)], speech[i].first, speech[i].second});
    } else if (segments.size() == 1 && end > begin && double(end - begin) <= maxSeconds * rate) {
        spans.push_back({segments.front(), begin, end});
    }
    return spans;
}

namespace {

// The view only points into the vector, which must outlive it and not be resized while it is in
// use.
PcmChannelView ViewOf(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

} // namespace

// Each segment adds its units to result.layers independently of the others. Sorting comes after
// the loop, so the layers are in order only when true is returned; after a failure they may hold
// units of earlier segments. A stop by cancel or by the length limit still returns true with what
// was aligned until then.
bool AlignTextBySynthesis(const PcmChannelView& speech, uint32_t rate, const std::vector<TTSTEXTSPAN>& spans,
                          const TTSALIGNSETTINGS& settings, TTSALIGNRESULT& result, QString* error,
                          const std::function<bool()>& cancel,
                          const std::function<void(size_t segment, const QString& text)>& progress)
{
    result = TTSALIGNRESULT();
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (rate == 0 || speech.frames == 0)
        return fail(QStringLiteral("There is no sound to align the text with."));
    QString language = QStringLiteral("language=409");
    for (const qv::SpeechVoice& v : qv::ListSpeechVoices())
        if (v.identifier == settings.voice || v.name == settings.voice) {
            language = QStringLiteral("language=") + v.languageCode;
            break;
        }
    for (size_t n = 0; n < spans.size(); ++n) {
        const TTSTEXTSPAN& span = spans[n];
        if (cancel && cancel())
            break;
        const QString text = StripTextForSynthesis(span.text).trimmed();
        if (text.isEmpty() || text == u"_") {
            ++result.segmentsSkipped;
            continue;
        }
        uint32_t begin = std::min(span.begin, speech.frames), end = std::min(span.end, speech.frames);
        if (end <= begin) {
            ++result.segmentsSkipped;
            continue;
        }
        // The limit applies to the range before narrowing, so silence around the speech counts
        // towards it.
        if (double(end - begin) > settings.maxSegmentSeconds * rate) {
            result.warning =
                QStringLiteral("Warning: Speech segment %1 is too long (%2 sec max)!\nThe segments "
                               "before it are aligned; split it into shorter segments.")
                    .arg(n + 1)
                    .arg(settings.maxSegmentSeconds);
            break;
        }
        if (progress)
            progress(n, text);
        if (settings.narrowToSpeech) {
            // The callback gets copies, and its answer is taken only if it is not empty and ends
            // within the sound.
            uint32_t b = begin, e = end;
            settings.narrowToSpeech(b, e);
            if (b < e && e <= speech.frames) {
                begin = b;
                end = e;
            }
        }

        qv::SpeechOutput spoken;
        QString why;
        if (!qv::SpeakToMemory(settings.voice, text, settings.rateShift, spoken, &why) || spoken.rate == 0 ||
            spoken.samples.empty())
            return fail(QStringLiteral("The text could not be spoken by the voice \"%1\": %2")
                            .arg(settings.voice, why));
        CLayerBank synthesis;
        SPEECHLAYERREQUEST request;
        request.text = text;
        request.language = language;
        request.phoneLayer = 0;
        request.wordLayer = 1;
        request.sentenceLayer = 2;
        request.soundMs = uint32_t(uint64_t(spoken.samples.size()) * 1000 / spoken.rate);
        BuildSpeechLayers(synthesis, SpeechEventsFromOutput(spoken), request);
        if (synthesis[2].IsEmpty()) {
            // Nothing speakable in the text: this segment is passed over, the others still run.
            ++result.segmentsSkipped;
            continue;
        }
        // The synthesised speech: the first sentence unit that is not a pause, to the last one's end.
        const CLayerTable& sentences = synthesis[2];
        int firstUnit = sentences[0].text == u"_" && sentences.GetSize() > 1 ? 1 : 0;
        uint32_t s0 = TimeToSample(ReadTimeText(sentences[firstUnit].start), spoken.rate);
        uint32_t s1 = TimeToSample(ReadTimeText(sentences[sentences.GetSize() - 1].end), spoken.rate);
        s1 = std::min<uint32_t>(s1, uint32_t(spoken.samples.size()));
        if (s1 <= s0) {
            s0 = 0;
            s1 = uint32_t(spoken.samples.size());
        }

        DTWSETTINGS dtw;
        dtw.fftSize = settings.fftSize;
        dtw.stepMs = settings.stepMs;
        dtw.bandMinHz = settings.bandMinHz;
        dtw.bandMaxHz = settings.bandMaxHz;
        dtw.closingFrame = true;
        DTWALIGNMENT alignment;
        // The synthesis is the source and the recording the target: frameMap is indexed by
        // synthesis frames counted from s0 and gives recording frames counted from begin.
        if (!AlignByDtw({ViewOf(spoken.samples), spoken.rate, s0, s1}, {speech, rate, begin, end}, dtw,
                        alignment, &why))
            return fail(why);

        const int64_t stepT = alignment.targetStep;
        for (int k = 0; k < 3; ++k) {
            const CLayerTable& units = synthesis[k];
            for (int u = 0; u < units.GetSize(); ++u) {
                const TABLEITEM& unit = units[u];
                if (unit.text == u"_")
                    continue;
                const int64_t us = TimeToSample(ReadTimeText(unit.start), spoken.rate);
                const int64_t ue = TimeToSample(ReadTimeText(unit.end), spoken.rate);
                // A unit wholly before the synthesised speech (the synthesis' opening silence) has no
                // frame; one that starts in it counts from the first frame.
                if (ue <= int64_t(s0))
                    continue;
                const int64_t is = (std::max<int64_t>(us, s0) - s0) / alignment.sourceStep;
                const int64_t ie = (ue - s0) / alignment.sourceStep;
                // The units that reach past the last frame end the layer.
                if (is >= alignment.nS || ie >= alignment.nS)
                    break;
                int js = alignment.frameMap[size_t(is)], je = alignment.frameMap[size_t(ie)];
                // A long stretch of the recording standing still against the synthesis near the edge of
                // the second or the last-but-one unit is a pause the synthesis did not make: the boundary
                // moves past it.
                RefineUnitAtPauses(alignment, int(is), int(ie), u, units.GetSize(), settings.stepMs,
                                   settings.pauseGapMs, js, je);
                // Take a source step of 220, s0 = 2205 and a unit starting at sample 6605: is =
                // 20. If frameMap gives 35 there, with a target step of 160 and begin = 32000, ts
                // is 37600, which is 2350 ms at 16000 Hz.
                const int64_t ts = int64_t(begin) + int64_t(js) * stepT;
                const int64_t te = int64_t(begin) + int64_t(je) * stepT;
                // The comparison is signed, so a unit whose end has come to lie before its start
                // is dropped too.
                if (te - ts < int64_t(settings.minSamples))
                    continue;
                TABLEITEM item = unit;
                item.layer = k;
                const uint32_t ms0 = uint32_t(ts * 1000 / rate), ms1 = uint32_t(te * 1000 / rate);
                item.start = FormatMilliseconds(ms0);
                item.end = FormatMilliseconds(ms1);
                // Taken from the two rounded times, so that start plus duration gives the end
                // exactly.
                item.duration = FormatMilliseconds(ms1 - ms0);
                result.layers[k].Add(item);
            }
        }
        ++result.segmentsAligned;
    }
    for (int k = 0; k < 3; ++k)
        result.layers[k].SortAndRenumber(k);
    return true;
}
