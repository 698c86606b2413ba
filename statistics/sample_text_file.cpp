/*
 * Formats sampled rows as tab-separated text and puts that text on disk. Building is separate from
 * file access: one function returns the whole text, another tries out the path, and a third
 * encodes and saves. The two file functions return an empty string on success and a message
 * otherwise.
 */
#include "statistics/sample_text_file.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include "platform/codepage.h"
#include "statistics/sample_workbook.h"

namespace {

// Every "s" goes, not just a trailing one, and spaces stay: "1.250 s" becomes "1.250 ".
QString WithoutS(QString text)
{
    return text.remove(u's');
}

} // namespace

QString BuildSamplesText(const std::vector<STATVALUE>& rows, const SampleChannelUnits& units, bool semitones,
                         const QDateTime& when)
{
    // The C locale gives English day and month names whatever the user's settings.
    const QLocale c = QLocale::c();
    QString text;
    // "%A, %B %d, %Y time %Hh %Mm %Ss"
    text += QStringLiteral("Quavelux  ") + c.toString(when, QStringLiteral("dddd, MMMM dd, yyyy")) +
            QStringLiteral(" time ") + c.toString(when, QStringLiteral("HH'h' mm'm' ss's'")) +
            QStringLiteral(" \r\n\r\n");
    const QStringList header = {QStringLiteral("Rank"),   QStringLiteral("Sample"), QStringLiteral("Time[s]"),
                                QStringLiteral("Type"),   QStringLiteral("Dur[s]"), QStringLiteral("Fo[Hz]"),
                                QStringLiteral("I[dB]")};
    for (const QString& name : header)
        text += name + u'\t';
    for (int k = 0; k < 4; ++k)
        text += QStringLiteral("Ch %1 [%2]\t").arg(k + 1).arg(units.unit[k]);
    text += QStringLiteral("\r\n");
    for (const STATVALUE& v : rows) {
        text += QString::number(v.rank) + u'\t';
        text += QString::number(v.sample) + u'\t';
        text += WithoutS(v.time) + u'\t';
        text += v.type + u'\t';
        text += WithoutS(v.durationText) + u'\t';
        // Values already arrive in the chosen unit and the flag only selects the notation: 123 is
        // written "12.3" with it. It must match the setting used for sampling.
        text += (semitones ? SemitoneTenthsText(v.fzero) : QString::number(v.fzero)) + u'\t';
        text += QString::number(v.intensity) + u'\t';
        for (int k = 0; k < 4; ++k)
            text += QString::asprintf(k == 2 ? "%3.2f" : "%2.2f", units.Physical(k, v.channel[k])) + u'\t';
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString CheckSampleFileWritable(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("No file name was given for the samples.");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a file.").arg(path);
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return QStringLiteral("The file %1 cannot be created: %2").arg(path, probe.errorString());
    // Discards the probe's temporary file, so an existing target stays untouched.
    probe.cancelWriting();
    return QString();
}

QString WriteSamplesText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The file %1 cannot be created: %2").arg(path, file.errorString());
    const QByteArray bytes = qv::ToWindows1252(text);
    // The order matters: commit runs only after every encoded byte was accepted, and until then
    // the target isn't replaced.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString());
    return QString();
}
