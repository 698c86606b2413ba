#pragma once
// The Fo part of the sound buffer: the analysis parameter records, the Fo methods, their dispatch,
// range loops, candidate tracking and smoothing.
//
// The applied settings (CFoSettings) and the outputs of the last comb frame (CCombState) are plain
// records this part derives from, so the members keep their names (buffer.FZeroMax,
// buffer.ExportedCandidates) while the algorithms take the records themselves.
#include <cstdint>
#include <memory>
#include <optional>
#include <functional>
#include <vector>

#include "analysis/audio_buffer_frames.h"
#include "analysis/audio_buffer_segmentation.h"
#include "analysis/spectral_brush.h"
#include "analysis/comb_fo.h"
#include "analysis/fo_check.h"
#include "analysis/fo_settings.h"
#include "analysis/fo_tracking.h"
#include "analysis/peak_picking.h"
#include "analysis/praat_pitch_import.h"
#include "analysis/tracking_selection.h"

// Range of a frame loop: mode (0, 1: analyse every frame; 2: use the spectra the records hold),
// first sample, end sample.
struct FZERORANGE {
    int32_t mode = 0;
    int32_t first = 0;
    int32_t end = 0;
};

// What the interactive Fo pass tells the interface: where its progress cursor is. previous is -1
// when the cursor is first drawn, sample is -1 when it is erased at the end.
class IFoPassProgress {
public:
    virtual ~IFoPassProgress() = default;
    virtual void OnFoPassProgress(int64_t previous, int64_t sample) = 0;
};

class CAudioBufferFo : public CAudioBufferFrames, public CFoSettings, public CCombState {
public:
    CAudioBufferFo();

    // Makes this buffer a worker copy of `source`'s analysis, so that frames can be analysed on
    // several threads at once: it reads source's samples (which must stay as they are while it
    // works) and takes its format, settings, parameter records, peak level, period marks, imported
    // track and brush peaks. Its working set, comb outputs, smoothing ring and tracker are its own.
    // A frame measured here gives what it gives on source.
    void CopyAnalysisStateFrom(const CAudioBufferFo& source);

    // --- Analysis parameter records ---
    // Fills items 1 and 6..52 from the applied settings; the others are left as they are.
    void GetAnalysisParams(TRACKINGSELECTION& out) const;
    // Applies items 1, 6, 7, 10..49, 51 and 52 (frame size N = 2^item 10); nothing when
    // ignoreWithCtrl is set and the Ctrl key is down. Values that size buffers are brought into
    // their working ranges first.
    void SetAnalysisParams(TRACKINGSELECTION record, int ignoreWithCtrl);
    int AddTrackingSelection(TRACKINGSELECTION record);
    int RenumberTrackingSelections();
    void SortTrackingSelections();
    // The record that covers a sample: the last range record in list order with
    // StartIndex <= position < EndIndex, else the global settings record.
    const TRACKINGSELECTION& TrackingSelectionAt(int64_t position) const;

    // --- Fo method choice (the engine side of the Fo page) ---
    // Sets the "Global method", refreshes the global settings record and, for every method but 3,
    // resets the comb's search settings to the method defaults.
    void ResetMethodDefaults(int method);
    // The method list's choice: stores it as the global method and refreshes the global settings
    // record from the applied settings (keeping the method in force). Negative: nothing selected.
    void ChooseGlobalMethod(int listPosition);
    // The Grooming page's "Brush": the spectral brush becomes the global method for a while. The
    // user's method choice and the search settings the brush's defaults overwrite are set aside
    // first (once: a second press keeps what the first one set aside).
    void LendMethodToBrush();
    // The brush is left: while the brush is still the global method, the user's method comes back
    // with the settings set aside, except those the user changed meanwhile. True when it came back.
    bool GiveMethodBack();
    // The user chose a method himself: what was set aside is forgotten.
    void KeepChosenMethod() { m_methodBeforeBrush.reset(); }
    bool MethodLentToBrush() const { return m_methodBeforeBrush.has_value(); }
    // Deletes the range records with the method ("Buffer"); -1 matches every method.
    void DeleteTrackingSelectionsOfMethod(int method);
    // Deletes the range records lying inside [first, last] with the method (-1 every method).
    void DeleteTrackingSelectionsInRange(int64_t first, int64_t last, int method = -1);
    // Deletes the most recently added range record ("Last").
    void DeleteLastTrackingSelection();
    // Sample frames of the valid sound.
    uint32_t ValidSampleFrames() const;

