/*
 * Turns sample counts into formatted time text and writes it to controls found by name. Both
 * display functions convert frames to milliseconds in floating point, format them, then set the
 * text. The cursor display also compares with the caller's last shown time, so repeated calls
 * within one millisecond write nothing.
 */
#include "app/clock_format.h"

#include <QObject>
#include <QVariant>

#include "app/time_format.h"

namespace {
void SetControlText(QObject* window, int controlId, const QString& text)
{
    if (!window)
        return;
    // A control that is not found is skipped without notice.
    if (QObject* control = window->findChild<QObject*>(QStringLiteral("IDC_%1").arg(controlId)))
        control->setProperty("text", text);
}

uint32_t FramesToMilliseconds(double frames, uint32_t sampleRate)
{
    if (sampleRate == 0)
        return 0;
    return SecondsToMilliseconds(frames / sampleRate);
}
} // namespace

uint32_t CursorMilliseconds(uint32_t sample, uint32_t sampleRate, uint32_t sectionStartSeconds)
{
    // In double, because at 44100 Hz a section starting at 100000 s begins at frame 4410000000,
    // past 32 bits.
    const double offset = double(sampleRate) * sectionStartSeconds;
    return FramesToMilliseconds(double(sample) + offset, sampleRate);
}

bool ShowCursorTimeIfChanged(uint32_t sample, uint32_t sampleRate, uint32_t sectionStartSeconds,
                             bool clockTime, int& lastCursorMs, QObject* window, int controlId)
{
    const uint32_t t = CursorMilliseconds(sample, sampleRate, sectionStartSeconds);
    // Compared in 64 bits, so a negative lastCursorMs equals no time and the text is set.
    if (static_cast<int64_t>(t) == lastCursorMs)
        return false;
    lastCursorMs = static_cast<int>(t);
    SetControlText(window, controlId, CQuavelonDocFormats::FormatClockTime(t, clockTime));
    return true;
}

QString ShowBlockDuration(uint32_t frames, uint32_t sampleRate, bool clockTime, QObject* window,
                          int controlId, QObject* annotationPage, QObject* bandPassPage)
{
    const QString text =
        CQuavelonDocFormats::FormatClockTime(FramesToMilliseconds(frames, sampleRate), clockTime);
    SetControlText(window, controlId, text);
    const QString label = QStringLiteral("Block duration: ") + text;
    SetControlText(annotationPage, 2257, label);
    SetControlText(bandPassPage, 2270, label);
    return text;
}
