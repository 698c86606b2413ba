/*
 * Samples the Fo of a sound at a fixed time step and writes the values as a Pitch text. The
 * sampling fills a plain record; the text builder reads nothing but that record, and the file
 * writer saves what the builder returns. The sound is worked through in blocks so that the column
 * buffer keeps a bounded size.
 */
#include "corpus/praat_pitch_writer.h"

#include <QSaveFile>

#include <algorithm>

#include "app/time_format.h"
#include "display/screen_columns.h"

PRAATPITCHOUTPUT CPraatPitchWriter::SampleSoundFo(IColumnAnalysis& analysis, uint32_t msSampling)
{
    PRAATPITCHOUTPUT out;
    out.m_nMsSampling = std::clamp<uint32_t>(msSampling, 5, 1000);
    out.m_nFirstRowMs = out.m_nMsSampling;
    out.m_nFoMaximum = static_cast<uint32_t>(std::max(0, analysis.FZeroMax()));
    const uint32_t rate = analysis.SampleRate();
    if (!analysis.HasSound() || rate == 0)
        return out;
    const uint64_t frames = analysis.SampleFrames();
    out.m_nSoundMs = static_cast<uint32_t>(std::min<uint64_t>(frames * 1000 / rate, UINT32_MAX));
    // The step stays fractional and each position is computed afresh from k, so rounding does not
    // add up: at 22050 Hz and 5 ms a step is 110.25 samples, and step 4 lands on 441, not 440.
    const double stepSamples = double(rate) * out.m_nMsSampling / 1000.0;
    const auto sampleOf = [&](int64_t k) {
        return static_cast<uint32_t>(std::min(double(k) * stepSamples, 4294967295.0));
    };
    // Steps k = 1 .. kEnd - 1 (the points before the end of the sound).
    const int64_t kEnd = static_cast<int64_t>(1000.0 * double(frames) / (double(rate) * out.m_nMsSampling));
    // Step kEnd is left out: one second at 44100 Hz with a 10 ms step gives kEnd = 100 and 99
    // rows, the last at 990 ms.
    const int64_t rows = std::max<int64_t>(0, kEnd - 1);
    // The column pass in blocks of columns: column i of a block lies at step kBase + i.
    constexpr int64_t kBlock = 65536;
    CScreenColumns columns;
    if (rows > 0 && !columns.Allocate(size_t(std::min(rows, kBlock) + 2)))
        return out;
    out.m_arrFo.reserve(size_t(rows));
    for (int64_t kBase = 0; kBase < rows; kBase += kBlock) {
        const int64_t count = std::min(kBlock, rows - kBase);
        ColumnPassRequest request;
        request.begin = sampleOf(kBase);
        request.end = sampleOf(kBase + count + 1);
        // One column more than the block has rows: column 0 lies on the step before them and is
        // skipped below. The second block begins at step 65536, so its column 1 is step 65537,
        // right after the first block's last row.
        request.width = static_cast<int>(count + 1);
        request.intensity = false;
        if (ComputeScreenColumns(analysis, request, columns) == 0)
            break;
        for (int64_t i = 1; i <= count; ++i)
            out.m_arrFo.push_back(static_cast<uint32_t>(std::max(0, columns[size_t(i)].ColumnFZero)));
    }
    return out;
}

QString CPraatPitchWriter::BuildPraatPitchText(const PRAATPITCHOUTPUT& rows)
{
    const QString nl = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("File type = \"ooTextFile\"") + nl;
    text += QStringLiteral("Object class = \"Pitch 1\"") + nl;
    text += nl;
    text += QStringLiteral("xmin = 0") + nl;
    text += QStringLiteral("xmax = ") + FormatMilliseconds(rows.m_nSoundMs) + nl;
    // The count is taken from the rows themselves, so it equals the number of frames written below
    // even when the sampling stopped early.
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
    // Only commit replaces the target, so a short write, which skips it, leaves an existing file
    // as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be written.");
    }
    return QString();
}
