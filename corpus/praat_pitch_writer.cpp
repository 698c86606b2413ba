#include "corpus/praat_pitch_writer.h"

#include <QSaveFile>

#include "app/time_format.h"

QString CPraatPitchWriter::BuildPraatPitchText(const PRAATPITCHOUTPUT& rows)
{
    const QString nl = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("File type = \"ooTextFile\"") + nl;
    text += QStringLiteral("Object class = \"Pitch 1\"") + nl;
    text += nl;
    text += QStringLiteral("xmin = 0") + nl;
    text += QStringLiteral("xmax = ") + FormatMilliseconds(rows.m_nSoundMs) + nl;
    text += QStringLiteral("nx = %1").arg(rows.m_arrFo.size()) + nl;
    text += QStringLiteral("dx = ") + FormatMilliseconds(rows.m_nMsSampling) + nl;
    text += QStringLiteral("x1 = ") + FormatMilliseconds(rows.m_nFirstRowMs) + nl;
    text += QStringLiteral("ceiling = %1").arg(rows.m_nFoMaximum) + nl;
    text += QStringLiteral("maxnCandidates = 1") + nl;
    text += QStringLiteral("frame []: ") + nl;
    for (size_t n = 0; n < rows.m_arrFo.size(); ++n) {
        text += QStringLiteral("\tframe [%1]:").arg(n + 1) + nl;
        text += QStringLiteral("\t\tintensity = 0") + nl;
        text += QStringLiteral("\t\tnCandidates = 1") + nl;
        text += QStringLiteral("\t\tcandidate []:") + nl;
        text += QStringLiteral("\t\t\tcandidate [1]:") + nl;
        text += QStringLiteral("\t\t\t\tfrequency = %1").arg(rows.m_arrFo[n]) + nl;
        text += QStringLiteral("\t\t\t\tstrength = 1") + nl;
    }
    text += nl;
    return text;
}

QString CPraatPitchWriter::WritePraatPitchFile(const QString& path, const PRAATPITCHOUTPUT& rows)
{
    const QByteArray bytes = BuildPraatPitchText(rows).toLatin1();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be created.");
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be written.");
    }
    return QString();
}
