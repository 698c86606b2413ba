// The autocorrelation variants' Fo and curves pinned at fixed positions: synthetic voiced signals of
// known Fo (mono, stereo and 8-bit, three rates) and a short espeak-ng recording (tests/data), each
// under three groups of settings (window, frame length and Fo bounds). The kernels are tuned for
// speed, and these values keep any change of the sums from passing unseen: the Fo must stay the same
// integer, the curves the same within 1e-9 relative.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/fo_method.h"
#include "app/audio_buffer.h"
#include "app/wave_file.h"
#include "tests/common/signal_kit.h"
#include "tests/common/test_paths.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Pulses at an Fo gliding from `from` to `to` Hz through two resonators: the lag of the peak moves
// from frame to frame.
std::vector<int16_t> GlidingVowel(double from, double to, double seconds, int rate)
{
    const size_t n = size_t(seconds * rate);
    std::vector<double> x(n, 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        phase += (from + (to - from) * double(i) / double(n)) / rate;
        if (phase >= 1.0) {
            phase -= 1.0;
            x[i] = 1.0;
        }
    }
    for (const auto& [freq, bandwidth] : {std::pair{600.0, 90.0}, std::pair{1700.0, 120.0}}) {
        const double r = std::exp(-kPi * bandwidth / rate);
        const double a1 = 2 * r * std::cos(2 * kPi * freq / rate), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = int16_t(std::lround(x[i] / peak * 12000.0));
    return out;
}

// A sound the variants read: its samples (interleaved, 8 or 16 bits) and the view of the analysed
// channel.
struct PinnedSound {
    std::vector<uint8_t> bytes;
    PcmChannelView view;
    int rate = 0;
};

PinnedSound Sound16(const std::vector<int16_t>& samples, int rate, uint32_t channels, uint32_t channel)
{
    PinnedSound s;
    s.bytes.resize(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        s.bytes[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
        s.bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    s.view = {s.bytes.data(), uint32_t(samples.size() / channels), channels, 2, channel};
    s.rate = rate;
    return s;
}

enum SoundId { Vowel120, Stereo210, Bytes150, Gliding, Speech };

PinnedSound MakeSound(SoundId id)
{
    switch (id) {
    case Vowel120:
        return Sound16(testkit::Vowel(120, {{700, 80}, {1200, 90}, {2600, 120}}, 1.0, 22050), 22050, 1, 0);
    case Stereo210: {
        // The analysed right channel holds the complex; the left one noise that must not leak in.
        const auto right = testkit::HarmonicComplex(210, 1.0, 16000, 1, 8);
        return Sound16(testkit::Interleave(testkit::Noise(1.0, 16000, 8000, 7), right), 16000, 2, 1);
    }
    case Bytes150: {
        const auto wide = testkit::HarmonicComplex(150, 1.0, 11025, 1, 8, 100 * 256);
        PinnedSound s;
        s.bytes.resize(wide.size());
        for (size_t i = 0; i < wide.size(); ++i)
            s.bytes[i] = uint8_t(128 + wide[i] / 256);
        s.view = {s.bytes.data(), uint32_t(s.bytes.size()), 1, 1, 0};
        s.rate = 11025;
        return s;
    }
    case Gliding:
        return Sound16(GlidingVowel(95, 260, 1.0, 44100), 44100, 1, 0);
    case Speech: {
        // "Melody rises. And falls again." by espeak-ng, male then female voice, 22050 Hz mono.
        CAudioBuffer b;
        CWave wave;
        wave.SetShowMessages(false);
        if (!wave.Load(QString::fromStdString(testkit::DataFile("speech_fo.wav")), b))
            return {};
        const PcmChannelView v = b.ChannelView(0);
        PinnedSound s;
        s.bytes.assign(v.data, v.data + size_t(v.frames) * 2);
        s.view = {s.bytes.data(), v.frames, 1, 2, 0};
        s.rate = int(b.m_nSampleRate);
        return s;
    }
    }
    return {};
}

// Three groups of settings: the defaults, a short Hann frame with a wide Fo range, a Hamming frame
// with a low range.
struct SettingsGroup {
    int window;
    int lengthMs;
    int foMin;
    int foMax;
};
constexpr SettingsGroup kGroups[] = {{0, 50, 70, 500}, {2, 30, 75, 600}, {1, 40, 60, 400}};

struct PinnedRun {
    std::vector<int> fo;
    double curveSum = 0.0; // sum over the positions of |curve[i]| x (i + 1)
};

PinnedRun RunVariant(const PinnedSound& sound, int group, int type, const std::vector<int>& positions)
{
    CFoSettings s;
    s.AutoType = type;
    s.AutoWindowType = kGroups[group].window;
    s.FZeroMin = kGroups[group].foMin;
    s.FZeroMax = kGroups[group].foMax;
    PinnedRun run;
    std::vector<double> curve;
    for (int p : positions) {
        run.fo.push_back(
            AutocorrelationVariantFo(sound.view, sound.rate, p, kGroups[group].lengthMs, s, curve));
        for (size_t i = 0; i < curve.size(); ++i)
            run.curveSum += std::fabs(curve[i]) * double(i + 1);
    }
    return run;
}

// Positions across a synthetic sound: at its start (clamped), inside, and close to its end.
std::vector<int> SyntheticPositions(const PinnedSound& s)
{
    const int frames = int(s.view.frames);
    return {100, s.rate / 4, s.rate / 2 + 37, frames - s.rate / 5, frames - 40};
}

// Every 1024th sample of the recording.
std::vector<int> SpeechPositions(const PinnedSound& s)
{
    std::vector<int> positions;
    for (int p = 0; p < int(s.view.frames); p += 1024)
        positions.push_back(p);
    return positions;
}

// Every 97th sample of a sound: frames starting at every alignment.
std::vector<int> DensePositions(const PinnedSound& s)
{
    std::vector<int> positions;
    for (int p = 0; p < int(s.view.frames); p += 97)
        positions.push_back(p);
    return positions;
}

struct PinnedCase {
    SoundId sound;
    int group;
    int type;
    std::vector<int> fo;
    double curveSum;
};

const char* SoundName(SoundId id)
{
    static const char* names[] = {"Vowel120", "Stereo210", "Bytes150", "Gliding", "Speech"};
    return names[id];
}

// "Speech settings 1 AutoType 2", and " at <position>" when one is given.
std::string CaseName(SoundId id, int group, int type, int position = -1)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s settings %d AutoType %d", SoundName(id), group, type);
    std::string name = text;
    if (position >= 0)
        name += " at " + std::to_string(position);
    return name;
}

// Values of the variants as they were before their kernels were made faster (the cumulative
// difference's refinement since corrected: a minimum at the first searched lag with a lower value
// just below it gave -9629 Hz at the twelfth speech position under settings 1).
// clang-format off
const PinnedCase kPinned[] = {
    {Vowel120, 0, 0, {0, 120, 119, 119, 0}, 5897471.7745013246},
    {Vowel120, 0, 1, {0, 119, 119, 119, 0}, 36106.629944451364},
    {Vowel120, 0, 2, {0, 119, 119, 119, 0}, 136268.43200832242},
    {Vowel120, 0, 3, {119, 119, 119, 119, 0}, 1.2656389354225771e+17},
    {Vowel120, 1, 0, {0, 613, 613, 613, 613}, 5473236.5325222937},
    {Vowel120, 1, 1, {0, 119, 120, 120, 0}, 22084.186016694886},
    {Vowel120, 1, 2, {0, 119, 120, 120, 0}, 119706.41722593331},
    {Vowel120, 1, 3, {118, 119, 118, 118, 0}, 40374647685907504},
    {Vowel120, 2, 0, {0, 380, 380, 380, 0}, 7333258.4125869414},
    {Vowel120, 2, 1, {0, 119, 120, 120, 0}, 39929.296449220157},
    {Vowel120, 2, 2, {0, 119, 120, 120, 0}, 188778.42789218979},
    {Vowel120, 2, 3, {118, 119, 118, 119, 0}, 75539682513302384},
    {Stereo210, 0, 0, {0, 210, 210, 210, 0}, 878519.75604095869},
    {Stereo210, 0, 1, {0, 210, 210, 210, 0}, 8498.4080765605286},
    {Stereo210, 0, 2, {0, 210, 210, 210, 0}, 72879.719522603133},
    {Stereo210, 0, 3, {211, 205, 205, 205, 0}, 17239350714693464},
    {Stereo210, 1, 0, {0, 210, 210, 210, 210}, 714773.14122511854},
    {Stereo210, 1, 1, {0, 210, 210, 210, 0}, 4940.0639005484763},
    {Stereo210, 1, 2, {0, 210, 210, 210, 0}, 63648.353383093243},
    {Stereo210, 1, 3, {211, 211, 211, 211, 211}, 6103437813284072},
    {Stereo210, 2, 0, {0, 210, 210, 210, 0}, 1145710.6293365879},
    {Stereo210, 2, 1, {0, 210, 210, 210, 0}, 9595.9708566131685},
    {Stereo210, 2, 2, {0, 210, 210, 210, 0}, 99161.747456425524},
    {Stereo210, 2, 3, {211, 205, 211, 205, 0}, 15010666875478900},
    {Bytes150, 0, 0, {0, 75, 75, 74, 0}, 353696.69732173794},
    {Bytes150, 0, 1, {0, 150, 150, 150, 0}, 4847.4776169789639},
    {Bytes150, 0, 2, {0, 150, 150, 150, 0}, 33935.047921166624},
    {Bytes150, 0, 3, {149, 149, 149, 149, 0}, 2.7106585202430044e+22},
    {Bytes150, 1, 0, {0, 150, 150, 150, 150}, 216731.37039433076},
    {Bytes150, 1, 1, {0, 150, 150, 150, 0}, 2300.0891044681844},
    {Bytes150, 1, 2, {0, 150, 150, 150, 0}, 30568.573589025797},
    {Bytes150, 1, 3, {149, 149, 149, 149, 0}, 5.4031305517713337e+21},
    {Bytes150, 2, 0, {0, 150, 150, 150, 0}, 351125.83184592798},
    {Bytes150, 2, 1, {0, 150, 150, 150, 0}, 4485.5959180279233},
    {Bytes150, 2, 2, {0, 150, 150, 150, 0}, 46865.630946569567},
    {Bytes150, 2, 3, {149, 149, 149, 149, 0}, 1.471091398572906e+22},
    {Gliding, 0, 0, {0, 135, 176, 226, 0}, 43127421.171749614},
    {Gliding, 0, 1, {0, 138, 180, 229, 0}, 147825.33773372695},
    {Gliding, 0, 2, {0, 138, 180, 229, 0}, 562273.03999167378},
    {Gliding, 0, 3, {100, 134, 176, 229, 0}, 1.1465554537912951e+18},
    {Gliding, 1, 0, {0, 605, 594, 604, 557}, 47591329.843932159},
    {Gliding, 1, 1, {0, 137, 178, 227, 0}, 89399.296297139677},
    {Gliding, 1, 2, {0, 137, 178, 227, 0}, 482426.79224986315},
    {Gliding, 1, 3, {98, 132, 175, 226, 0}, 3.5006932742851168e+17},
    {Gliding, 2, 0, {0, 135, 176, 226, 0}, 53379463.593843222},
    {Gliding, 2, 1, {0, 137, 179, 228, 0}, 163300.36416525705},
    {Gliding, 2, 2, {0, 137, 179, 228, 0}, 759011.9721677769},
    {Gliding, 2, 3, {98, 132, 176, 224, 0}, 6.8674221567669683e+17},
    {Speech, 0, 0,
     {0, 0, 0, 110, 110, 108, 112, 111, 106, 104, 100, 92, 82, 80, 82, 81, 79, 77, 77, 0, 0, 0, 0, 0, 78, 97,
      195, 199, 201, 200, 96, 85, 252, 247, 244, 239, 236, 232, 229, 218, 210, 197, 189, 176, 157, 0},
     42495690.901730679},
    {Speech, 0, 1,
     {0, 0, 114, 110, 110, 108, 111, 110, 106, 103, 422, 89, 82, 81, 81, 80, 80, 79, 310, 0, 0, 0, 0, 0, 192,
      195, 196, 200, 196, 193, 506, 254, 250, 245, 242, 236, 236, 231, 228, 217, 207, 195, 182, 164, 152, 0},
     342258.75420867617},
    {Speech, 0, 2,
     {0, 0, 114, 110, 110, 108, 111, 110, 106, 103, 98, 89, 82, 0, 81, 80, 0, 0, 0, 0, 0, 0, 0, 0, 192, 195,
      196, 200, 0, 0, 0, 254, 250, 245, 243, 237, 236, 231, 228, 217, 207, 195, 182, 164, 152, 0},
     1984601.2670151426},
    {Speech, 0, 3,
     {114, 125, 115, 112, 109, 107, 119, 114, 107, 104, 98, 92, 84, 82, 84, 82, 78, 78, 269, 0, 0, 0, 0, 0, 0,
      195, 195, 101, 219, 215, 199, 256, 262, 262, 256, 250, 250, 234, 229, 239, 211, 203, 188, 173, 0, 0},
     1.0106939695000527e+18},
    {Speech, 1, 0,
     {0, 0, 611, 546, 465, 485, 110, 373, 411, 613, 421, 377, 496, 79, 336, 433, 432, 270, 512, 0, 0, 0, 0, 0,
      0, 510, 510, 201, 211, 199, 220, 567, 255, 247, 495, 508, 244, 236, 229, 226, 231, 600, 614, 614, 161,
      147},
     44018406.431663133},
    {Speech, 1, 1,
     {0, 116, 613, 110, 477, 110, 112, 110, 107, 400, 98, 613, 355, 81, 426, 427, 344, 79, 450, 0, 0, 0, 0, 0,
      0, 194, 197, 200, 196, 204, 213, 256, 251, 247, 243, 236, 236, 232, 227, 218, 212, 197, 182, 168, 156,
      0},
     237932.11201590844},
    {Speech, 1, 2,
     {0, 116, 114, 110, 111, 110, 112, 110, 107, 401, 98, 595, 357, 0, 428, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      194, 197, 200, 0, 204, 0, 256, 251, 247, 243, 236, 236, 232, 228, 219, 212, 197, 182, 169, 156, 0},
     1805439.5755606815},
    {Speech, 1, 3,
     {128, 114, 115, 112, 109, 107, 108, 109, 239, 105, 100, 92, 512, 82, 84, 83, 78, 78, 80, 0, 0, 0, 0, 0,
      0, 192, 195, 224, 219, 239, 199, 269, 269, 244, 256, 256, 239, 234, 229, 229, 256, 207, 188, 182, 165,
      0},
     3.2216084467443654e+17},
    {Speech, 2, 0,
     {0, 0, 116, 111, 111, 108, 112, 371, 403, 106, 401, 371, 399, 80, 362, 375, 375, 77, 354, 0, 0, 0, 0, 0,
      0, 194, 196, 200, 206, 199, 220, 257, 254, 247, 244, 240, 244, 234, 229, 223, 213, 200, 187, 175, 160,
      0},
     59659791.925144799},
    {Speech, 2, 1,
     {0, 0, 113, 110, 111, 109, 112, 110, 106, 105, 97, 90, 80, 81, 82, 80, 80, 79, 351, 0, 0, 0, 0, 0, 400,
      195, 197, 201, 196, 193, 234, 255, 250, 246, 243, 236, 235, 231, 227, 218, 211, 195, 181, 166, 154, 0},
     400444.63844269718},
    {Speech, 2, 2,
     {0, 0, 113, 110, 111, 109, 112, 110, 106, 105, 97, 90, 80, 0, 82, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 195,
      197, 201, 0, 0, 0, 255, 250, 246, 243, 236, 236, 231, 227, 218, 211, 195, 181, 166, 154, 0},
     2734471.75773342},
    {Speech, 2, 3,
     {128, 114, 115, 110, 109, 107, 108, 109, 107, 105, 100, 104, 84, 82, 84, 83, 78, 78, 59, 0, 0, 0, 0, 0,
      0, 192, 195, 234, 215, 207, 101, 269, 269, 244, 262, 262, 229, 234, 229, 224, 229, 207, 188, 182, 163,
      0},
     6.2867476721883482e+17},
};
// clang-format on

TEST(AutocorrelationPinned, FoAndCurvesAsPinned)
{
    for (SoundId id : {Vowel120, Stereo210, Bytes150, Gliding, Speech}) {
        const PinnedSound sound = MakeSound(id);
        ASSERT_GT(sound.view.frames, 0u) << SoundName(id);
        const std::vector<int> positions = id == Speech ? SpeechPositions(sound) : SyntheticPositions(sound);
        for (const PinnedCase& c : kPinned) {
            if (c.sound != id)
                continue;
            SCOPED_TRACE(CaseName(id, c.group, c.type));
            const PinnedRun r = RunVariant(sound, c.group, c.type, positions);
            EXPECT_EQ(r.fo, c.fo);
            EXPECT_NEAR(r.curveSum, c.curveSum, 1e-9 * std::fabs(c.curveSum));
        }
    }
}
// Over DensePositions: the voiced count, the sum of Fo x (index + 1) and the curve sum.
struct DenseCase {
    SoundId sound;
    int group;
    int type;
    int64_t voiced;
    int64_t weightedFo;
    double curveSum;
};
const DenseCase kDense[] = {
    {Gliding, 0, 0, 403, 19986902, 6619172354.7081738},
    {Gliding, 0, 1, 409, 19314649, 22060865.390098609},
    {Gliding, 0, 2, 409, 19314240, 75765511.739501834},
    {Gliding, 0, 3, 427, 18102067, 2.2238297678316526e+20},
    {Gliding, 1, 0, 421, 61173708, 5180577124.8468676},
    {Gliding, 1, 1, 427, 21425535, 14560535.687306985},
    {Gliding, 1, 2, 427, 21116248, 69085780.361524314},
    {Gliding, 1, 3, 448, 20212117, 6.5626265409474486e+19},
    {Gliding, 2, 0, 411, 24378656, 8907403982.6284275},
    {Gliding, 2, 1, 418, 19702652, 25251518.251451693},
    {Gliding, 2, 2, 418, 19706044, 105656432.30862634},
    {Gliding, 2, 3, 448, 20414703, 1.4409067772366265e+20},
    {Speech, 0, 0, 397, 17248999, 497311929.25221157},
    {Speech, 0, 1, 396, 18893591, 3682590.640251908},
    {Speech, 0, 2, 329, 16048403, 20969847.767874114},
    {Speech, 0, 3, 406, 18935095, 1.0322302414318141e+19},
    {Speech, 1, 0, 402, 34484841, 418808696.04083139},
    {Speech, 1, 1, 401, 21662046, 2528941.9532400933},
    {Speech, 1, 2, 326, 17219874, 18898970.749513414},
    {Speech, 1, 3, 411, 20595595, 3.0766990326614328e+18},
    {Speech, 2, 0, 400, 22905908, 594529882.3329221},
    {Speech, 2, 1, 399, 18917322, 4259874.2133997176},
    {Speech, 2, 2, 329, 16055959, 29055147.575336624},
    {Speech, 2, 3, 413, 19183938, 6.4343680119847158e+18},
};

TEST(AutocorrelationPinned, EveryAlignmentAsPinned)
{
    for (SoundId id : {Gliding, Speech}) {
        const PinnedSound sound = MakeSound(id);
        ASSERT_GT(sound.view.frames, 0u) << SoundName(id);
        const std::vector<int> positions = DensePositions(sound);
        for (const DenseCase& c : kDense) {
            if (c.sound != id)
                continue;
            SCOPED_TRACE(CaseName(id, c.group, c.type));
            const PinnedRun r = RunVariant(sound, c.group, c.type, positions);
            int64_t voiced = 0, weighted = 0;
            for (size_t i = 0; i < r.fo.size(); ++i) {
                voiced += r.fo[i] != 0;
                weighted += int64_t(r.fo[i]) * int64_t(i + 1);
            }
            EXPECT_EQ(voiced, c.voiced);
            EXPECT_EQ(weighted, c.weightedFo);
            EXPECT_NEAR(r.curveSum, c.curveSum, 1e-9 * std::fabs(c.curveSum));
        }
    }
}

// The refined Fo of the classic, normalised and cumulative-difference variants stays next to the lag
// found: between the Fo of the lags on either side of the searched ones, at every alignment of the
// recording and the gliding vowel, whatever the curve does beyond the searched lags.
TEST(AutocorrelationPinned, RefinedFoStaysBesideTheSearchedLags)
{
    for (SoundId id : {Gliding, Speech}) {
        const PinnedSound sound = MakeSound(id);
        ASSERT_GT(sound.view.frames, 0u) << SoundName(id);
        const std::vector<int> positions = DensePositions(sound);
        for (int group = 0; group < 3; ++group)
            for (int type = 0; type < 3; ++type) {
                // Searched: [max(shortest, 1), longest) for 0 and 1, [shortest + 1, longest - 2] for 2.
                const int shortest = sound.rate / kGroups[group].foMax;
                const int longest = sound.rate / kGroups[group].foMin;
                const int first = type == 2 ? shortest + 1 : std::max(shortest, 1);
                const int last = type == 2 ? longest - 2 : longest - 1;
                const double highest = double(sound.rate) / (first - 1);
                const double lowest = std::floor(double(sound.rate) / (last + 1));
                const PinnedRun r = RunVariant(sound, group, type, positions);
                for (size_t i = 0; i < r.fo.size(); ++i) {
                    if (r.fo[i] == 0)
                        continue;
                    SCOPED_TRACE(CaseName(id, group, type, positions[i]));
                    EXPECT_GE(r.fo[i], lowest);
                    EXPECT_LE(r.fo[i], highest);
                }
            }
    }
}
} // namespace
