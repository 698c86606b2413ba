/*
 * Cuts frames out of the sound, windows them and turns them into intensity, zero crossings and dB
 * spectra, for the frame records or for a caller's array. Samples are reached through ChannelView,
 * which in a worker copy leads to the source buffer. BuildAnalysisWindows brings tables and work
 * buffers to the current sizes; the methods share those buffers, so one object must not analyse on
 * two threads at once. Record spectra are blocks reached by handles in m_frameBlocks, and a queue
 * of holders counts their bytes and gives up the oldest when the budget is passed. RecordSpectrum
 * measures a missing or outdated one again on demand.
 */
#include "analysis/audio_buffer_frames.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/transforms.h"
#include "analysis/wavelet_bank.h"

namespace {

constexpr uint32_t kMaxFrameSize = 4096;

// 8-bit sample factors of the frame routines; they shift the dB levels of 8-bit sounds.
constexpr double kScaleLongFrame = 1000.0 * 256.0;
constexpr double kScaleShortFrame = 100.0;
constexpr double kScaleMeasure = 1000.0;
constexpr double kScaleSpectrum = 256.0;

// A transform size the engine can use: capped at 4096, a power of two of at least 4.
int TransformSize(uint32_t requested)
{
    // The cap comes first, so rounding up cannot pass it: 1000 gives 1024, 5000 gives 4096, and 3
    // gives 4.
    uint32_t n = std::min(requested, kMaxFrameSize);
    n = 1u << Log2Ceil(n);
    return static_cast<int>(std::max<uint32_t>(n, 4));
}

} // namespace

CAudioBufferFrames::CAudioBufferFrames()
{
    WindowType = m_profile.WindowType;
    ProcessWindowType = m_profile.ProcessWindowType;
    LogBandPassNbPoint = m_profile.LogBandPassNbPoint;
    BandPassNbPoint = m_profile.BandPassNbPoint;
}

// ---------------------------------------------------------------------------------------------
// Readable samples

bool CAudioBufferFrames::HasSound() const
{
    // A worker copy holds no samples of its own, so the tests below are made on the buffer that
    // owns them.
    if (m_sampleSource)
        return m_sampleSource->HasSound();
    return Samples() != nullptr && m_nFrames > 0 && (m_nBytesPerSample == 1 || m_nBytesPerSample == 2) &&
           (m_nChannels == 1 || m_nChannels == 2);
}

uint32_t CAudioBufferFrames::ReadableFrames() const
{
    if (m_sampleSource)
        return m_sampleSource->ReadableFrames();
    if (!HasSound())
        return 0;
    // HasSound has already limited the format to 1 or 2 channels of 1 or 2 bytes, which the
    // division by width relies on.
    const uint32_t width = FrameWidth();
    const size_t memory = std::min<size_t>(m_samples.size(), m_dwDataSize);
    // While recording the header's valid count lags behind the device, so the frames being
    // recorded are read from the whole memory (which is zeroed beyond what was recorded).
    const size_t bytes = m_nPlayState == 1 ? memory : std::min<size_t>(memory, m_whdr.dwBytesRecorded);
    // With 4000 bytes in memory, 3000 of them recorded, and 16-bit mono, a stopped sound has 1500
    // readable frames, or m_nFrames if that is less.
    return static_cast<uint32_t>(std::min<size_t>(bytes / width, m_nFrames));
}

PcmChannelView CAudioBufferFrames::ChannelView(uint32_t channel) const
{
    if (m_sampleSource)
        return m_sampleSource->ChannelView(channel);
    // The view borrows the sample memory and its frame count is a snapshot, so take a new one
    // after the sound changes.
    PcmChannelView view;
    view.data = Samples();
    view.frames = ReadableFrames();
    view.channels = m_nChannels;
    view.bytesPerSample = m_nBytesPerSample;
    view.channel = channel;
    return view;
}

// ---------------------------------------------------------------------------------------------
// Window tables

