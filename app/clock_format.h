#pragma once
// The display services that put a time into a control of a window: the cursor time shown while a
// sound plays, and a block's duration. The texts come from the document's formatters
// (CQuavelonDocFormats::FormatClockTime), so the "Screen"/"Minute" setting changes what is shown.
// A control is the child object named "IDC_<id>" of the window; its "text" property is set.
#include <QString>
#include <cstdint>

class QObject;

// Milliseconds of a sample plus a section start in whole seconds, computed in floating point and
// truncated.
uint32_t CursorMilliseconds(uint32_t sample, uint32_t sampleRate, uint32_t sectionStartSeconds);

// Sets the control's text to the cursor time unless it equals lastCursorMs (the document's
// m_nLastCursorMs), which then takes the new time. Returns true when the text was set.
bool ShowCursorTimeIfChanged(uint32_t sample, uint32_t sampleRate, uint32_t sectionStartSeconds,
                             bool clockTime, int& lastCursorMs, QObject* window, int controlId);

// The duration of frames as FormatClockTime into the control, and "Block duration: " followed by it
// into the Annotation page's control 2257 and the Bandpass intensity page's control 2270 (each when
// given). Returns the duration text.
QString ShowBlockDuration(uint32_t frames, uint32_t sampleRate, bool clockTime, QObject* window,
                          int controlId, QObject* annotationPage = nullptr, QObject* bandPassPage = nullptr);
