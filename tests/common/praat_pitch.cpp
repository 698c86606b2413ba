/*
 * Gets a pitch track out of Praat and scores another track against it. PraatPitch writes a script,
 * runs it through RunTool and parses the text it leaves behind; CompareWithPraat then pairs frames
 * by time through NearestPitchPoint. The pairing is a binary search, so Praat's track must stay
 * sorted by time.
 */
#include "tests/common/praat_pitch.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace testkit {

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Also false when the program never started. After a timeout the QProcess destructor kills the
    // process still running.
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<PitchPoint> PraatPitch(const QString& praat, const QString& toPitch, const QString& dir,
                                   const QString& wav)
{
    const QString script = dir + "/pitch.praat";
    const QString out = dir + "/pitch.txt";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream(&f) << "form args\n  sentence in\n  sentence out\nendform\n"
                       "s = Read from file: in$\n"
                       "p = "
                    << toPitch
                    << "\n"
                       "n = Get number of frames\n"
                       "for i to n\n"
                       "  t = Get time from frame number: i\n"
                       "  v = Get value in frame: i, \"Hertz\"\n"
                       "  if v = undefined\n    v = 0\n  endif\n"
                       "  appendFileLine: out$, fixed$(t, 5), tab$, fixed$(v, 3)\n"
                       "endfor\n";
    f.close();
    // The script only appends, so lines left by an earlier call in the same folder would come
    // first and break the time order.
    QFile::remove(out);
    if (!RunTool(praat, {"--run", script, wav, out}))
        return {};
    std::vector<PitchPoint> points;
    QFile in(out);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!in.atEnd()) {
        const QStringList parts = QString::fromUtf8(in.readLine()).trimmed().split('\t');
        if (parts.size() == 2)
            points.push_back({parts[0].toDouble(), parts[1].toDouble()});
    }
    return points;
}

const PitchPoint* NearestPitchPoint(const std::vector<PitchPoint>& points, double t, double within)
{
    // Finds the first point at or after t; only it and the one before can be nearest. With points
    // at 0.01 and 0.02 and t = 0.013, the distances are 0.003 and 0.007, so 0.01 is kept.
    const auto it = std::lower_bound(points.begin(), points.end(), t,
                                     [](const PitchPoint& q, double v) { return q.time < v; });
    // The points either side of t; the earlier one wins a tie.
    const PitchPoint* best = it != points.begin() ? &*(it - 1) : nullptr;
    if (it != points.end() && (!best || std::abs(it->time - t) < std::abs(best->time - t)))
        best = &*it;
    return best && std::abs(best->time - t) <= within ? best : nullptr;
}

PitchAgreement CompareWithPraat(const std::vector<PitchPoint>& ours, const std::vector<PitchPoint>& praat)
{
    PitchAgreement a;
    for (const PitchPoint& p : ours) {
        // Praat's frames are 10 ms apart: the nearest one lies within 5 ms.
        const PitchPoint* theirs = NearestPitchPoint(praat, p.time, 0.006);
        if (!theirs || p.fo <= 0 || theirs->fo <= 0)
            continue;
        ++a.both;
        // Adds 1 or 0. With Praat at 200 Hz, 160 to 240 Hz agrees, while an octave error (100 or
        // 400) does not.
        a.agree += std::abs(p.fo - theirs->fo) <= 0.2 * theirs->fo;
    }
    return a;
}

} // namespace testkit