int CAudioBufferFrames::BuildAnalysisWindows()
{
    // Runs again for each frame, so it has to cost little when nothing changed: each part is
    // rebuilt only when its size or window type differs from what was built last.
    if (!HasSound() || m_nFrameSize == 0 || m_nSpectrumSize == 0)
        return 0;
    // The cap is written to the members, but the rounding stays in n and m: a requested size of
    // 1000 remains 1000 while the tables hold 1024.
    m_nFrameSize = std::min(m_nFrameSize, kMaxFrameSize);
    m_nSpectrumSize = std::min(m_nSpectrumSize, kMaxFrameSize);
    const int n = TransformSize(m_nFrameSize);
    const int m = TransformSize(m_nSpectrumSize);
    try {
        if (n != m_nFrameSetSize) {
            // This frees the short set as well and marks it as not built, so the short branch
            // below makes it again in the same call.
            FreeAnalysisWindows();
            m_frameWindow.assign(n, 1.0);
            m_frameBuffer.assign(n, 0.0);
            m_frameHalfComplex.assign(n, 0.0);
            // Half a frame, 512 samples for 1024 points. RecordSpectrum places records by this
            // hop, so a new frame size moves the position an index stands for.
            m_nHop = static_cast<uint32_t>(n / 2);
            // The new table holds only ones; forgetting the window type makes the next test fill
            // it.
            m_nFrameSetWindow = -1;
            m_nFrameSetSize = n;
        }
        if (m_nFrameSetWindow != ProcessWindowType) {
            BuildWindowTable(ProcessWindowType, m_frameWindow);
            m_nFrameSetWindow = ProcessWindowType;
        }
        if (m != m_nShortSetSize) {
            m_shortWindow.assign(m, 1.0);
            m_shortIntCopy.assign(m, 0.0);
            m_shortBuffer.assign(m, 0.0);
            m_shortHalfComplex.assign(m, 0.0);
            m_nShortSetWindow = -1;
            m_nShortSetSize = m;
        }
        if (m_nShortSetWindow != WindowType) {
            BuildWindowTable(WindowType, m_shortWindow);
            m_nShortSetWindow = WindowType;
        }
    } catch (const std::bad_alloc&) {
        // A partly built set must not survive: freeing resets the sizes to -1, and a later call
        // starts from nothing.
        FreeAnalysisWindows();
        return 0;
    }
    return 1;
}

int CAudioBufferFrames::BuildBandWindow()
{
    if (!HasSound() || BandPassNbPoint <= 0)
        return 0;
    try {
        // BandPassNbPoint is used as it stands, without the cap and the power-of-two rounding of
        // the frame sets.
        if (BandPassNbPoint != m_nBandSetSize) {
            FreeBandBuffers();
            m_bandWindow.assign(BandPassNbPoint, 1.0);
            m_nBandSetSize = BandPassNbPoint;
        }
        if (m_nBandSetWindow != ProcessWindowType) {
            BuildWindowTable(ProcessWindowType, m_bandWindow);
            m_nBandSetWindow = ProcessWindowType;
        }
    } catch (const std::bad_alloc&) {
        FreeBandBuffers();
        return 0;
    }
    return 1;
}

int CAudioBufferFrames::PrepareFrameAnalysis()
{
    // Both builds run even if the first fails, so the LPC tables can be ready without the frame
    // windows; 1 is returned only when both succeeded.
    const int frames = BuildAnalysisWindows();
    const int lpc = BuildLpcWindows();
    return frames && lpc ? 1 : 0;
}

void CAudioBufferFrames::ReleaseAnalysisWindows()
{
    FreeLpcWindows();
    FreeAnalysisWindows();
}

void CAudioBufferFrames::FreeAnalysisWindows()
{
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    for (auto* v : {&m_frameWindow, &m_frameBuffer, &m_frameHalfComplex, &m_shortWindow, &m_shortIntCopy,
                    &m_shortBuffer, &m_shortHalfComplex})
        std::vector<double>().swap(*v);
    // A size of -1 stands for a set that is not built; MeasureFrameSpectrum and GetFrameIntensity
    // test for it.
    m_nFrameSetSize = m_nShortSetSize = -1;
    m_nFrameSetWindow = m_nShortSetWindow = -1;
}

