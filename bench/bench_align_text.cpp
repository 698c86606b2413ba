// Text-to-speech alignment of 10 seconds: a text spoken by eSpeak NG at its normal rate (about ten
// seconds) is aligned with the same text spoken a little slower, as the alignment of a typed text
// with a recording does, at 10 ms frames. The synthesis of the text is part of each run. The peak
// memory of the process is reported as a counter (MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "alignment/tts_alignment.h"
#include "app/audio_buffer.h"
#include "app/time_format.h"
#include "platform/speech_voices.h"

namespace {

const char* kText =
    "The north wind and the sun were disputing which was the stronger, when a traveller came along "
    "wrapped in a warm cloak. They agreed that the one who first succeeded in making the traveller "
    "take his cloak off should be considered stronger than the other.";

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_AlignTenSecondsOfText(benchmark::State& state)
{
    const std::vector<qv::SpeechVoice> voices = qv::ListSpeechVoices();
    QString voice;
    for (const qv::SpeechVoice& v : voices)
        if (v.language == u"en" || v.language.startsWith(u"en-")) {
            voice = v.identifier;
            break;
        }
    qv::SpeechOutput recording;
    if (voice.isEmpty() || !qv::SpeakToMemory(voice, QString::fromLatin1(kText), -1, recording)) {
        state.SkipWithError("no English eSpeak NG voice");
        return;
    }
    PcmChannelView view;
    view.data = reinterpret_cast<const uint8_t*>(recording.samples.data());
    view.frames = uint32_t(recording.samples.size());
    TTSALIGNSETTINGS settings;
    settings.voice = voice;
    settings.maxSegmentSeconds = 60;
    const std::vector<TTSTEXTSPAN> spans = {{QString::fromLatin1(kText), 0, view.frames}};
    for (auto _ : state) {
        TTSALIGNRESULT result;
        QString error;
        if (!AlignTextBySynthesis(view, recording.rate, spans, settings, result, &error))
            state.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(result.layers[1].GetSize());
    }
    state.counters["speech_s"] = double(view.frames) / recording.rate;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_AlignTenSecondsOfText)->Unit(benchmark::kMillisecond);

// Accuracy of the alignment as the Text page's Seg runs it: each text segment of the layer is a
// stretch of speech with 50 ms of silence on either side, narrowed by the program's speech-limit
// search (its AutoLimit switch as the benchmark's second argument: 0 off, 1 on) before it is aligned
// with the synthesis of its text, at the Seg's default settings. The recording is spoken by another
// voice than the aligner's, at the rate of the benchmark's first argument. A word counts when both
// its start and its end lie within 80 ms of where the speaker's own word events put them (a word
// ends where the next one starts, the last one of a segment where its speech ends). Reported as
// counters: words, within80, within80_pct, and starts80 and ends80 (the start, or the end, alone).
// With ALIGN_TEXT_WORDS set in the environment, each segment's narrowing and each word's true and
// aligned times are printed.
struct TRUEWORD {
    QString text;
    double start = 0, end = 0; // seconds
};

// A voice of the language, the first one whose identifier contains `want` when given, never `avoid`.
QString EnglishVoice(const QString& want, const QString& avoid)
{
    for (const qv::SpeechVoice& v : qv::ListSpeechVoices()) {
        const bool english = v.language == u"en" || v.language.startsWith(u"en-");
        if (!english || v.identifier == avoid || v.identifier.startsWith(u"mb/"))
            continue;
        if (want.isEmpty() || v.identifier.contains(want, Qt::CaseInsensitive))
            return v.identifier;
    }
    return QString();
}

// Linear interpolation from one rate to another (enough for a benchmark's material).
std::vector<int16_t> Resample(const std::vector<int16_t>& in, uint32_t from, uint32_t to)
{
    if (from == to || in.empty())
        return in;
    const size_t n = size_t(double(in.size()) * to / from);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i) * from / to;
        const size_t k = std::min(size_t(x), in.size() - 1);
        const size_t k1 = std::min(k + 1, in.size() - 1);
        const double f = x - double(k);
        out[i] = int16_t(std::lround(in[k] * (1.0 - f) + in[k1] * f));
    }
    return out;
}

