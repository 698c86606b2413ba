/*
 * Keeps the Fo settings of a sound buffer and moves them between the applied members and
 * TRACKINGSELECTION records. GetAnalysisParams copies the applied settings into a record, and
 * SetAnalysisParams brings a record back through clamps. The range list is searched for the record
 * that covers a position, with the global record as the fallback; choosing a method rewrites that
 * global record and the first list entry. The brush borrows the method in two steps, and the
 * second step undoes only what the first has set aside. Smoothing and tracking are passed on to
 * m_smoother and m_tracker, whose buffers are allocated through the adapters at the end.
 */
#include "analysis/audio_buffer_fo.h"

#include <algorithm>
#include <cmath>

#include "platform/long_operation.h"
#include "app/profile_ranges.h"
#include "platform/profile.h"

namespace {
// One query for the whole process, shared by all buffers. While it is null ControlKeyDown answers
// false, so ignoreWithCtrl has no effect.
bool (*g_controlKeyQuery)() = nullptr;
} // namespace

CAudioBufferFo::CAudioBufferFo()
{
    static_assert(kFZeroMaxRange.highest <= kMaxCombFrequency, "the comb's score curve holds every Fo");
    // Has to be set before GetAnalysisParams runs, because both records below are filled from the
    // applied settings and would otherwise hold another ceiling.
    FZeroMax = kFZeroMaxRange.Bound(qv::Profile::GetInt(QStringLiteral("FZero"), QStringLiteral("FZeroMax"), 500));
    GetAnalysisParams(m_globalSettings);
    m_currentSettings = m_globalSettings;
}

void CAudioBufferFo::CopyAnalysisStateFrom(const CAudioBufferFo& source)
{
    // A copy of a worker points at the first worker's source and not at the worker, so the chain
    // stays one link long. The buffer that owns the samples must outlive all its copies.
    m_sampleSource = source.m_sampleSource ? source.m_sampleSource : &source;
    // The format of the samples and the frame grid.
    m_nSampleRate = source.m_nSampleRate;
    m_nBytesPerSample = source.m_nBytesPerSample;
    m_nChannels = source.m_nChannels;
    m_dwDataSize = source.m_dwDataSize;
    m_nFrames = source.m_nFrames;
    m_nValidFrames = source.m_nValidFrames;
    m_nSeconds = source.m_nSeconds;
    m_wfx = source.m_wfx;
    m_whdr = source.m_whdr;
    m_nPlayState = source.m_nPlayState;
    m_nFrameSize = source.m_nFrameSize;
    m_nSpectrumSize = source.m_nSpectrumSize;
    m_nHop = source.m_nHop;
    m_nFrameSizeLog2 = source.m_nFrameSizeLog2;
    m_nSpectrumSizeLog2 = source.m_nSpectrumSizeLog2;
    m_nAnalysisChannel = source.m_nAnalysisChannel;
    m_nSpectrumChannel = source.m_nSpectrumChannel;
    m_nPeakLevel = source.m_nPeakLevel;
    m_periodMarks = source.m_periodMarks;
    m_nPeriodMarks = source.m_nPeriodMarks;
    m_profile = source.m_profile;
    // The frame engine's and the Fo methods' settings.
    ProcessWindowType = source.ProcessWindowType;
    WindowType = source.WindowType;
    LpcFrameLength = source.LpcFrameLength;
    LpcOrder = source.LpcOrder;
    LpcHalfOrder = source.LpcHalfOrder;
    LogBandPassNbPoint = source.LogBandPassNbPoint;
    BandPassNbPoint = source.BandPassNbPoint;
    // Assigns the CFoSettings base alone; the CCombState outputs of this worker are left as its
    // own.
    static_cast<CFoSettings&>(*this) = static_cast<const CFoSettings&>(source);
    m_trackingSelections = source.m_trackingSelections;
    m_nTrackingSelections = source.m_nTrackingSelections;
    m_globalSettings = source.m_globalSettings;
    m_currentSettings = source.m_currentSettings;
    m_nGlobalMethod = source.m_nGlobalMethod;
    m_bBrushMode = 0;
    m_presetTrack = source.m_presetTrack;
    m_brush = source.m_brush;
}

