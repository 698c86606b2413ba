// Fo dispatch by method, the spectral comb core and the peak pickers of the sound buffer, and the
// three frame loops that store Fo in the frame records.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/audio_buffer_fo.h"
#include "platform/long_operation.h"

namespace {
// One sink serves every buffer, and null means that nobody listens. It is not owned here, so it
// must be set back to null before the sink is destroyed.
IFoPassProgress* g_progress = nullptr;
}

void CAudioBufferFo::SetFoPassProgress(IFoPassProgress* sink)
{
    g_progress = sink;
}

// ---------------------------------------------------------------------------------------------
// Comb core and its variants

int CAudioBufferFo::ComputeFoCombCore(int position, const int16_t* spectrum, int frameSize, int intensity,
                                      int zeroCrossings)
{
    // Tested before the brush flag, so with RetainMethod 1 the LPC peaks are used whatever the
    // brush mode says, and the spectrum passed in is not read.
    if (RetainMethod == 1)
        return ComputeFoLpcSieve(position, intensity, zeroCrossings);
    if (m_bBrushMode) {
        // 20 ms in samples, 320 at 16000 Hz. A position nearer to the start of the sound than that
        // is held at 0.
        const int back = static_cast<int>(int64_t(m_nSampleRate) * 20 / 1000);
        return ComputeFoBrush(std::max(0, position - back), spectrum, intensity, zeroCrossings);
    }
    if (!spectrum || frameSize < 2)
        return 0;
    // A spectrum has half as many values as the frame has samples. The buffer is passed twice, as
    // the settings to read and as the state to write, since it inherits both.
    return ComputeFoCombSpectrum(std::span<const int16_t>(spectrum, size_t(frameSize / 2)), frameSize,
                                 static_cast<int>(m_nSampleRate), zeroCrossings, m_nPeakLevel,
                                 static_cast<const CFoSettings&>(*this), static_cast<CCombState&>(*this));
}

int CAudioBufferFo::ComputeFoBrush(int, const int16_t*, int, int)
{
    // The spectral brush is not part of this build yet: it finds no Fo and exports no candidate.
    std::fill_n(ExportedCandidates.begin(), std::clamp(DynamicNbValue, 0, int(ExportedCandidates.size())), 0);
    return 0;
}

// Returns whether the record could be evaluated, not the Fo, which goes into record->fo. Without a
// readable spectrum block the record's earlier Fo stays as it was.
int CAudioBufferFo::ComputeFrameFoComb(FRAMEITEM* record)
{
    if (!record || record->spectrum == 0)
        return 0;
    const int16_t* data = m_frameBlocks.Data(record->spectrum);
    if (!data)
        return 0;
    int frameSize = record->frameSize > 0 ? record->frameSize : static_cast<int>(m_nFrameSize);
    // The core reads frameSize / 2 values, so the size is limited to twice what the block holds: a
    // block of 512 values allows a frame size of 1024 at most. Without this a record with a larger
    // size would be read past its block.
    frameSize = std::min<int>(frameSize, static_cast<int>(2 * m_frameBlocks.Size(record->spectrum)));
    record->fo =
        ComputeFoCombCore(record->position, data, frameSize, record->intensity, record->zeroCrossings);
    return 1;
}

// The core takes its harmonic limits from the buffer's own settings, so the band is written there
// for one call and the former limits are put back afterwards. Mind the argument order: top comes
// before bottom.
int CAudioBufferFo::ComputeFoHarmonicBand(int position, const int16_t* spectrum, int size, int intensity,
                                          int zeroCrossings, int top, int bottom)
{
    const int savedMin = GenMinHarm;
    const int savedMax = GenMaxHarm;
    GenMinHarm = bottom;
    GenMaxHarm = top;
    const int fo = ComputeFoCombCore(position, spectrum, size, intensity, zeroCrossings);
    GenMinHarm = savedMin;
    GenMaxHarm = savedMax;
    return fo;
}

