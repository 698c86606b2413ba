/*
 * Separates a 16-bit stereo sound into two components in place: the samples are copied into a
 * matrix of n rows by 2, RunIca works from it, and its result is written back interleaved over the
 * same frames.
 */
#include "eeg/audio_buffer_eeg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eeg/ica.h"
#include "platform/message_box.h"

void CAudioBufferEeg::SeparateStereoByIca()
{
    NoteSamplesChanged();
    if (m_nChannels != 2 || m_nBytesPerSample != 2 || !Samples())
        return;
    IAudioBufferViewSink* sink = ViewSink();
    if (sink)
        sink->SetWaitCursor(true);
    // A frame is two 16-bit samples, four bytes; taking the smaller size keeps the loops over p
    // inside the sample block.
    const size_t n = std::min<size_t>(m_dwDataSize, m_samples.size()) / 4;
    m_nFrames = static_cast<uint32_t>(n);
    auto* p = reinterpret_cast<int16_t*>(Samples());
    IcaMatrix data = MatrixCreate(n, 2);
    for (size_t i = 0; i < n * 2; ++i)
        data[i / 2][i % 2] = p[i];
    QString error;
    const IcaMatrix components = RunIca(data, n, 2, 2, nullptr, &error);
    // The samples are overwritten only once the row count matches, so after a failure they still
    // hold the sound as it was.
    if (components.size() != n) {
        qv::QvMessageBox(error);
    } else {
        // Components far beyond their unit scale saturate rather than wrap.
        for (size_t i = 0; i < n * 2; ++i)
            p[i] = static_cast<int16_t>(
                std::clamp(std::trunc(components[i / 2][i % 2] * 3000.0), -32768.0, 32767.0));
    }
    if (sink) {
        sink->OnStereoSeparated();
        sink->SetWaitCursor(false);
    }
}