    // The interface installs the Ctrl key test (the engine has no keyboard); false when none is set.
    static void SetControlKeyQuery(bool (*query)());
    static bool ControlKeyDown();

    // --- Fo dispatch (the method table is in fo_method.h) ---
    int ComputeFZeroAtPosition(int position, int& intensity, int& zeroCrossings, TRACKINGSELECTION record,
                               int& methodUsed);
    // What ComputeFZeroAtPosition does to the applied settings before it measures: the record's
    // settings are applied (and stay in force after it).
    void ApplyMeasurementRecord(TRACKINGSELECTION record);
    int ComputeFoComb(int position);
    int ComputeFoAmdf(int position);
    int ComputeFoCepstrum(int position);
    int ComputeFoAutocorrelationDefault(int position);
    int ComputeFoAutocorrelation(int position, int lengthMs, int span, int voicing, int silence);
    int ComputeFoHarmonicBand(int position, const int16_t* spectrum, int size, int intensity,
                              int zeroCrossings, int top, int bottom);
    // Spectral comb core: dispatches to the all-pole sieve (RetainMethod 1) or the brush (brush mode).
    int ComputeFoCombCore(int position, const int16_t* spectrum, int frameSize, int intensity,
                          int zeroCrossings);
    int ComputeFrameFoComb(FRAMEITEM* record);
    int ComputeFoLpcSieve(int position, int intensity, int zeroCrossings);
    // The spectral brush of the comb core in brush mode; it finds no Fo and exports no candidate.
    int ComputeFoBrush(int position, const int16_t* spectrum, int intensity, int zeroCrossings);

    // The Fo preset at a position (the test pattern counts from origin).
    int GetPresetFZero(int position, int origin);

    // --- Period marks (period_marks.cpp) ---
    // Replaces the marks by those detected in [first, end) from the frame records' Fo. stop, when
    // given, is asked between the stretches of the detection; when it answers true the detection ends
    // and the marks stay as they were (false is returned).
    bool DetectPeriodMarks(int first, int end, const std::function<bool()>& stop = {});
    // The comb pass over the whole valid sound, then the marks of the whole sound (the arguments
    // are not used); stop as above, also asked between the comb pass's chunks of frames and once
    // that pass is done.
    bool DetectAllPeriodMarks(int first, int end, const std::function<bool()>& stop = {});
    int InsertPeriodMark(int position);
    void DeletePeriodMark(int index);
    // The step from a mark at the position to the next one; also stored in step.
    int FindNextPeriodMark(int position, int& step);
    int GetPeriodFZero(int position, int intensity, int zeroCrossings);
    // Measures the frame and gives method 5's Fo (the Period page's preview).
    int ComputeFoPeriod(int position);

    // --- Peak pickers ---
    void PickFftPeaks(int position);
    void PickLpcPeaks(int position);
    // The all-pole picker with the given settings (the harmonic selection narrows their band).
    void PickLpcPeaksWith(int position, const CFoSettings& settings);
    // Line spectrum of one display column; the display passes hzPerCell = rate / M for the Fourier
    // picker (its peaks carry true frequencies), rate / 512 for the all-pole picker, 20 otherwise.
    void GetHarmonicPeakSpectrum(int position, int16_t* buffer, unsigned length, double hzPerCell);
    int SelectHarmonicPeaks(HARMONIC* entries, unsigned columnCount, unsigned entriesPerColumn,
                            double msPerColumn);
    int GetSpectralValleyDepth(int position);

