#include "corpus/praat_pitch_reader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <optional>

#include "analysis/audio_buffer_fo.h"
#include "analysis/tracking_selection.h"
#include "app/time_format.h"
#include "corpus/textgrid_reader.h"

namespace {

// What either form gives: the header numbers and the first candidate's Fo of each frame read.
struct PitchFrames {
    double nx = 0;
    double dx = 0;
    double x1 = 0;
    std::vector<int32_t> fo;
};

int32_t WholeHertz(double f)
{
    return f > 0 && f < 2147483647.0 ? static_cast<int32_t>(f) : 0;
}

// The value of "key" found at or after pos: the rest of its line read as a number. pos moves past the
// line. False when the key is missing or lies at or after limit (when limit is not negative).
bool FindValue(const QString& text, const QString& key, qsizetype& pos, double& value, qsizetype limit = -1)
{
    const qsizetype at = text.indexOf(key, pos);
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
        const qsizetype at = text.indexOf(QStringLiteral("frame"), pos);
        if (at < 0)
            return -1;
        qsizetype i = at + 5;
        if (i < text.size() && text[i] == u's')
            ++i;
        if (i + 2 < text.size() && text[i] == u' ' && text[i + 1] == u'[' && text[i + 2].isDigit())
            return at;
        pos = at + 5;
    }
}

// The long form: each number follows its key; the frames follow their headings.
std::optional<PitchFrames> ReadLongForm(const QString& text)
{
    PitchFrames r;
    qsizetype pos = 0;
    if (!FindValue(text, QStringLiteral("nx = "), pos, r.nx) ||
        !FindValue(text, QStringLiteral("dx = "), pos, r.dx))
        return std::nullopt;
    qsizetype x1Pos = pos;
    if (!FindValue(text, QStringLiteral("x1 = "), x1Pos, r.x1)) {
        x1Pos = 0;
        if (!FindValue(text, QStringLiteral("xl = "), x1Pos, r.x1))
            return std::nullopt;
    }
    pos = std::max(pos, x1Pos);
    if (!(r.nx >= 0) || r.nx > 2147483647.0)
        return std::nullopt;
    const auto count = static_cast<int64_t>(r.nx);
    qsizetype heading = FindFrameHeading(text, pos);
    while (static_cast<int64_t>(r.fo.size()) < count && heading >= 0) {
        const qsizetype next = FindFrameHeading(text, heading + 5);
        qsizetype at = heading;
        double f = 0;
        // The first candidate of this frame, before the next frame's heading.
        if (!FindValue(text, QStringLiteral("frequency = "), at, f, next))
            break;
        r.fo.push_back(WholeHertz(f));
        heading = next;
    }
    return r;
}

// The short form: after the two header lines, the numbers alone in the order of the long form (xmin,
// xmax, nx, dx, x1, ceiling, maxnCandidates; per frame intensity, nCandidates and per candidate
// frequency and strength).
std::optional<PitchFrames> ReadShortForm(const QString& text, qsizetype bodyStart)
{
    const QStringView body = QStringView(text).mid(bodyStart);
    qsizetype pos = 0;
    // The next whitespace-separated number; nullopt at the end or on a token that is not one.
    const auto next = [&]() -> std::optional<double> {
        while (pos < body.size() && body[pos].isSpace())
            ++pos;
        const qsizetype from = pos;
        while (pos < body.size() && !body[pos].isSpace())
            ++pos;
        if (from == pos)
            return std::nullopt;
        bool ok = false;
        const double v = body.mid(from, pos - from).toDouble(&ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    };
    double head[7];
    for (double& v : head) {
        const std::optional<double> n = next();
        if (!n)
            return std::nullopt;
        v = *n;
    }
    PitchFrames r;
    r.nx = head[2];
    r.dx = head[3];
    r.x1 = head[4];
    if (!(r.nx >= 0) || r.nx > 2147483647.0)
        return std::nullopt;
    const auto count = static_cast<int64_t>(r.nx);
    while (static_cast<int64_t>(r.fo.size()) < count) {
        const std::optional<double> intensity = next();
        const std::optional<double> candidates = next();
        if (!intensity || !candidates || !(*candidates >= 1) || *candidates > double(body.size()))
            break;
        std::optional<double> first;
        bool complete = true;
        for (int64_t c = 0; c < static_cast<int64_t>(*candidates) && complete; ++c) {
            const std::optional<double> frequency = next();
            complete = frequency && next().has_value();
            if (c == 0)
                first = frequency;
        }
        if (!complete)
            break;
        r.fo.push_back(WholeHertz(*first));
    }
    return r;
}

// The line after the one holding at, or -1.
qsizetype LineAfter(const QString& text, qsizetype at)
{
    const qsizetype end = text.indexOf(u'\n', at);
    return end < 0 ? -1 : end + 1;
}

} // namespace