void CAudioBufferFrames::FreeBandBuffers()
{
    std::vector<double>().swap(m_bandWindow);
    m_nBandSetSize = m_nBandSetWindow = -1;
}

int CAudioBufferFrames::BuildLpcWindows()
{
    if (!HasSound() || LpcFrameLength < 1)
        return 0;
    try {
        // Nothing remembers the last length or window type here, so each call makes the LPC tables
        // anew.
        m_lpcWindow.assign(LpcFrameLength, 1.0);
        ApplyAnalysisWindow(WindowType, m_lpcWindow.data(), LpcFrameLength);
        m_lpcFrame.assign(LpcFrameLength, 0.0);
        // A negative order becomes an empty table; converted to size_t as it is, it would ask for
        // an enormous one.
        m_lpcShortWindow.assign(std::max(LpcOrder, 0), 1.0);
        ApplyAnalysisWindow(WindowType, m_lpcShortWindow.data(), std::max(LpcOrder, 0));
    } catch (const std::bad_alloc&) {
        FreeLpcWindows();
        return 0;
    }
    m_bLpcWindowsBuilt = true;
    return 1;
}

void CAudioBufferFrames::FreeLpcWindows()
{
    std::vector<double>().swap(m_lpcWindow);
    std::vector<double>().swap(m_lpcFrame);
    std::vector<double>().swap(m_lpcShortWindow);
    m_bLpcWindowsBuilt = false;
}

void CAudioBufferFrames::ResetFrameEngineForRate(uint32_t rate)
{
    // The frame lasts 60 ms: a rate of 44100 gives 2646 samples, a half order of 23 and an order
    // of 46. The 64-bit product cannot wrap for any 32-bit rate.
    LpcFrameLength = static_cast<int32_t>(uint64_t(rate) * 60 / 1000);
    LpcHalfOrder = static_cast<int32_t>(rate / 2000 + 1);
    LpcOrder = 2 * LpcHalfOrder;
    // Tables made for the former lengths must not stay in use; the build methods make new ones
    // when next called.
    FreeAnalysisWindows();
    FreeBandBuffers();
    FreeLpcWindows();
}

// ---------------------------------------------------------------------------------------------
// Frame analysis

CZeroedBlock<FRAMEITEM>* CAudioBufferFrames::RecordArray(uint32_t channel)
{
    if (channel == 0)
        return &m_frameRecords;
    // The second array counts only for a stereo sound. Callers that walk both channels skip the
    // null given otherwise.
    if (channel == 1 && m_nChannels == 2)
        return &m_frameRecords2;
    return nullptr;
}

void CAudioBufferFrames::ReleaseRecordSpectra(FRAMEITEM& record)
{
    // Handle 0 means no block. Both handles are cleared so that the record cannot reach a block
    // that now belongs to another one. The byte count is left alone, since the holders keep it.
    m_frameBlocks.Release(record.spectrum);
    m_frameBlocks.Release(record.shortSpectrum);
    record.spectrum = 0;
    record.shortSpectrum = 0;
}

int CAudioBufferFrames::AnalyseFrame(uint32_t position, FRAMEITEM& record, int channel)
{
    return AnalyseFrameImpl(position, record, channel, false);
}

int CAudioBufferFrames::AnalyseFrameIntoBlock(uint32_t position, FRAMEITEM& record, int channel)
{
    return AnalyseFrameImpl(position, record, channel, true);
}