int CAudioBufferFo::ComputeFoLpcSieve(int position, int, int zeroCrossings)
{
    HarmonicPeakList.count = 0;
    PickLpcPeaks(position);
    if (HarmonicPeakList.count == 0) {
        // The sieve, which normally writes the exported candidates, is not reached here. They are
        // zeroed so that those of an earlier frame are not taken for this one's.
        std::fill_n(ExportedCandidates.begin(), std::clamp(DynamicNbValue, 0, int(ExportedCandidates.size())),
                    0);
        return 0;
    }
    // The strongest peak serves as the level reference of the sieve. As the search starts from 0,
    // the reference does not go below 0 even if all levels do.
    int highest = 0;
    for (uint32_t p = 0; p < HarmonicPeakList.count; ++p)
        highest = std::max(highest, int(HarmonicPeakList.peaks[p].level));
    return CombSieve(HarmonicPeakList.peaks, HarmonicPeakList.count, highest, zeroCrossings, m_nPeakLevel,
                     static_cast<const CFoSettings&>(*this), static_cast<CCombState&>(*this));
}

// ---------------------------------------------------------------------------------------------
// Peak pickers

void CAudioBufferFo::PickFftPeaks(int position)
{
    const int M = static_cast<int>(m_nSpectrumSize);
    const int N = static_cast<int>(m_nFrameSize);
    // Sized for the larger of a whole frame and the half spectrum read below. It starts as zeros,
    // and a negative position leaves it so, which means the picker then works on a flat spectrum.
    std::vector<int16_t> work(static_cast<size_t>(std::max(N, M / 2)), 0);
    if (position >= 0)
        GetFrameSpectrum(static_cast<uint32_t>(position), work.data(), nullptr);
    PickFftPeaksFromSpectrum(std::span<const int16_t>(work.data(), size_t(M / 2)),
                             static_cast<int>(m_nSampleRate), *this, HarmonicPeakList);
}

void CAudioBufferFo::PickLpcPeaks(int position)
{
    // Cleared before any test, so each early return below leaves an empty list, which
    // ComputeFoLpcSieve takes as no Fo.
    HarmonicPeakList.Clear();
    const int step = std::max(PronyStepHz, 1);
    const int rate = static_cast<int>(m_nSampleRate);
    // The number of points between 0 Hz and half the sampling rate: 800 for steps of 10 Hz at
    // 16000 Hz. With fewer than three points no point has a neighbour on both sides, so there is
    // nothing to pick.
    const int K = (rate / 2) / step;
    const int length = LpcFrameLength;
    const int order = LpcOrder;
    if (position < 0 || length < 2 || order < 1 || K < 3)
        return;
    // Asks for one sample more than the frame length, and in 64 bits so that the subtraction
    // cannot wrap near the end of the sound.
    if (int64_t(ReadableFrames()) - position < int64_t(length) + 1)
        return;
    if (!m_bLpcWindowsBuilt && !BuildLpcWindows())
        return;
    // One-based frame x[1..N] for the Burg routine.
    std::vector<double> x(size_t(length) + 1, 0.0);
    std::span<const double> window;
    // A stored window shorter than the frame is not used, as it would be read past its end; the
    // span then stays empty.
    if (m_lpcWindow.size() >= size_t(length))
        window = std::span<const double>(m_lpcWindow.data(), size_t(length));
    ReadWindowedFrame(ChannelView(m_nAnalysisChannel), position, 256.0, window,
                      std::span<double>(x.data() + 1, size_t(length)));
    double energy = 0.0;
    for (int i = 1; i <= length; ++i)
        energy += x[i] * x[i];
    const double mean = energy / length;
    // The mean power in dB, held at 0 or above and truncated: a mean of 1000 gives 30, a mean of 1
    // or less gives 0. The floor of 1e-14 keeps log10 away from zero on a silent frame.
    const int level = static_cast<int>(std::trunc(10.0 * std::max(0.0, std::log10(std::max(mean, 1e-14)))));
    // With FormantSeuil at 60 a frame needs a level of at least 20. A quieter one ends here,
    // before the costlier LPC analysis.
    if (level < FormantSeuil / 3)
        return;
    std::vector<double> a(size_t(order) + 1, 0.0);
    double residual = 0.0;
    if (!ComputeLpcCoefficients(x.data(), length, order, residual, a.data()))
        return;
    std::vector<double> power;
    power.reserve(size_t(K));
    // Point k stands for k * step Hz and is evaluated at that frequency as a fraction of the
    // sampling rate, so the values stay below 0.5.
    for (int k = 0; k < K && k * step <= rate / 2; ++k)
        power.push_back(EvaluateLpcPower(double(k) * step / rate, a.data(), order, residual));
    PickLpcPeaksFromPowers(power, step, length, *this, HarmonicPeakList);
}

