#pragma once
// Praat's voice report of a WAVE file with its standard settings, for the vowels of voice_vowels.h:
// local jitter and shimmer of a cross-correlation point process (75-600 Hz) and the mean
// cross-correlation harmonicity. Used by the voice report's test and by its benchmark, so that both
// hold our figures against the same measure.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace voicekit {

struct PraatVoiceReport {
    bool ok = false;
    double jitterPercent = 0.0, shimmerPercent = 0.0, hnrDb = 0.0;
};

// Writes the script into `dir` and runs Praat on `wave`; ok stays false when Praat is missing, fails
// or prints something else than the three figures.
inline PraatVoiceReport RunPraatVoiceReport(const QString& dir, const QString& wave)
{
    PraatVoiceReport out;
    const QString praat = QStandardPaths::findExecutable(QStringLiteral("praat"));
    if (praat.isEmpty())
        return out;
    const QString script = dir + QStringLiteral("/voice.praat");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return out;
    f.write("form Voice\n  sentence File\nendform\n"
            "s = Read from file: file$\n"
            "pp = To PointProcess (periodic, cc): 75, 600\n"
            "j = Get jitter (local): 0, 0, 0.0001, 0.02, 1.3\n"
            "selectObject: s, pp\n"
            "sh = Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6\n"
            "selectObject: s\n"
            "h = To Harmonicity (cc): 0.01, 75, 0.1, 1.0\n"
            "hnr = Get mean: 0, 0\n"
            "writeInfoLine: fixed$ (j * 100, 4), \" \", fixed$ (sh * 100, 4), \" \", fixed$ (hnr, 3)\n");
    f.close();
    QProcess p;
    p.start(praat, {QStringLiteral("--run"), script, wave});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out;
    const QStringList values = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(u' ');
    if (values.size() != 3)
        return out;
    bool j = false, s = false, h = false;
    out.jitterPercent = values[0].toDouble(&j);
    out.shimmerPercent = values[1].toDouble(&s);
    out.hnrDb = values[2].toDouble(&h);
    out.ok = j && s && h;
    return out;
}

} // namespace voicekit