int CAudioBufferFrames::AnalyseFrameImpl(uint32_t position, FRAMEITEM& record, int channel, bool intoBlock)
{
    if (!HasSound() || !BuildAnalysisWindows())
        return 0;
    const int n = m_nFrameSetSize;
    const int m = m_nShortSetSize;
    // The caller's block is written without being resized, so it must already hold n / 2 values,
    // 512 for a frame of 1024.
    if (intoBlock && (record.spectrum == 0 || m_frameBlocks.Size(record.spectrum) < size_t(n / 2)))
        return 0;
    // A negative channel stands for the analysis channel.
    const PcmChannelView view = ChannelView(channel < 0 ? m_nAnalysisChannel : uint32_t(channel));

    // The windowed long and short frames.
    ReadWindowedFrame(view, position, kScaleLongFrame, m_frameWindow, m_frameBuffer);
    // With a caller's block only the long spectrum is made; the short size and the short handle
    // stay as they were.
    if (!intoBlock)
        ReadWindowedFrame(view, position, kScaleShortFrame, m_shortWindow, m_shortBuffer);

    // Intensity and zero crossings of the long frame.
    record.frameSize = n;
    // Measured on the windowed samples, before the transform, which runs in place on a separate
    // copy.
    record.intensity = RecordIntensity(FrameEnergy(m_frameBuffer));
    record.zeroCrossings = ZeroCrossingsPer256(CountSignChanges(m_frameBuffer), n);

    // The long spectrum.
    std::copy(m_frameBuffer.begin(), m_frameBuffer.end(), m_frameHalfComplex.begin());
    RealFftInPlace(n, m_frameHalfComplex.data());
    if (intoBlock) {
        PowerSpectrumDb(m_frameHalfComplex.data(), n, m_frameBlocks.Data(record.spectrum));
        return 1;
    }

    // New blocks for both spectra (the record's earlier blocks are released).
    ReleaseRecordSpectra(record);
    record.shortSize = m;
    // If the second allocation fails the first block is given back too, so a record holds both
    // spectra or neither.
    try {
        record.spectrum = m_frameBlocks.Allocate(size_t(n / 2));
        record.shortSpectrum = m_frameBlocks.Allocate(size_t(m / 2));
    } catch (const std::bad_alloc&) {
        ReleaseRecordSpectra(record);
        return 0;
    }
    int16_t* longDb = m_frameBlocks.Data(record.spectrum);
    int16_t* shortDb = m_frameBlocks.Data(record.shortSpectrum);
    PowerSpectrumDb(m_frameHalfComplex.data(), n, longDb);
    // With equal sizes one transform serves both, and the short spectrum then carries the long
    // frame's window and scale.
    if (m != n) {
        std::copy(m_shortBuffer.begin(), m_shortBuffer.end(), m_shortHalfComplex.begin());
        RealFftInPlace(m, m_shortHalfComplex.data());
        PowerSpectrumDb(m_shortHalfComplex.data(), m, shortDb);
    } else {
        std::copy(longDb, longDb + n / 2, shortDb);
    }
    // Comes last because it may release the blocks of older records to stay within the budget.
    TrackSpectrumHolder(record);
    return 1;
}

double CAudioBufferFrames::MeasureFrameAt(uint32_t position, int& intensity, int& zeroCrossings)
{
    if (!HasSound())
        return -1.0;
    const int64_t n = TransformSize(m_nFrameSize);
    if (int64_t(position) >= int64_t(m_nFrames) - n * int64_t(m_nChannels))
        return -1.0;
    if (!BuildAnalysisWindows())
        return -1.0;
    // The frame begins a seventieth of a second before the position: 630 samples at 44100, so
    // position 600 is refused and 630 is the first one measured.
    const int64_t start = int64_t(position) - int64_t(m_nSampleRate / 70);
    // This refusal sets intensity to 0, while the others leave both outputs as the caller had
    // them, so give them a value before the call.
    if (start < 0) {
        intensity = 0;
        return -1.0;
    }
    if (m_nPlayState != 1 && start >= int64_t(ReadableFrames()))
        return -1.0;
    ReadWindowedFrame(ChannelView(m_nAnalysisChannel), start, kScaleMeasure, m_frameWindow, m_frameBuffer);
    zeroCrossings = ZeroCrossingsPer256(CountSignChanges(m_frameBuffer), static_cast<int>(n));
    // The inner floor keeps log10 away from zero and the outer one keeps the level from going
    // below 0, so silence comes out as -57.
    const double level = std::max(std::log10(std::max(FrameEnergy(m_frameBuffer), 1e-14)), 0.0);
    // The fraction is dropped before 57 is taken off: a level of 6.25 stores 5 here and returns
    // 5.5.
    intensity = static_cast<int>(10.0 * level) - 57;
    return 10.0 * level - 57.0;
}