void CAudioBufferFo::SetControlKeyQuery(bool (*query)())
{
    g_controlKeyQuery = query;
}
bool CAudioBufferFo::ControlKeyDown()
{
    return g_controlKeyQuery && g_controlKeyQuery();
}

// ---------------------------------------------------------------------------------------------
// Parameter records

void CAudioBufferFo::GetAnalysisParams(TRACKINGSELECTION& r) const
{
// The kind of an item selects whether its line expands to an assignment or to nothing, so the item
// list decides what is captured.
#define QV_CAPTURE(name, value, lowest, highest, kind) QV_KIND_IS_CAPTURED_##kind(r.name = name;)
    TRACKINGSELECTION_ITEMS(QV_CAPTURE)
#undef QV_CAPTURE
    r.NbPointSpectro = static_cast<int32_t>(m_nSpectrumSize);
    r.LogNbPointProcess = static_cast<int32_t>(m_nFrameSizeLog2);
    // An exponent of 10 gives 1024. The clamp keeps the shift within a 32-bit int, while
    // LogNbPointProcess itself is stored as it was.
    r.NbPointProcess = 1 << std::clamp(r.LogNbPointProcess, 0, 30);
}

void CAudioBufferFo::SetAnalysisParams(TRACKINGSELECTION r, int ignoreWithCtrl)
{
    if (ignoreWithCtrl && ControlKeyDown())
        return;
        // Records come from data files and typed entries: the values that size buffers or bound loops
        // are brought into their working ranges here, before any analysis reads them.
#define QV_APPLY(name, value, lowest, highest, kind)                                                         \
    QV_KIND_IS_APPLIED_##kind(name = std::clamp<int32_t>(r.name, lowest, highest);)
    TRACKINGSELECTION_ITEMS(QV_APPLY)
#undef QV_APPLY
    const int log2 = BoundTrackingSelectionItem(10, r.LogNbPointProcess);
    // Exponent and size come from one bounded value so that they cannot disagree: 11 gives 2048.
    // No table is rebuilt here; BuildAnalysisWindows notices the new size when the next frame is
    // read.
    m_nFrameSizeLog2 = static_cast<uint32_t>(log2);
    m_nFrameSize = 1u << log2;
}

int CAudioBufferFo::RenumberTrackingSelections()
{
    // Ranks follow the present list order, whatever they were before. The delete methods do not
    // renumber, so ranks and m_nTrackingSelections keep their earlier values until this runs.
    int n = 0;
    for (TRACKINGSELECTION& r : m_trackingSelections)
        r.TrackingRank = ++n;
    m_nTrackingSelections = n;
    return n;
}

int CAudioBufferFo::AddTrackingSelection(TRACKINGSELECTION record)
{
    // The rank the record arrives with is overwritten: added to a list of three it becomes rank 4,
    // and 4 is returned.
    m_trackingSelections.push_back(record);
    return RenumberTrackingSelections();
}

void CAudioBufferFo::SortTrackingSelections()
{
    SortTrackingSelectionsByRank(m_trackingSelections);
}

// The reference points into the list or at m_globalSettings, so it must not be kept across an
// addition or a deletion.
const TRACKINGSELECTION& CAudioBufferFo::TrackingSelectionAt(int64_t position) const
{
    // The search runs backwards so that the later entry wins where ranges overlap. With 0 to 1000
    // first and 200 to 400 after it, position 300 gives the second and position 400 the first, as
    // the end is exclusive.
    for (auto it = m_trackingSelections.rbegin(); it != m_trackingSelections.rend(); ++it)
        if (it->StartIndex <= position && position < it->EndIndex)
            return *it;
    return m_globalSettings;
}

uint32_t CAudioBufferFo::ValidSampleFrames() const
{
    // 16-bit stereo has a width of 4, so 4000 recorded bytes make 1000 frames. Without a format
    // the width is 0 and the division is skipped.
    const uint32_t width = m_nChannels * m_nBytesPerSample;
    return width ? m_whdr.dwBytesRecorded / width : 0;
}

// ---------------------------------------------------------------------------------------------
// Method choice