// Picking replaces the buffer's current peak list. With a RetainMethod other than 0 or 1 nothing
// is picked and the list left by the last frame is drawn. A null buffer becomes an empty span,
// whatever length says.
void CAudioBufferFo::GetHarmonicPeakSpectrum(int position, int16_t* buffer, unsigned length, double hzPerCell)
{
    if (RetainMethod == 0)
        PickFftPeaks(position);
    else if (RetainMethod == 1)
        PickLpcPeaks(position);
    WriteLineSpectrum(HarmonicPeakList, std::span<int16_t>(buffer, buffer ? length : 0), hzPerCell);
}

int CAudioBufferFo::SelectHarmonicPeaks(HARMONIC* entries, unsigned columnCount, unsigned entriesPerColumn,
                                        double msPerColumn)
{
    // The leading :: is needed because this member hides the free function of the same name.
    return ::SelectHarmonicPeaks(entries, columnCount, entriesPerColumn, msPerColumn, *this);
}

int CAudioBufferFo::GetSpectralValleyDepth(int position)
{
    const int M = static_cast<int>(m_nSpectrumSize);
    std::vector<int16_t> work(static_cast<size_t>(std::max(M, 2)), 0);
    if (position >= 0)
        GetFrameSpectrum(static_cast<uint32_t>(position), work.data(), nullptr);
    return SpectralValleyDepth(work);
}

// ---------------------------------------------------------------------------------------------
// Per-method entries

int CAudioBufferFo::ComputeFoComb(int position)
{
    // A stand-alone entry for one frame: it builds the analysis windows itself and releases them
    // before it returns. The frame loops below build them once for the whole pass and call the
    // core directly instead.
    if (!BuildAnalysisWindows())
        return 0;
    std::vector<int16_t> spectrum(m_nFrameSize, 0);
    int intensity = 0, zeroCrossings = 0;
    MeasureFrameSpectrum(static_cast<uint32_t>(std::max(position, 0)), spectrum.data(), intensity,
                         zeroCrossings);
    const int fo = ComputeFoCombCore(position, spectrum.data(), static_cast<int>(m_nFrameSize), intensity,
                                     zeroCrossings);
    ReleaseAnalysisWindows();
    return fo;
}

// AMDF and cepstrum are dispatched by index already; until their searches are built they
// report no Fo.
int CAudioBufferFo::ComputeFoAmdf(int) { return 0; }

int CAudioBufferFo::ComputeFoCepstrum(int) { return 0; }

int CAudioBufferFo::ComputeFoAutocorrelationDefault(int position)
{
    return ComputeFoAutocorrelation(position, AutoLength, AutoSpan, AutoVoicingTreshold, AutoSilenceTreshold);
}

int CAudioBufferFo::ComputeFoAutocorrelation(int position, int lengthMs, int, int, int)
{
    // The analysis starts 30 ms before the position and stays inside the sound.
    int64_t start = int64_t(position) - int64_t(m_nSampleRate) * 30 / 1000;
    const int64_t window = int64_t(m_nSampleRate) * lengthMs / 1000;
    start = std::min<int64_t>(start, int64_t(m_nFrames) - window);
    start = std::max<int64_t>(start, 0);
    (void)start;
    switch (AutoType) {
    case 0: // Classic
    case 1: // Praat
    case 2: // Yin
    case 3: // FFT-based
    default:
        return 0; // the autocorrelation variants are not part of this build yet
    }
}