int CAudioBufferFrames::MeasureFrameSpectrum(uint32_t position, int16_t* spectrum, int& intensity,
                                             int& zeroCrossings)
{
    const double measured = MeasureFrameAt(position, intensity, zeroCrossings);
    // Without built windows the length to fill is unknown, so the caller's array is left untouched
    // although 1 is returned.
    if (m_nFrameSetSize < 0)
        return 1;
    const int n = m_nFrameSetSize;
    // The fill starts at cell 1, so cell 0 keeps what the caller had there.
    if (measured == -1.0) {
        // No frame was read here: the spectrum of silence rather than whatever frame came before.
        std::fill(spectrum + 1, spectrum + n / 2, int16_t(-140));
        return 1;
    }
    std::copy(m_frameBuffer.begin(), m_frameBuffer.end(), m_frameHalfComplex.begin());
    RealFftInPlace(n, m_frameHalfComplex.data());
    PowerSpectrumDb(m_frameHalfComplex.data(), n, spectrum, 1);
    return 1;
}

int CAudioBufferFrames::GetFrameSpectrum(uint32_t position, int16_t* spectrum, int* intensity)
{
    if (!HasSound() || !BuildAnalysisWindows())
        return 0;
    const int m = m_nShortSetSize;
    // The position is the middle of the frame here: with 512 points, anything below 256 would
    // begin before the sound and is refused.
    if (int64_t(position) < m / 2)
        return 0;
    // Refreshed from the data size because the end test below depends on the frame count.
    if (FrameWidth())
        m_nFrames = m_dwDataSize / FrameWidth();
    // Too close to the end counts as success with a spectrum of zeros, while too close to the
    // start returns 0 and writes nothing.
    if (int64_t(position) > int64_t(m_nFrames) - m) {
        std::fill(spectrum, spectrum + m / 2, int16_t(0));
        if (intensity)
            *intensity = 0;
        return 1;
    }
    ReadWindowedFrame(ChannelView(m_nSpectrumChannel), int64_t(position) - m / 2, kScaleSpectrum,
                      m_shortWindow, m_shortBuffer);
    // Keeps a whole-number copy of the windowed frame; the transform below still works on the
    // untruncated values.
    for (int i = 0; i < m; ++i)
        m_shortIntCopy[i] = std::trunc(m_shortBuffer[i]);
    // Ten is taken off and the result held at 0 or more: 35 becomes 25, and 6 becomes 0.
    if (intensity)
        *intensity = std::max(0, DecibelFloor(FrameEnergy(m_shortBuffer)) - 10);
    std::copy(m_shortBuffer.begin(), m_shortBuffer.end(), m_shortHalfComplex.begin());
    RealFftInPlace(m, m_shortHalfComplex.data());
    PowerSpectrumDb(m_shortHalfComplex.data(), m, spectrum);
    return 1;
}

int CAudioBufferFrames::GetFrameSpectrumOfSize(uint32_t position, int size, int16_t* spectrum)
{
    // The array must hold half of the rounded size: a request for 300 points is measured with 512
    // and writes 256 values.
    const int m = TransformSize(static_cast<uint32_t>(std::max(size, 0)));
    // The size of the short set can use the tables already built; the call also handles the case
    // without a sound, returning 0.
    if (m == TransformSize(m_nSpectrumSize) || !HasSound())
        return GetFrameSpectrum(position, spectrum, nullptr);
    if (int64_t(position) < m / 2)
        return 0;
    if (FrameWidth())
        m_nFrames = m_dwDataSize / FrameWidth();
    if (int64_t(position) > int64_t(m_nFrames) - m) {
        std::fill(spectrum, spectrum + m / 2, int16_t(0));
        return 1;
    }
    // Local tables leave the shared ones and their recorded sizes undisturbed, at the price of
    // building a window on each call.
    std::vector<double> window(size_t(m), 1.0), frame(size_t(m), 0.0);
    BuildWindowTable(WindowType, window);
    ReadWindowedFrame(ChannelView(m_nSpectrumChannel), int64_t(position) - m / 2, kScaleSpectrum, window, frame);
    RealFftInPlace(m, frame.data());
    PowerSpectrumDb(frame.data(), m, spectrum);
    return 1;
}

