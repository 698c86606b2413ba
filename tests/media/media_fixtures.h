#pragma once
// Media files made at test time: a tone written as WAVE by the signal kit, then encoded by ffmpeg.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/signal_kit.h"
#include "common/snr_kit.h"

namespace mediatest {

// Runs ffmpeg quietly; true when it wrote the output.
inline bool Ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A tone whose frequency changes every second (300, 500, 700 ... Hz), so that a section shows
// where it was taken from.
inline std::vector<int16_t> SteppedTone(double seconds, int rate, double amplitude = 8000.0)
{
    std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double f = 300.0 + 200.0 * static_cast<double>(i / static_cast<size_t>(rate));
        phase += 2 * M_PI * f / rate;
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    }
    return out;
}

// The best signal-to-noise ratio of a decode over a range of lags: the test kit's, which is built
// optimised (a decode is searched over thousands of lags).
using testkit::BestSnr;

inline std::vector<int16_t> Channel(const std::vector<int16_t>& interleaved, int channels, int c)
{
    std::vector<int16_t> out;
    out.reserve(interleaved.size() / static_cast<size_t>(channels));
    for (size_t i = static_cast<size_t>(c); i < interleaved.size(); i += static_cast<size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

} // namespace mediatest