// Applies the record to the buffer before measuring, so the buffer keeps these settings after the
// call. The record is a copy, which is why its fields can be reset here without touching the
// caller's.
int CAudioBufferFo::ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings,
                                           TRACKINGSELECTION record, int& methodUsed)
{
    record.AutoType = 0;
    record.RecordIndex = record.NbImitation = record.ZRKStartSampleIndex = record.ZRKEndSampleIndex = 0;
    SetAnalysisParams(record, 0);
    const uint32_t pos = static_cast<uint32_t>(std::max(position, 0));
    // Read after SetAnalysisParams, so that the spectrum is sized for the settings now in force.
    const int N = static_cast<int>(m_nFrameSize);
    std::vector<int16_t> spectrum(static_cast<size_t>(N), 0);
    const int method = record.FZeroTracking;
    int fo = 0;
    // Harmonic selection goes through the same core, so a flag left at 1 would send it to the
    // brush. For the same reason the brush case clears the flag again after its call.
    m_bBrushMode = 0;
    switch (method) {
    case FOMETHOD_COMB:
    case FOMETHOD_BRUSH:
        m_bBrushMode = method == FOMETHOD_BRUSH ? 1 : 0;
        MeasureFrameSpectrum(pos, spectrum.data(), intensity, zeroCrossings);
        fo = ComputeFoCombCore(position, spectrum.data(), N, intensity, zeroCrossings);
        m_bBrushMode = 0;
        break;
    case FOMETHOD_HARMONIC_SELECTION: {
        // The short spectrum has the buffer's own short size, whatever the record says.
        const int M = static_cast<int>(m_nSpectrumSize);
        std::vector<int16_t> shortSpectrum(static_cast<size_t>(std::max(M, 2)), 0);
        MeasureFrameAt(pos, intensity, zeroCrossings);
        GetFrameSpectrum(pos, shortSpectrum.data(), nullptr);
        // M is passed as the frame size, so the core reads M / 2 values that lie rate / M Hz
        // apart.
        fo = ComputeFoHarmonicBand(position, shortSpectrum.data(), M, intensity, zeroCrossings,
                                   record.TopFrequency, record.BottomFrequency);
        break;
    }
    case FOMETHOD_AUTOCORRELATION:
        MeasureFrameAt(pos, intensity, zeroCrossings);
        fo = ComputeFoAutocorrelation(position, record.AutoLength, record.AutoSpan,
                                      record.AutoVoicingTreshold, record.AutoSilenceTreshold);
        break;
    case FOMETHOD_AMDF:
    case FOMETHOD_PERIOD:
    case FOMETHOD_CEPSTRUM:
    case FOMETHOD_PRESET:
        MeasureFrameAt(pos, intensity, zeroCrossings);
        fo = 0; // these methods are not part of this build yet
        break;
    default:
        // An unknown method leaves here without writing methodUsed, intensity or zeroCrossings;
        // the caller keeps whatever it had in them.
        return 0;
    }
    methodUsed = method;
    return fo;
}

// ---------------------------------------------------------------------------------------------
// Frame loops

int CAudioBufferFo::ComputeFrameFZero(int first, int end)
{
    if (!HasSound())
        return 0;
    if (!BuildAnalysisWindows() || !BuildLpcWindows() || !AllocSmoothingBuffers()) {
        FreeSmoothingBuffers();
        ReleaseAnalysisWindows();
        return 0;
    }
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    // The index at which the loop stops, a frame length before end: with end 16000, N 1024, a hop
    // of 160 and one channel it is 14976 / 160 = 93.
    const int64_t last = (int64_t(end) - N) / (step * std::max<uint32_t>(m_nChannels, 1));
    int64_t i = std::max(first, 0) / step;
    int result = 1;
    while (i < last && i < int64_t(m_nFrameRecords) && m_pFrameRecords &&
           std::max(N, M) + i * step < int64_t(m_nValidFrames)) {
        FRAMEITEM& record = m_pFrameRecords[i];
        record.position = static_cast<int32_t>(i * step);
        record.frameSize = static_cast<int32_t>(N);
        // A block left from an earlier pass is given back before the new one is requested;
        // overwriting the handle first would lose it.
        m_frameBlocks.Release(record.spectrum);
        record.spectrum = m_frameBlocks.Allocate(static_cast<size_t>(N / 2));
        if (record.spectrum == 0) {
            result = 0;
            break;
        }
        AnalyseFrameIntoBlock(static_cast<uint32_t>(i * step), record);
        const int16_t* spectrum = m_frameBlocks.Data(record.spectrum);
        record.fo = ComputeFoCombCore(record.position, spectrum, static_cast<int>(N), record.intensity,
                                      record.zeroCrossings);
        record.smoothedFo = PushSmoothingValue(record.fo);
        // The spectrum is needed only for this frame's Fo, so the pass holds one block at a time
        // however long the sound is. The handle is zeroed because ComputeFrameFoComb takes a
        // nonzero one for a spectrum it can read.
        m_frameBlocks.Release(record.spectrum);
        record.spectrum = 0;
        ++i;
        if (first != end && i * step >= end)
            break;
    }
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    return result;
}

bool CAudioBufferFo::BuildTrackingWorkingSet()
{
    if (AllocTrackingBuffers() && BuildAnalysisWindows() && BuildLpcWindows() && AllocSmoothingBuffers())
        return true;
    // The chain above stops at the first failure, so this also runs on a half-built set. The three
    // release calls must therefore cope with buffers that were never allocated.
    ReleaseTrackingWorkingSet();
    return false;
}