int CAudioBufferFrames::GetChannelProductSpectrum(uint32_t position, int16_t* spectrum)
{
    if (!HasSound() || m_nChannels != 2 || m_nBytesPerSample != 2 || !BuildAnalysisWindows())
        return 0;
    const int m = m_nShortSetSize;
    std::vector<double> work;
    // No position is tested here; a false from ChannelProductSpectrum becomes 0.
    return ChannelProductSpectrum(ChannelView(0), ChannelView(1),
                                  std::span<const double>(m_shortWindow.data(), size_t(m)), position,
                                  std::span<int16_t>(spectrum, size_t(m / 2)), work)
               ? 1
               : 0;
}

int CAudioBufferFrames::GetProcessedSpectrum(uint32_t position, int16_t* spectrum)
{
    if (!HasSound() || m_workBuffer.empty() || !BuildAnalysisWindows())
        return 0;
    const int m = m_nShortSetSize;
    // The format comes from the ordinary view and only the memory and its length are replaced, so
    // the work buffer must have the sound's channels and sample width.
    PcmChannelView view = ChannelView(m_nSpectrumChannel);
    view.data = m_workBuffer.data();
    view.frames = static_cast<uint32_t>(m_workBuffer.size() / FrameWidth());
    // The position is the start of the frame here. A frame that would pass the end clears
    // m_shortBuffer and leaves the caller's spectrum as it was.
    if (int64_t(position) > int64_t(view.frames) - m) {
        std::fill(m_shortBuffer.begin(), m_shortBuffer.end(), 0.0);
        return 0;
    }
    ReadWindowedFrame(view, position, kScaleSpectrum, m_shortWindow, m_shortBuffer);
    std::copy(m_shortBuffer.begin(), m_shortBuffer.end(), m_shortHalfComplex.begin());
    RealFftInPlace(m, m_shortHalfComplex.data());
    PowerSpectrumDb(m_shortHalfComplex.data(), m, spectrum);
    return 1;
}

int CAudioBufferFrames::GetFrameIntensity(uint32_t position)
{
    // Builds no windows itself: until BuildAnalysisWindows has succeeded the answer is 0.
    if (!HasSound() || m_nFrameSetSize < 0)
        return 0;
    const int n = m_nFrameSetSize;
    if (int64_t(position) >= int64_t(m_nFrames) - int64_t(m_nChannels) * n)
        return 0;
    // Reads from the position itself, where MeasureFrameAt begins earlier, so the two can differ
    // for one position. The shared m_frameBuffer is overwritten.
    ReadWindowedFrame(ChannelView(m_nAnalysisChannel), position, kScaleMeasure, m_frameWindow, m_frameBuffer);
    const double level = std::max(std::log10(std::max(FrameEnergy(m_frameBuffer), 1e-14)), 0.0);
    return static_cast<int>(10.0 * level) - 57;
}

void CAudioBufferFrames::ClearFrameRecords(uint32_t first, uint32_t end)
{
    for (uint32_t channel = 0; channel < 2; ++channel) {
        CZeroedBlock<FRAMEITEM>* records = RecordArray(channel);
        if (!records)
            continue;
        const size_t count = std::min<size_t>(records->size(), m_nFrameRecords);
        // Equal bounds, such as 0 and 0, mean the whole array and not an empty range. Other bounds
        // are cut to the records in use.
        const size_t from = first == end ? 0 : std::min<size_t>(first, count);
        const size_t to = first == end ? count : std::min<size_t>(end, count);
        for (size_t i = from; i < to; ++i) {
            (*records)[i].position = 0;
            ReleaseRecordSpectra((*records)[i]);
        }
    }
    // The loop released blocks without telling the holders; this removes the dead entries and
    // takes their bytes off the count.
    ForgetReleasedSpectra();
}