QString CPraatPitchImport::NotPitchMessage()
{
    return QStringLiteral("This file is not a Praat Pitch text file.");
}

QString CPraatPitchImport::StepTooSmallMessage()
{
    return QStringLiteral("The time step of this Pitch file (dx) is below 1 ms: the file cannot be used.");
}

QString CPraatPitchImport::ParsePraatPitchText(const QString& text, PRAATPITCHTRACK& track)
{
    if (text.trimmed().startsWith(QStringLiteral("ooBinaryFile")))
        return QStringLiteral("This is a binary Praat file: save the Pitch from Praat as a text file.");
    // A file that names its class must name a Pitch.
    const qsizetype classAt = text.indexOf(QStringLiteral("Object class = "));
    if (classAt >= 0 && !QStringView(text).mid(classAt + 15).trimmed().startsWith(QStringLiteral("\"Pitch")))
        return NotPitchMessage();

    std::optional<PitchFrames> read;
    if (text.contains(QStringLiteral("nx = ")))
        read = ReadLongForm(text);
    else if (classAt >= 0 && LineAfter(text, classAt) >= 0)
        read = ReadShortForm(text, LineAfter(text, classAt));
    if (!read)
        return NotPitchMessage();

    const double stepMs = read->dx * 1000.0;
    if (!(stepMs >= 1.0) || stepMs > 2147483647.0)
        return StepTooSmallMessage();
    const auto count = static_cast<int32_t>(read->nx);
    if (static_cast<int32_t>(read->fo.size()) < count)
        return QStringLiteral("This Pitch file holds %1 frames where its count (nx) announces %2: the file "
                              "cannot be used.")
            .arg(read->fo.size())
            .arg(count);
    const double x1 = std::isfinite(read->x1) ? std::clamp(read->x1, -1e6, 1e6) : 0.0;

    track.m_arrFo = std::move(read->fo);
    track.m_nFrameCount = count;
    track.m_nFrameStep = static_cast<int32_t>(stepMs);
    track.m_dFrameStepMs = stepMs;
    track.m_dFirstFrameTime = x1;
    track.m_nTimeOffset = static_cast<int32_t>(std::lround(track.m_nFrameStep / 2.0 - x1 * 1000.0));
    return QString();
}

QString CPraatPitchImport::ReadPraatPitch(const QByteArray& bytes, PRAATPITCHTRACK& track)
{
    TextFileEncoding encoding;
    QString text = CTextGridReader::DecodeTextFile(bytes, encoding);
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return ParsePraatPitchText(text, track);
}

QString CPraatPitchImport::ImportPraatPitchFile(const QString& path, PRAATPITCHTRACK& track)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be opened.");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("The file ") + path + QStringLiteral(" could not be read.");
    const QString error = ReadPraatPitch(bytes, track);
    if (error.isEmpty())
        track.m_strFileName = QFileInfo(path).fileName();
    return error;
}

void CPraatPitchImport::InstallPitchTrack(CAudioBufferFo& buffer, PRAATPITCHTRACK track)
{
    buffer.m_presetTrack = std::move(track);
    buffer.FZeroPreset = 2;
    buffer.FZeroTracking = FOMETHOD_PRESET;
    buffer.m_currentSettings.FZeroPreset = 2;
    buffer.m_currentSettings.FZeroTracking = FOMETHOD_PRESET;
    // The global settings record and the method choice follow the applied settings.
    buffer.ChooseGlobalMethod(FOMETHOD_PRESET);
}