void CAudioBufferFo::ReleaseTrackingWorkingSet()
{
    FreeSmoothingBuffers();
    ReleaseAnalysisWindows();
    FreeTrackingBuffers();
}

// The caller must have checked i against the record count. Records have to come in ascending
// order, because the tracker carries its state from one frame to the next.
void CAudioBufferFo::TrackRecord(uint32_t i, bool analyse)
{
    const uint32_t step = std::max<uint32_t>(m_nHop, 1);
    FRAMEITEM& record = m_pFrameRecords[i];
    record.position = static_cast<int32_t>(i * step);
    if (analyse)
        AnalyseFrame(i * step, record);
    // When analyse is false this relies on the spectrum the record already holds; if there is
    // none, the record's Fo stays unchanged.
    ComputeFrameFoComb(&record);
    TrackFoCandidates();
    // The tracker answers Delay() frames late: with a delay of 5, tracking frame 12 settles the
    // value of record 7. During the first frames the index is held at 0, so record 0 is rewritten
    // until the delay has passed.
    const int64_t back = std::max<int64_t>(int64_t(i) - m_tracker.Delay(), 0);
    m_pFrameRecords[back].smoothedFo = GetTrackedFZero();
}

int CAudioBufferFo::ComputeFZeroRange(FZERORANGE range)
{
    if (!HasSound())
        return 0;
    if (!BuildTrackingWorkingSet())
        return 0;
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    // Exclusive and rounded down, so a range that ends before the first full hop tracks nothing:
    // an end of 100 with a hop of 160 gives a stop of 0.
    const int64_t stop = std::max(range.end, 0) / step;
    for (int64_t i = std::max(range.first, 0) / step;
         i < stop && i < int64_t(m_nFrameRecords) && m_pFrameRecords &&
         std::max(N, M) + i * step < int64_t(m_nValidFrames);
         ++i) {
        TrackRecord(static_cast<uint32_t>(i), true);
        m_pFrameRecords[i].mark = 0;
    }
    ReleaseTrackingWorkingSet();
    return 1;
}

int CAudioBufferFo::ComputeFZeroSelection(FZERORANGE range)
{
    if (!HasSound() || range.first == range.end)
        return 0;
    // A second pass started from inside this one (a dispatched event) is refused.
    qv::LongOperation operation;
    if (!operation.Started())
        return 0;
    // The working set is built before the range's records are cleared, so a pass that cannot start
    // leaves the records as they were.
    if (!BuildTrackingWorkingSet())
        return 0;
    const int64_t N = m_nFrameSize;
    const int64_t M = m_nSpectrumSize;
    const int64_t step = std::max<uint32_t>(m_nHop, 1);
    const int64_t first = std::max(range.first, 0);
    const int64_t end = std::max(range.end, 0);
    ClearFrameRecords(static_cast<uint32_t>(first / step), static_cast<uint32_t>(end / step));

    // Each pass ends with this flag at 1, so without the reset the loop below would not run at
    // all.
    g_StopSound = 0;
    int64_t cursor = first;
    // The sink gets the old and the new cursor position, with -1 for none. From 3200 with a hop of
    // 160 it sees (-1, 3200), (3200, 3360) and so on, and a last call with -1 as the new position.
    if (g_progress)
        g_progress->OnFoPassProgress(-1, cursor);
    int64_t i = first / step;
    while (g_StopSound == 0) {
        if (operation.Pump())
            break;
        // Tested after Pump and on every turn, since the events it dispatches may have changed the
        // records or the length of the sound.
        if (i >= int64_t(m_nFrameRecords) || !m_pFrameRecords ||
            std::max(N, M) + i * step >= int64_t(m_nValidFrames))
            break;
        // Modes 0 and 1 measure the frame again; any other mode works from what the record holds.
        TrackRecord(static_cast<uint32_t>(i), range.mode == 0 || range.mode == 1);
        ++i;
        if (g_progress)
            g_progress->OnFoPassProgress(cursor, i * step);
        cursor = i * step;
        // Tested after the frame, so a short range still tracks one: 0 to 100 with a hop of 160
        // tracks frame 0, where ComputeFZeroRange would track none.
        if (i * step >= end)
            break;
    }
    if (g_progress)
        g_progress->OnFoPassProgress(cursor, -1);
    // Every way out of the loop is a break and so reaches this release, a stop by the user
    // included.
    ReleaseTrackingWorkingSet();
    g_StopSound = 1;
    return 1;
}
