#pragma once
// Running peer programs and reading Praat's pitch track, for tests that compare our Fo with Praat's
// on speech made by espeak-ng.
#include <QString>
#include <QStringList>

#include <vector>

namespace testkit {

// One frame of a pitch track: its time in seconds and its Fo in Hz (0 = unvoiced).
struct PitchPoint {
    double time;
    double fo;
};

// Runs a program to its end (two minutes at most); true when it exited normally with code 0.
bool RunTool(const QString& program, const QStringList& args);

// Praat's pitch of `wav`, one point per frame: `praat` is the program, `toPitch` the Praat command
// that makes the Pitch object (for example "To Pitch: 0, 75, 600"). The script and its output are
// written into `dir`. Empty when Praat fails.
std::vector<PitchPoint> PraatPitch(const QString& praat, const QString& toPitch, const QString& dir,
                                   const QString& wav);

// The point of a track sorted by time nearest to `t`, or null when none lies within `within` seconds.
const PitchPoint* NearestPitchPoint(const std::vector<PitchPoint>& points, double t, double within);

// Frames of `ours` that both tracks call voiced (Praat's nearest frame within 6 ms), and those among
// them within 20 % of Praat's Fo.
struct PitchAgreement {
    int both = 0;
    int agree = 0;
    double Ratio() const { return both ? double(agree) / both : 0.0; }
};
PitchAgreement CompareWithPraat(const std::vector<PitchPoint>& ours, const std::vector<PitchPoint>& praat);

} // namespace testkit
