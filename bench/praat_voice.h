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
#include <vector>

namespace voicekit {

struct PraatVoiceReport {
    bool ok = false;
    double jitterPercent = 0.0, shimmerPercent = 0.0, hnrDb = 0.0;
};

// Writes the script into `dir` and runs Praat once on all of `waves` (its start-up costs more than the
// report of a vowel): one report per file, in their order. A report stays not ok when Praat is
// missing, fails or prints something else than the three figures for its file.
inline std::vector<PraatVoiceReport> RunPraatVoiceReports(const QString& dir, const QStringList& waves)
{
    std::vector<PraatVoiceReport> out(size_t(waves.size()));
    const QString praat = QStandardPaths::findExecutable(QStringLiteral("praat"));
    if (praat.isEmpty() || waves.isEmpty())
        return out;
    const QString script = dir + QStringLiteral("/voice.praat");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return out;
    f.write("procedure report: .file$\n"
            "    s = Read from file: .file$\n"
            "    pp = To PointProcess (periodic, cc): 75, 600\n"
            "    j = Get jitter (local): 0, 0, 0.0001, 0.02, 1.3\n"
            "    selectObject: s, pp\n"
            "    sh = Get shimmer (local): 0, 0, 0.0001, 0.02, 1.3, 1.6\n"
            "    selectObject: s\n"
            "    h = To Harmonicity (cc): 0.01, 75, 0.1, 1.0\n"
            "    hnr = Get mean: 0, 0\n"
            "    appendInfoLine: fixed$ (j * 100, 4), \" \", fixed$ (sh * 100, 4), \" \", fixed$ (hnr, 3)\n"
            "    removeObject: s, pp, h\n"
            "endproc\n");
    for (QString wave : waves)
        f.write("@report: \"" + wave.replace(u'"', QStringLiteral("\"\"")).toUtf8() + "\"\n");
    f.close();
    QProcess p;
    p.start(praat, {QStringLiteral("--run"), script});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != waves.size())
        return out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList values = lines[i].simplified().split(u' ');
        if (values.size() != 3)
            continue;
        PraatVoiceReport& r = out[size_t(i)];
        bool j = false, s = false, h = false;
        r.jitterPercent = values[0].toDouble(&j);
        r.shimmerPercent = values[1].toDouble(&s);
        r.hnrDb = values[2].toDouble(&h);
        r.ok = j && s && h;
    }
    return out;
}

// The report of one file.
inline PraatVoiceReport RunPraatVoiceReport(const QString& dir, const QString& wave)
{
    return RunPraatVoiceReports(dir, {wave}).front();
}

} // namespace voicekit
