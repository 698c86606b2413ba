/*
 * Reads a Praat Pitch text into a track of whole-Hz Fo values by searching for key strings instead
 * of parsing the full layout. The import function loads the file, decodes it as Windows-1252 and
 * hands the text to the parser, which reads the header values first and then one frequency per
 * frame heading. Both return an empty string on success and otherwise a message for the user.
 */
#include "analysis/praat_pitch_import.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "app/time_format.h"
#include "platform/codepage.h"

namespace {

// The value of "key" found at or after pos: the rest of its line read as a number. pos moves past the
// line. False when the key is missing.
bool FindValue(const QString& text, const QString& key, qsizetype& pos, double& value, qsizetype limit = -1)
{
    const qsizetype at = text.indexOf(key, pos);
    // A key at or beyond limit counts as missing, and pos then stays where it was; a negative
    // limit means no bound.
    if (at < 0 || (limit >= 0 && at >= limit))
        return false;
    const qsizetype from = at + key.size();
    qsizetype end = text.indexOf(u'\n', from);
    if (end < 0)
        end = text.size();
    value = ReadDecimalNumber(QStringView(text).mid(from, end - from));
    pos = end;
    return true;
}

// Start of the next frame heading ("frame [3]:" or "frames [3]:") at or after pos, or -1.
qsizetype FindFrameHeading(const QString& text, qsizetype pos)
{
    for (;;) {
        qsizetype at = text.indexOf(QStringLiteral("frame"), pos);
        if (at < 0)
            return -1;
        qsizetype i = at + 5;
        if (i < text.size() && text[i] == u's')
            ++i;
        // The digit is required so that a list heading with empty brackets, "frames []:", is not
        // counted as a frame.
        if (i + 1 < text.size() && text[i] == u' ' && text[i + 1] == u'[' && i + 2 < text.size() &&
            text[i + 2].isDigit())
            return at;
        pos = at + 5;
    }
}

} // namespace

QString CPraatPitchImport::ParsePraatPitchText(const QString& text, PRAATPITCHTRACK& track)
{
    const QString notPitch = QStringLiteral("This file is not a Praat Pitch text file.");
    qsizetype pos = 0;
    double nx = 0, dx = 0, x1 = 0;
    if (!FindValue(text, QStringLiteral("nx = "), pos, nx))
        return notPitch;
    if (!FindValue(text, QStringLiteral("dx = "), pos, dx))
        return notPitch;
    // x1 is searched with its own position, so a failed or earlier match cannot move pos back; the
    // "xl" spelling is tried from the start of the text.
    qsizetype x1Pos = pos;
    if (!FindValue(text, QStringLiteral("x1 = "), x1Pos, x1)) {
        x1Pos = 0;
        if (!FindValue(text, QStringLiteral("xl = "), x1Pos, x1))
            return notPitch;
    }
    pos = std::max(pos, x1Pos);
    // The negated comparison also rejects NaN, and the upper bound keeps the cast to int32_t
    // defined.
    if (!(nx >= 0) || nx > 2147483647.0)
        return notPitch;
    const double stepMs = dx * 1000.0;
    if (!(stepMs >= 1.0) || stepMs > 2147483647.0)
        return QStringLiteral(
            "The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.");

    const auto count = static_cast<int32_t>(nx);
    std::vector<int32_t> fo;
    qsizetype heading = FindFrameHeading(text, pos);
    for (int32_t i = 0; i < count; ++i) {
        if (heading < 0)
            break;
        // For the last frame next is -1, which FindValue takes as no limit.
        const qsizetype next = FindFrameHeading(text, heading + 5);
        qsizetype at = heading;
        double f = 0;
        // The first candidate of this frame, before the next frame's heading.
        if (!FindValue(text, QStringLiteral("frequency = "), at, f, next))
            break;
        // The fraction is dropped, so 118.7 becomes 118.
        fo.push_back(f > 0 && f < 2147483647.0 ? static_cast<int32_t>(f) : 0);
        heading = next;
    }
    if (static_cast<int32_t>(fo.size()) < count)
        return QStringLiteral("This Pitch file holds %1 frames where its count (nx) announces %2: the file "
                              "cannot be used.")
            .arg(fo.size())
            .arg(count);

    // The track is written only after every check has passed, so a failed parse leaves it
    // unchanged.
    track.m_arrFo = std::move(fo);
    track.m_nFrameCount = count;
    track.m_nFrameStep = static_cast<int32_t>(stepMs);
    track.m_dFirstFrameTime = x1;
    // With a 10 ms step and x1 = 0.02 s this is 5 - 20 = -15: 20 ms gives 5 / 10, frame 0, and 25
    // ms gives 10 / 10, frame 1.
    track.m_nTimeOffset = static_cast<int32_t>(std::lround(track.m_nFrameStep / 2.0 - x1 * 1000.0));
    return QString();
}

QString CPraatPitchImport::ImportPraatPitchFile(const QString& path, PRAATPITCHTRACK& track)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be opened.");
    QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, if there is one.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString error = ParsePraatPitchText(qv::FromWindows1252(bytes), track);
    if (error.isEmpty())
        track.m_strFileName = QFileInfo(path).fileName();
    return error;
}