bool CAudioBufferFrames::RecordIndexOf(const FRAMEITEM* record, uint32_t& index, uint32_t& channel)
{
    for (uint32_t c = 0; c < 2; ++c) {
        CZeroedBlock<FRAMEITEM>* records = RecordArray(c);
        // Only a pointer into one of the arrays is found. For a copy of a record the result is
        // false and both outputs keep their values.
        if (!records || records->empty() || record < records->begin() || record >= records->end())
            continue;
        index = static_cast<uint32_t>(record - records->begin());
        channel = c;
        return true;
    }
    return false;
}

void CAudioBufferFrames::ForgetReleasedSpectra()
{
    std::erase_if(m_spectrumHolders, [this](const SpectrumHolder& holder) {
        CZeroedBlock<FRAMEITEM>* array = RecordArray(holder.channel);
        const bool live = array && holder.index < array->size() &&
                          (*array)[holder.index].spectrum == holder.longHandle &&
                          (*array)[holder.index].shortSpectrum == holder.shortHandle;
        // Subtracting inside the predicate works because it is applied exactly once to each
        // holder.
        if (!live)
            m_spectrumBytes -= holder.bytes;
        return !live;
    });
}

// ---------------------------------------------------------------------------------------------
// Per-record spectra on demand, held within a byte budget

const int16_t* CAudioBufferFrames::RecordSpectrum(uint32_t index, uint32_t channel)
{
    CZeroedBlock<FRAMEITEM>* records = RecordArray(channel);
    if (!records || index >= std::min<size_t>(records->size(), m_nFrameRecords) || !BuildAnalysisWindows())
        return nullptr;
    FRAMEITEM& record = (*records)[index];
    // The spectra may have been given up for the budget or belong to an earlier frame size. The
    // comparison needs the set sizes that BuildAnalysisWindows has just settled.
    if (!RecordSpectraCurrent(record)) {
        // Index 10 with a hop of 512 gives 5120; the product is taken in 64 bits before it is
        // narrowed.
        record.position = static_cast<int32_t>(uint64_t(index) * m_nHop);
        if (!AnalyseFrame(uint32_t(record.position), record, int(channel)))
            return nullptr;
    }
    // The pointer is good until the block is released, which analysing another record can cause.
    // Reading does not renew a record's place in the queue, so copy the values if they are needed
    // for longer.
    return m_frameBlocks.Data(record.spectrum);
}

bool CAudioBufferFrames::RecordSpectraCurrent(const FRAMEITEM& record) const
{
    // Handles and sizes are compared, not the window type: after a change of window alone, the
    // spectra have to be dropped before they are measured anew.
    return record.spectrum != 0 && record.shortSpectrum != 0 && record.frameSize == m_nFrameSetSize &&
           record.shortSize == m_nShortSetSize && m_frameBlocks.Size(record.spectrum) == size_t(m_nFrameSetSize / 2) &&
           m_frameBlocks.Size(record.shortSpectrum) == size_t(m_nShortSetSize / 2);
}

int CAudioBufferFrames::StoreFrameSpectra(FRAMEITEM& record, std::span<const int16_t> longDb,
                                          std::span<const int16_t> shortDb, int32_t shortSize)
{
    // The steps of AnalyseFrame after its transforms, in its order, so that the blocks and the
    // budget come out as they do there.
    ReleaseRecordSpectra(record);
    // The frame size, intensity and zero crossings are not set here. The caller fills them in, and
    // a wrong frameSize makes RecordSpectraCurrent reject the record.
    record.shortSize = shortSize;
    try {
        record.spectrum = m_frameBlocks.Allocate(longDb.size());
        record.shortSpectrum = m_frameBlocks.Allocate(shortDb.size());
    } catch (const std::bad_alloc&) {
        ReleaseRecordSpectra(record);
        return 0;
    }
    std::copy(longDb.begin(), longDb.end(), m_frameBlocks.Data(record.spectrum));
    std::copy(shortDb.begin(), shortDb.end(), m_frameBlocks.Data(record.shortSpectrum));
    TrackSpectrumHolder(record);
    return 1;
}

