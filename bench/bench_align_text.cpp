// Text-to-speech alignment of 10 seconds: a text spoken by eSpeak NG at its normal rate (about ten
// seconds) is aligned with the same text spoken a little slower, as the alignment of a typed text
// with a recording does, at 10 ms frames. The synthesis of the text is part of each run. The peak
// memory of the process is reported as a counter (MB).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "alignment/tts_alignment.h"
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

} // namespace