void CAudioBufferFo::ResetMethodDefaults(int method)
{
    m_nGlobalMethod = method;
    GetAnalysisParams(m_globalSettings);
    // Written after the capture, which would otherwise leave the method in force in the record.
    m_globalSettings.FZeroTracking = method;
    m_globalSettings.TrackingRank = 0;
    m_globalSettings.StartIndex = 0;
    m_globalSettings.EndIndex = static_cast<int32_t>(ValidSampleFrames());
    m_globalSettings.TopFrequency = 5000;
    m_globalSettings.BottomFrequency = 0;
    // Autocorrelation leaves the search settings alone; any other method overwrites them, the
    // brush included, which is why LendMethodToBrush saves them first.
    if (method != FOMETHOD_AUTOCORRELATION) {
        FZeroMin = 60;
        FZeroMax = 400;
        MinHarmon = 50;
        MaxHarmon = 500;
        MaxNbDent = 6;
        MaxNbPeak = 25;
        DiffMinHarmon = 50;
        DiffMaxHarmon = 4500;
        DiffMaxNbDent = 1;
        DiffMaxNbPeak = 25;
        Diff2MinHarmon = 1000;
        Diff2MaxHarmon = 4500;
        Diff2MaxNbDent = 0;
        Diff2MaxNbPeak = 0;
        m_bBrushMode = 0;
    }
    if (!m_trackingSelections.empty())
        m_trackingSelections.front() = m_globalSettings;
}

namespace {
// The search settings that the method defaults overwrite.
template <class F> void ForEachMethodDefault(CAudioBufferFo& a, F&& f)
{
    // The order matters: BrushLoan stores plain values by position, so both of its lists and the
    // walk in GiveMethodBack rely on this sequence. A setting newly reset in ResetMethodDefaults
    // must be added here too, or leaving the brush would not restore it.
    for (int* v : {&a.FZeroMin, &a.FZeroMax, &a.MinHarmon, &a.MaxHarmon, &a.MaxNbDent, &a.MaxNbPeak,
                   &a.DiffMinHarmon, &a.DiffMaxHarmon, &a.DiffMaxNbDent, &a.DiffMaxNbPeak, &a.Diff2MinHarmon,
                   &a.Diff2MaxHarmon, &a.Diff2MaxNbDent, &a.Diff2MaxNbPeak})
        f(*v);
}
} // namespace

void CAudioBufferFo::LendMethodToBrush()
{
    if (!m_methodBeforeBrush) {
        BrushLoan loan;
        loan.globalMethod = m_nGlobalMethod;
        loan.tracking = FZeroTracking;
        loan.currentTracking = m_currentSettings.FZeroTracking;
        loan.global = m_globalSettings;
        ForEachMethodDefault(*this, [&loan](int& v) { loan.before.push_back(v); });
        m_methodBeforeBrush = std::move(loan);
    }
    ResetMethodDefaults(FOMETHOD_BRUSH);
    // Read back after the reset on each press, so that GiveMethodBack compares with what the
    // defaults really wrote.
    m_methodBeforeBrush->lent.clear();
    ForEachMethodDefault(*this, [this](int& v) { m_methodBeforeBrush->lent.push_back(v); });
}

bool CAudioBufferFo::GiveMethodBack()
{
    if (!m_methodBeforeBrush)
        return false;
    // The loan is taken out before the method is tested, so it is gone even when another method
    // has been chosen since and false is returned.
    const BrushLoan loan = std::move(*m_methodBeforeBrush);
    m_methodBeforeBrush.reset();
    if (m_nGlobalMethod != FOMETHOD_BRUSH)
        return false;
    size_t i = 0;
    ForEachMethodDefault(*this, [&](int& v) {
        // With FZeroMax at 500 before the brush and 400 under it, a present 400 goes back to 500,
        // while a 350 entered meanwhile stays.
        if (i < loan.lent.size() && v == loan.lent[i])
            v = loan.before[i];
        ++i;
    });
    m_nGlobalMethod = loan.globalMethod;
    // The whole sound keeps its present range (a sound loaded meanwhile has its own length).
    const int32_t start = m_globalSettings.StartIndex, end = m_globalSettings.EndIndex;
    m_globalSettings = loan.global;
    m_globalSettings.StartIndex = start;
    m_globalSettings.EndIndex = end;
    if (!m_trackingSelections.empty())
        m_trackingSelections.front() = m_globalSettings;
    // The applied method and the edited record can each have moved on by themselves, so each goes
    // back only if it still names the brush.
    if (FZeroTracking == FOMETHOD_BRUSH)
        FZeroTracking = loan.tracking;
    if (m_currentSettings.FZeroTracking == FOMETHOD_BRUSH)
        m_currentSettings.FZeroTracking = loan.currentTracking;
    m_bBrushMode = 0;
    return true;
}