const int16_t* CAudioBufferFrames::RecordShortSpectrum(uint32_t index, uint32_t channel)
{
    // Does the bounds checks and any new analysis for both spectra, so the array and the short
    // block can be used directly afterwards.
    if (!RecordSpectrum(index, channel))
        return nullptr;
    return m_frameBlocks.Data((*RecordArray(channel))[index].shortSpectrum);
}

void CAudioBufferFrames::TrackSpectrumHolder(const FRAMEITEM& record)
{
    for (uint32_t channel = 0; channel < 2; ++channel) {
        CZeroedBlock<FRAMEITEM>* records = RecordArray(channel);
        // A record outside both arrays, such as a caller's local one, matches neither and is not
        // counted; its blocks stay until its owner releases them.
        if (!records || records->empty() || &record < records->begin() || &record >= records->end())
            continue;
        // Two bytes for each value: frames of 1024 and 512 points hold 512 and 256 values, which
        // makes 1536 bytes.
        const size_t bytes =
            2 * (m_frameBlocks.Size(record.spectrum) + m_frameBlocks.Size(record.shortSpectrum));
        m_spectrumHolders.push_back(
            {channel, uint32_t(&record - records->begin()), record.spectrum, record.shortSpectrum, bytes});
        m_spectrumBytes += bytes;
        // Over the budget the oldest holders lose their blocks; the newest always keeps its own.
        while (m_spectrumBytes > m_spectrumBudget && m_spectrumHolders.size() > 1) {
            // Has to be a copy, since the entry is destroyed by the pop.
            const SpectrumHolder old = m_spectrumHolders.front();
            m_spectrumHolders.pop_front();
            // Taken off even when the record has moved on to other blocks, because these bytes
            // were added for this very holder.
            m_spectrumBytes -= old.bytes;
            CZeroedBlock<FRAMEITEM>* array = RecordArray(old.channel);
            if (!array || old.index >= array->size())
                continue;
            FRAMEITEM& held = (*array)[old.index];
            // A record re-analysed since holds other blocks (tracked by a newer holder).
            if (held.spectrum == old.longHandle && held.shortSpectrum == old.shortHandle)
                ReleaseRecordSpectra(held);
        }
        return;
    }
}

void CAudioBufferFrames::DropFrameSpectra()
{
    // No index lies in an empty range, so nothing is kept.
    DropFrameSpectraOutside(0, 0);
}

void CAudioBufferFrames::DropFrameSpectraOutside(uint32_t first, uint32_t end)
{
    std::deque<SpectrumHolder> kept;
    for (const SpectrumHolder& holder : m_spectrumHolders) {
        CZeroedBlock<FRAMEITEM>* array = RecordArray(holder.channel);
        const bool live = array && holder.index < array->size() &&
                          (*array)[holder.index].spectrum == holder.longHandle &&
                          (*array)[holder.index].shortSpectrum == holder.shortHandle;
        // Kept holders stay in their old order, so the budget still gives up the oldest first. The
        // same index range applies to both channels.
        if (live && holder.index >= first && holder.index < end) {
            kept.push_back(holder);
            continue;
        }
        // A holder that is no longer live gives up its bytes only; the handles now in the record
        // are not its own to release.
        m_spectrumBytes -= holder.bytes;
        if (live)
            ReleaseRecordSpectra((*array)[holder.index]);
    }
    m_spectrumHolders.swap(kept);
    // Blocks analysed into records without going through the holders (a caller's own loop).
    for (uint32_t channel = 0; channel < 2; ++channel) {
        CZeroedBlock<FRAMEITEM>* array = RecordArray(channel);
        if (!array)
            continue;
        // Walks the full array and not just the records in use, so blocks beyond m_nFrameRecords
        // are released as well.
        for (size_t i = 0; i < array->size(); ++i)
            if ((i < first || i >= end) && ((*array)[i].spectrum || (*array)[i].shortSpectrum))
                ReleaseRecordSpectra((*array)[i]);
    }
}

void CAudioBufferFrames::SetFrameSpectrumBudget(size_t bytes)
{
    // Frees nothing at once: a smaller budget takes effect when the next holder is added.
    m_spectrumBudget = bytes;
}
