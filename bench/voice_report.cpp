// voice_report <file.wav> [marks.txt]
// voice_report --vowels tuning|judging|standard|other|jittered <dir>
// Prints the Period page's voice analysis of a whole WAVE file on one line:
//   jitter_local_percent=… shimmer_local_percent=… hnr_db=… voice_breaks=… periods=… min_period_ms=…
//   max_period_ms=…
// periods is the number of period marks over the whole sound, min_period_ms and max_period_ms the
// shortest and the longest interval between two consecutive marks, so that the marks can be checked
// from outside (analysis/voice_report.cpp, VoiceReportLine). With a second argument, the marks' times
// (seconds, one a line) are also written to that file, to be set beside another program's points.
// The file gets the analysis settings a sound opened in the program gets (the frame size of its
// rate, the comb contrast); the period marks are detected over the whole sound and measured by
// analysis/voice_report.cpp, as the page does with its "Buffer" scope.
// With --vowels, the tool writes a set of generated vowels (bench/voice_vowels.h: TuningVowels or
// JudgingVowels, or StandardVowels, OtherVoices, JitteredVowels as standard, other, jittered) into the folder, each as <name>.wav with its pulses' times (s, one a line) in
// <name>.pulses, and prints one line per vowel: name, pulses, true local jitter and shimmer (%).
#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QString>

#include "analysis/voice_report.h"
#include "bench/tool_sound.h"
#include "bench/voice_vowels.h"

namespace {
int WriteVowelSet(const char* set, const std::string& dir)
{
    std::vector<voicekit::VowelSpec> specs;
    if (std::strcmp(set, "tuning") == 0)
        specs = voicekit::TuningVowels();
    else if (std::strcmp(set, "judging") == 0)
        specs = voicekit::JudgingVowels();
    else if (std::strcmp(set, "standard") == 0)
        specs = voicekit::StandardVowels();
    else if (std::strcmp(set, "other") == 0)
        specs = voicekit::OtherVoices();
    else if (std::strcmp(set, "jittered") == 0)
        specs = voicekit::JitteredVowels();
    else {
        std::fprintf(stderr, "voice_report: the sets are tuning, judging, standard, other and jittered\n");
        return 2;
    }
    for (const voicekit::VowelSpec& spec : specs) {
        const voicekit::Vowel vowel = voicekit::MakeVowel(spec);
        const std::string stem = dir + "/" + spec.name;
        if (!voicekit::WriteWave(stem + ".wav", vowel.samples, spec.rate)) {
            std::fprintf(stderr, "voice_report: cannot write %s.wav\n", stem.c_str());
            return 1;
        }
        std::FILE* out = std::fopen((stem + ".pulses").c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "voice_report: cannot write %s.pulses\n", stem.c_str());
            return 1;
        }
        for (const double t : vowel.pulseTimes)
            std::fprintf(out, "%.7f\n", t / spec.rate);
        std::fclose(out);
        std::printf("%s %d %.4f %.4f\n", spec.name, vowel.pulses, vowel.trueJitter * 100.0, vowel.trueShimmer * 100.0);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--vowels") == 0)
        return WriteVowelSet(argv[2], argv[3]);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: voice_report <file.wav> [marks.txt] | --vowels tuning|judging|standard|other|jittered <dir>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    CAudioBuffer buffer;
    TRACKINGSELECTION record;
    if (!LoadToolSound("voice_report", argv[1], buffer, record))
        return 1;
    buffer.SetAnalysisParams(record, 0);
    buffer.ComputePeakLevel(0, buffer.m_nValidFrames);

    const VoiceReport r = AnalyzeVoiceRange(buffer, 0, buffer.ValidSampleFrames());
    std::printf("%s\n", VoiceReportLine(r, buffer.m_periodMarks, int(buffer.m_nSampleRate)).c_str());
    if (argc == 3) {
        std::FILE* out = std::fopen(argv[2], "w");
        if (!out) {
            std::fprintf(stderr, "voice_report: cannot write %s\n", argv[2]);
            return 1;
        }
        for (const int32_t m : buffer.m_periodMarks)
            std::fprintf(out, "%.6f\n", double(m) / double(buffer.m_nSampleRate));
        std::fclose(out);
    }
    return 0;
}
