#pragma once
// Plays a finished stretch of 16-bit mono samples (MIDI notes rendered by the synthesizer, a sound
// run through a filter) on an output device of the program's own sound output, with a progress
// report for the play cursors. It runs as a long operation on the calling thread: Escape or a stop
// request (qv::LongOperation::RequestCancel) end it; nothing else changes the device's volume.
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

// Plays the samples at `rate` on output device `device` and reports, on the calling thread, the
// samples heard so far. False with a message when another long operation runs or the device cannot
// open; true once the playback ran (to its end or stopped).
bool PlaySamples(uint32_t device, const std::vector<int16_t>& samples, uint32_t rate,
                 const std::function<void(uint64_t heard)>& progress, QString* error = nullptr);

class CResynthesisStream;

// Plays a started resynthesis stream: the device loops over the stream's ring while this loop
// refills it ahead of the device, and reports the input frame being heard. Ends at the end of the
// output, on Escape or a stop request. Same results as PlaySamples.
bool PlayStream(uint32_t device, CResynthesisStream& stream, uint32_t rate,
                const std::function<void(uint32_t inputFrame)>& progress, QString* error = nullptr);