void CAudioBufferFo::ChooseGlobalMethod(int listPosition)
{
    m_nGlobalMethod = listPosition;
    if (listPosition < 0)
        return;
    // Unlike ResetMethodDefaults, this does not put the list position into FZeroTracking, and it
    // leaves the search settings as they are.
    GetAnalysisParams(m_globalSettings);
    m_globalSettings.TrackingRank = 0;
    m_globalSettings.StartIndex = 0;
    m_globalSettings.EndIndex = static_cast<int32_t>(ValidSampleFrames());
    m_globalSettings.TopFrequency = 5000;
    m_globalSettings.BottomFrequency = 0;
    if (!m_trackingSelections.empty())
        m_trackingSelections.front() = m_globalSettings;
}

void CAudioBufferFo::DeleteTrackingSelectionsOfMethod(int method)
{
    std::erase_if(m_trackingSelections,
                  [&](const TRACKINGSELECTION& r) { return method < 0 || r.FZeroTracking == method; });
    m_trackingSelections.shrink_to_fit();
}

void CAudioBufferFo::DeleteTrackingSelectionsInRange(int64_t first, int64_t last, int method)
{
    std::erase_if(m_trackingSelections, [&](const TRACKINGSELECTION& r) {
        // A record that reaches over either edge stays: for 100 to 500, a record of 200 to 500
        // goes and one of 50 to 300 is kept.
        return r.StartIndex >= first && r.EndIndex <= last && (method < 0 || r.FZeroTracking == method);
    });
    m_trackingSelections.shrink_to_fit();
}

void CAudioBufferFo::DeleteLastTrackingSelection()
{
    if (m_trackingSelections.empty())
        return;
    // The newest record has the highest rank, so sorting by rank brings it to the end whatever the
    // order was.
    SortTrackingSelections();
    m_trackingSelections.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Smoothing and tracking adapters

int CAudioBufferFo::AllocSmoothingBuffers()
{
    // The three settings are handed over here and not with the pushes, so they must be set before
    // the allocation.
    return m_smoother.Allocate(Interpol, Group, Median) ? 1 : 0;
}
void CAudioBufferFo::FreeSmoothingBuffers()
{
    m_smoother.Free();
}
int CAudioBufferFo::PushSmoothingValue(int fo)
{
    return m_smoother.Push(fo);
}
int CAudioBufferFo::PushMedianValue(int fo)
{
    return m_smoother.PushMedian(fo);
}

int CAudioBufferFo::AllocTrackingBuffers()
{
    return m_tracker.Allocate(DynamicNbItem, DynamicNbValue, Turbulence, Median2) ? 1 : 0;
}
void CAudioBufferFo::FreeTrackingBuffers()
{
    m_tracker.Free();
}

void CAudioBufferFo::TrackFoCandidates()
{
    // The clamp comes before the conversion to size_t, where a negative count would turn into a
    // huge one; the second limit keeps the span inside the array.
    const size_t v =
        std::min<size_t>(std::clamp(DynamicNbValue, 0, kMaxCombCandidates), ExportedCandidates.size());
    m_tracker.Track(std::span<const int32_t>(ExportedCandidates.data(), v));
}

int CAudioBufferFo::GetTrackedFZero()
{
    return m_tracker.TrackedFZero();
}

int CAudioBufferFo::SelectFZeroPath(int step, int count, double frameMs, unsigned minVoicedMs, int* grid,
                                    int* out, int reward)
{
    // The leading colons pick the free function; without them the method would call itself without
    // end.
    return ::SelectFZeroPath(step, count, frameMs, minVoicedMs, grid, out, reward);
}
