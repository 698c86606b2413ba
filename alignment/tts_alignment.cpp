#include "alignment/tts_alignment.h"

#include <algorithm>
#include <cmath>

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

void NarrowToSpeech(const PcmChannelView& view, uint32_t rate, uint32_t& begin, uint32_t& end)
{
    const uint32_t window = std::max<uint32_t>(1, rate / 100);
    if (end <= begin || end - begin < 2 * window)
        return;
    std::vector<double> levels;
    for (uint32_t p = begin; p + window <= end; p += window) {
        double sum = 0;
        for (uint32_t i = 0; i < window; ++i) {
            const double v = PcmSampleValue(view, int64_t(p) + i, 256.0) / 32768.0;
            sum += v * v;
        }
        levels.push_back(10.0 * std::log10(sum / window + 1e-12));
    }
    const double loudest = *std::max_element(levels.begin(), levels.end());
    const double threshold = std::max(loudest - 35.0, -60.0);
    size_t first = 0, last = levels.size();
    while (first < levels.size() && levels[first] < threshold)
        ++first;
    while (last > first && levels[last - 1] < threshold)
        --last;
    if (first >= last)
        return;
    const uint32_t b = begin + uint32_t(first) * window;
    const uint32_t e = std::min(end, begin + uint32_t(last) * window);
    begin = b;
    end = e;
}

std::vector<TTSTEXTSPAN> SpansFromLayer(const CLayerTable& layer, uint32_t rate)
{
    std::vector<TTSTEXTSPAN> spans;
    for (const TABLEITEM& item : layer)
        spans.push_back({item.text, TimeToSample(ReadTimeText(item.start), rate),
                         TimeToSample(ReadTimeText(item.end), rate)});
    return spans;
}

namespace {

PcmChannelView ViewOf(const std::vector<int16_t>& s)
{
    PcmChannelView v;
    v.data = reinterpret_cast<const uint8_t*>(s.data());
    v.frames = uint32_t(s.size());
    return v;
}

// The synthesis' frame map, read as target frames for source frames i and i + 1: a gap between them
// of more than one frame is a stretch of the recording that stands still against the synthesis.
int64_t MappedSample(const DTWALIGNMENT& a, int64_t sourceSample)
{
    const int64_t p = MapSourceSample(a, sourceSample, true);
    if (p == -1)
        return a.target.begin;
    if (p == -2)
        return a.target.end;
    return p;
}

} // namespace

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
        NarrowToSpeech(speech, rate, begin, end);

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
        DTWALIGNMENT alignment;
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
                if (ue <= int64_t(s0) || us >= int64_t(s1))
                    continue;
                int64_t ts = MappedSample(alignment, std::max<int64_t>(us, s0));
                int64_t te = MappedSample(alignment, std::min<int64_t>(ue, s1 - 1));
                // A long stretch of the recording standing still against the synthesis near the edge of
                // the second or the last-but-one unit is a pause the synthesis did not make: the boundary
                // moves past it.
                const int is = int((std::max<int64_t>(us, s0) - s0) / alignment.sourceStep);
                const int ie = std::min(int((std::min<int64_t>(ue, s1 - 1) - s0) / alignment.sourceStep),
                                        alignment.nS - 1);
                for (int i = is; i < ie; ++i) {
                    const int run = alignment.frameMap[size_t(i + 1)] - alignment.frameMap[size_t(i)] - 1;
                    if (run * settings.stepMs < settings.pauseGapMs)
                        continue;
                    if ((i - is) * settings.stepMs < settings.pauseGapMs && u == 1)
                        ts = begin + int64_t(alignment.frameMap[size_t(i + 1)]) * stepT;
                    else if ((ie - i) * settings.stepMs < settings.pauseGapMs && u == units.GetSize() - 2)
                        te = begin + int64_t(alignment.frameMap[size_t(i)] + 1) * stepT;
                }
                if (te - ts < int64_t(settings.minSamples))
                    continue;
                TABLEITEM item = unit;
                item.layer = k;
                const uint32_t ms0 = uint32_t(ts * 1000 / rate), ms1 = uint32_t(te * 1000 / rate);
                item.start = FormatMilliseconds(ms0);
                item.end = FormatMilliseconds(ms1);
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