void RunSegmentedTexts(benchmark::State& state, const std::vector<QString>& texts)
{
    const uint32_t rate = uint32_t(state.range(0));
    const bool autoLimit = state.range(1) != 0;
    const QString aligner = EnglishVoice(QStringLiteral("gmw/en"), QString());
    QString speaker = EnglishVoice(QStringLiteral("scotland"), aligner);
    if (speaker.isEmpty())
        speaker = EnglishVoice(QString(), aligner);
    if (aligner.isEmpty() || speaker.isEmpty()) {
        state.SkipWithError("two English eSpeak NG voices are needed");
        return;
    }
    // The recording: half a second of silence, then each text's speech (the speaker's output cut to
    // its speech) followed by half a second of silence. Its segment has 50 ms of that silence on
    // either side.
    std::vector<int16_t> recording;
    uint32_t speakerRate = 0;
    std::vector<TRUEWORD> truth;
    std::vector<TTSTEXTSPAN> spans;
    for (const QString& text : texts) {
        qv::SpeechOutput out;
        if (!qv::SpeakToMemory(speaker, text, -2, out) || out.samples.empty()) {
            state.SkipWithError("the speaker's voice did not speak");
            return;
        }
        speakerRate = out.rate;
        PcmChannelView view;
        view.data = reinterpret_cast<const uint8_t*>(out.samples.data());
        view.frames = uint32_t(out.samples.size());
        uint32_t begin = 0, end = view.frames;
        NarrowToSpeech(view, out.rate, begin, end);
        recording.insert(recording.end(), size_t(out.rate / 2), 0);
        const double offset = double(recording.size()) - double(begin); // output sample 0 in the recording
        std::vector<TRUEWORD> words;
        for (const qv::SpeechEvent& e : out.events) {
            if (e.kind != qv::SpeechEvent::Word)
                continue;
            const double at = std::max((offset + e.timeMs * out.rate / 1000.0) / out.rate,
                                       double(recording.size()) / out.rate);
            if (!words.empty())
                words.back().end = at;
            words.push_back({text.mid(e.position, e.length), at, 0});
        }
        const uint32_t speechStart = uint32_t(recording.size());
        recording.insert(recording.end(), out.samples.begin() + begin, out.samples.begin() + end);
        const uint32_t speechEnd = uint32_t(recording.size());
        if (!words.empty())
            words.back().end = double(speechEnd) / out.rate;
        truth.insert(truth.end(), words.begin(), words.end());
        const uint32_t margin = out.rate / 20;
        spans.push_back({text, speechStart - margin, speechEnd + margin});
    }
    recording.insert(recording.end(), size_t(speakerRate / 2), 0);
    // At the benchmark's rate, in a sound buffer as the document holds it.
    const std::vector<int16_t> sound = Resample(recording, speakerRate, rate);
    for (TTSTEXTSPAN& span : spans) {
        span.begin = uint32_t(uint64_t(span.begin) * rate / speakerRate);
        span.end = uint32_t(uint64_t(span.end) * rate / speakerRate);
    }
    CAudioBuffer buffer;
    buffer.SetFormatAndAllocate(0, rate, 1, 2, uint32_t(sound.size() / rate + 1));
    std::memcpy(buffer.Samples(), sound.data(), sound.size() * 2);
    buffer.m_whdr.dwBytesRecorded = uint32_t(sound.size() * 2);
    buffer.m_nValidFrames = uint32_t(sound.size());
    TTSALIGNSETTINGS settings;
    settings.voice = aligner;
    settings.narrowToSpeech = [&buffer, autoLimit](uint32_t& begin, uint32_t& end) {
        const uint32_t b0 = begin, e0 = end;
        NarrowToSpeechLimits(buffer, nullptr, begin, end, autoLimit, 10);
        if (std::getenv("ALIGN_TEXT_WORDS"))
            std::fprintf(stderr, "segment %.3f-%.3f narrowed to %.3f-%.3f\n", double(b0) / buffer.m_nSampleRate,
                         double(e0) / buffer.m_nSampleRate, double(begin) / buffer.m_nSampleRate,
                         double(end) / buffer.m_nSampleRate);
    };
    TTSALIGNRESULT result;
    for (auto _ : state) {
        result = TTSALIGNRESULT();
        QString error;
        if (!AlignTextBySynthesis(buffer.ChannelView(0), rate, spans, settings, result, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    // The aligned words in order against the true ones, matched by their text.
    const CLayerTable& words = result.layers[1];
    int within = 0, starts = 0, ends = 0;
    size_t next = 0;
    for (const TRUEWORD& w : truth) {
        for (size_t k = next; k < size_t(words.GetSize()) && k < next + 3; ++k) {
            if (words[int(k)].text.compare(w.text, Qt::CaseInsensitive) != 0)
                continue;
            const double start = ReadTimeText(words[int(k)].start), end = ReadTimeText(words[int(k)].end);
            const bool startOk = std::abs(start - w.start) <= 0.080, endOk = std::abs(end - w.end) <= 0.080;
            within += startOk && endOk ? 1 : 0;
            starts += startOk ? 1 : 0;
            ends += endOk ? 1 : 0;
            if (std::getenv("ALIGN_TEXT_WORDS"))
                std::fprintf(stderr, "%s\ttrue %.3f-%.3f\taligned %.3f-%.3f\n", qPrintable(w.text), w.start, w.end,
                             start, end);
            next = k + 1;
            break;
        }
    }
    state.counters["words"] = double(truth.size());
    state.counters["aligned_words"] = double(words.GetSize());
    state.counters["within80"] = within;
    state.counters["starts80"] = starts;
    state.counters["ends80"] = ends;
    state.counters["within80_pct"] = truth.empty() ? 0.0 : 100.0 * within / double(truth.size());
}

// Three sentences, each a segment of its own, as a user cuts them at the pauses before aligning.
void BM_WordsWithin80msOfTypedStretches(benchmark::State& state)
{
    RunSegmentedTexts(state, {QStringLiteral("The north wind and the sun were disputing which was the stronger"),
                              QStringLiteral("when a traveller came along wrapped in a warm cloak"),
                              QStringLiteral("They agreed that the one who first made him take his cloak off should be "
                                             "considered stronger")});
}
BENCHMARK(BM_WordsWithin80msOfTypedStretches)
    ->ArgsProduct({{16000, 44100}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Ten single words, one segment each; several end in a sonorant, whose sound fades slowly.
void BM_WordsWithin80msOfSingleWords(benchmark::State& state)
{
    RunSegmentedTexts(state, {QStringLiteral("river"), QStringLiteral("window"), QStringLiteral("garden"),
                              QStringLiteral("morning"), QStringLiteral("yellow"), QStringLiteral("table"),
                              QStringLiteral("summer"), QStringLiteral("pencil"), QStringLiteral("basket"),
                              QStringLiteral("kitchen")});
}
BENCHMARK(BM_WordsWithin80msOfSingleWords)
    ->ArgsProduct({{16000, 44100}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