    // --- Range loops ---
    // Comb-only pass with running smoothing; end in interleaved sample units. The frames are
    // measured in blocks on `threads` threads (0: every thread of the pool) by worker copies of the
    // analysis, the smoothing in order after them: the records are the same for any count.
    // stopRequested, when given, is asked on the calling thread between chunks of records; when it
    // answers true (or its events replaced the records or the analysis) the pass ends there with 0,
    // the records it did not reach left as they were.
    int ComputeFrameFZero(int first, int end, int threads = 0, const std::function<bool()>& stopRequested = {});
    // ComputeFZeroAtPosition with the record at each position, in blocks on `threads` threads (0:
    // every thread of the pool) by worker copies of the analysis; the last position is measured
    // here, so the buffer is left holding the settings and the candidates of the last frame, as
    // the calls in order leave it. The Fo of positions[k] in [k].
    std::vector<int> ComputeFZeroAtPositions(const std::vector<int>& positions, const TRACKINGSELECTION& record,
                                             int threads = 0);
    // The same with a record of its own for each position (records[k] for positions[k]; all 0 when
    // the counts differ). A loop that measures its frames chunk by chunk keeps the worker copies in
    // `workers` from one call to the next (made at the first call, brought up to date with the
    // buffer at the others): making a copy costs far more than bringing it up to date.
    using WorkerSet = std::vector<std::unique_ptr<CAudioBufferFo>>;
    std::vector<int> ComputeFZeroAtPositions(const std::vector<int>& positions,
                                             const std::vector<TRACKINGSELECTION>& records, int threads = 0,
                                             WorkerSet* workers = nullptr);
    // The tracking passes below measure their frames (frame analysis and comb) in blocks on
    // `threads` threads (0: every thread of the pool) by worker copies of the analysis, and track
    // the candidates and store the spectra in order after them: the records, the tracked Fo and
    // the comb outputs left by the last frame are the same for any count.
    // Silent tracking pass.
    int ComputeFZeroRange(FZERORANGE range, int threads = 0);
    // Interactive tracking pass: pumps events, stops on Escape, a stop request
    // (qv::LongOperation::RequestCancel) or g_StopSound. Refused (0) while another long operation
    // runs.
    int ComputeFZeroSelection(FZERORANGE range, int threads = 0);
    static void SetFoPassProgress(IFoPassProgress* sink);

    // --- Smoothing and tracking ---
    int AllocSmoothingBuffers();
    void FreeSmoothingBuffers();
    int PushSmoothingValue(int fo);
    int PushMedianValue(int fo);
    int AllocTrackingBuffers();
    void FreeTrackingBuffers();
    void TrackFoCandidates();
    int GetTrackedFZero();
    int SelectFZeroPath(int step, int count, double frameMs, unsigned minVoicedMs, int* grid, int* out,
                        int reward);
    // Frames between a pushed candidate set and the tracked value that belongs to it.
    int TrackingDelay() const { return m_tracker.Delay(); }

    // --- State ---
    std::vector<TRACKINGSELECTION> m_trackingSelections; // the range list, numbered 1..n
    int m_nTrackingSelections = 0;                       // record counter
    TRACKINGSELECTION m_globalSettings;                  // the whole sound's setting
    TRACKINGSELECTION m_currentSettings;                 // the range being edited
    int m_nGlobalMethod = 0;                             // the Fo page's "Global method" choice
    int m_bBrushMode = 0;                                // 1 while the spectral brush is computed
    // What "Brush" set aside: the method choice and records as they were, the search settings as
    // they were and as the brush's defaults left them (a value the user changed since stays).
    struct BrushLoan {
        int globalMethod = 0;
        int tracking = 0, currentTracking = 0;
        TRACKINGSELECTION global;
        std::vector<int> before, lent;
    };
    std::optional<BrushLoan> m_methodBeforeBrush;
    std::vector<double> m_autoCurve;      // the last autocorrelation curve, value per lag
    std::vector<double> m_cepstrumCurve;  // the last cepstrum, value per quefrency (N/4 values)
    PRAATPITCHTRACK m_presetTrack;        // the track imported for the Fo preset method
    std::vector<FoCheckMark> m_foCheckMarks; // the windows the Fo quality check marked ("FZeroCheck")
    CBrushPeaks m_brush;                                 // the brush's column peak lists
    // Band-pass, pause and screen-segment state; band 0 starts from the profile's edges.
    CSegmentationData m_segmentation =
        CSegmentationData::WithBand(m_profile.BandPassMinFreq, m_profile.BandPassMaxFreq);
    CFoSmoother m_smoother;
    CFoTracker m_tracker;

protected:
    int FormantThreshold() const override { return FormantSeuil; }
    // The working set of a tracking pass; false (and nothing left built) when a part fails.
    bool BuildTrackingWorkingSet();
    void ReleaseTrackingWorkingSet();
    // One tracking step on record i: analyse (unless reusing spectra), comb, track, store.
    void TrackRecord(uint32_t i, bool analyse);
    // The step's end: the comb candidates of record i go to the tracker, and the tracked Fo to the
    // record it belongs to.
    void TrackCombCandidates(uint32_t i);
    // The frames of a tracking pass measured ahead on worker copies, taken in order.
    class TrackingLookahead;
};
