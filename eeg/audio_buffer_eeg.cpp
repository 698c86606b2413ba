#include "eeg/audio_buffer_eeg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eeg/ica.h"

void CAudioBufferEeg::SeparateStereoByIca()
{
    NoteSamplesChanged();
    if (m_nChannels != 2 || m_nBytesPerSample != 2 || !Samples())
        return;
    IAudioBufferViewSink* sink = ViewSink();
    if (sink)
        sink->SetWaitCursor(true);
    const size_t n = std::min<size_t>(m_dwDataSize, m_samples.size()) / 4;
    m_nFrames = static_cast<uint32_t>(n);
    auto* p = reinterpret_cast<int16_t*>(Samples());
    std::vector<double> data(n * 2);
    for (size_t i = 0; i < n * 2; ++i)
        data[i] = p[i];
    const std::vector<double> components = RunIca(data, n, 2, 2, 0);
    if (components.size() == n * 2) {
        // Components far beyond their unit scale saturate rather than wrap.
        for (size_t i = 0; i < n * 2; ++i)
            p[i] = static_cast<int16_t>(std::clamp(std::trunc(components[i] * 3000.0), -32768.0, 32767.0));
    }
    if (sink) {
        sink->OnStereoSeparated();
        sink->SetWaitCursor(false);
    }
}
