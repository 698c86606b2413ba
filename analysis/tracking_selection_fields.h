#pragma once
// The one list of the analysis parameter record's items. Every use of the items is generated from
// it: the fields of TRACKINGSELECTION and their defaults, the data file's item names, the bounds a
// value is brought into when it is applied, the fields of the applied settings (CFoSettings) and the
// copies between the two (CAudioBufferFo::GetAnalysisParams and SetAnalysisParams).
//
// X(name, default, lowest, highest, kind), in record order (item 0 first). kind says how the item
// meets the applied settings:
//   RECORD   carried by the record only (rank, range, band, language-lab items)
//   SETTING  a CFoSettings field, captured and applied
//   FRAME    a frame engine member of the sound buffer (not in CFoSettings), captured and applied
//   CAPTURE  a CFoSettings field, captured but never applied
//   SIZE     a frame size, copied by hand (N = 2^LogNbPointProcess; the short size is captured only)
// lowest and highest bound an applied value; items whose value sizes a buffer or bounds a loop have
// narrow bounds, the others take any int.
#include <climits>

#define TRACKINGSELECTION_ITEMS(X)                                                                       \
    X(TrackingRank, 0, INT_MIN, INT_MAX, RECORD)                                                            \
    X(FZeroTracking, 0, INT_MIN, INT_MAX, SETTING)                                                          \
    X(StartIndex, 0, INT_MIN, INT_MAX, RECORD)                                                              \
    X(TopFrequency, 5000, INT_MIN, INT_MAX, RECORD)                                                         \
    X(EndIndex, 0, INT_MIN, INT_MAX, RECORD)                                                                \
    X(BottomFrequency, 0, INT_MIN, INT_MAX, RECORD)                                                         \
    X(GenMinHarm, 60, INT_MIN, INT_MAX, SETTING)                                                            \
    X(GenMaxHarm, 1000, INT_MIN, INT_MAX, SETTING)                                                          \
    X(NbPointSpectro, 256, 4, 4096, SIZE)                                                                   \
    X(NbPointProcess, 512, 4, 4096, SIZE)                                                                   \
    X(LogNbPointProcess, 9, 2, 12, SIZE)                                                                    \
    X(ProcessWindowType, 2, INT_MIN, INT_MAX, FRAME)                                                        \
    X(ProcessDeltaMax, 40, INT_MIN, INT_MAX, SETTING)                                                       \
    X(ProcessEnhancement, 0, INT_MIN, INT_MAX, SETTING)                                                     \
    X(ProcessMultFactor, 10, INT_MIN, INT_MAX, SETTING)                                                     \
    X(ProcessZeroTreshold, -15, INT_MIN, INT_MAX, SETTING)                                                  \
    X(SNRatio, 12, INT_MIN, INT_MAX, SETTING)                                                               \
    X(VoisSeuil, 100, INT_MIN, INT_MAX, SETTING)                                                            \
    X(IntensSeuil, 18, INT_MIN, INT_MAX, SETTING)                                                           \
    X(TauxHarm, 33, INT_MIN, INT_MAX, SETTING)                                                              \
    X(Interpol, 4, 0, 64, SETTING)                                                                          \
    X(Group, 2, 0, 64, SETTING)                                                                             \
    X(Median, 3, 0, 64, SETTING)                                                                            \
    X(InterpolationRank, 1, INT_MIN, INT_MAX, SETTING)                                                      \
    X(GroupRank, 2, INT_MIN, INT_MAX, SETTING)                                                              \
    X(MedianRank, 3, INT_MIN, INT_MAX, SETTING)                                                             \
    X(DynamicNbItem, 16, 2, 256, SETTING)                                                                   \
    X(DynamicNbValue, 2, 1, 32, SETTING)                                                                    \
    X(Turbulence, 4, 0, INT_MAX, SETTING)                                                                   \
    X(Median2, 3, 0, INT_MAX, SETTING)                                                                      \
    X(FZeroMin, 70, 0, 6000, SETTING)                                                                       \
    X(FZeroMax, 500, 0, 6000, SETTING)                                                                      \
    X(MinHarmon, 50, INT_MIN, INT_MAX, SETTING)                                                             \
    X(MaxHarmon, 1000, INT_MIN, INT_MAX, SETTING)                                                           \
    X(MaxNbDent, 6, INT_MIN, INT_MAX, SETTING)                                                              \
    X(MaxNbPeak, 15, INT_MIN, INT_MAX, SETTING)                                                             \
    X(DiffMinHarmon, 50, INT_MIN, INT_MAX, SETTING)                                                         \
    X(DiffMaxHarmon, 4500, INT_MIN, INT_MAX, SETTING)                                                       \
    X(DiffMaxNbDent, 1, INT_MIN, INT_MAX, SETTING)                                                          \
    X(DiffMaxNbPeak, 25, INT_MIN, INT_MAX, SETTING)                                                         \
    X(Diff2MinHarmon, 1000, INT_MIN, INT_MAX, SETTING)                                                      \
    X(Diff2MaxHarmon, 4500, INT_MIN, INT_MAX, SETTING)                                                      \
    X(Diff2MaxNbDent, 0, INT_MIN, INT_MAX, SETTING)                                                         \
    X(Diff2MaxNbPeak, 25, INT_MIN, INT_MAX, SETTING)                                                        \
    X(AmdfLength, 512, INT_MIN, INT_MAX, SETTING)                                                           \
    X(AmdfClipping, 30, INT_MIN, INT_MAX, SETTING)                                                          \
    X(AutoVoicingTreshold, 40, INT_MIN, INT_MAX, SETTING)                                                   \
    X(AutoSilenceTreshold, 70, INT_MIN, INT_MAX, SETTING)                                                   \
    X(AutoLength, 50, INT_MIN, INT_MAX, SETTING)                                                            \
    X(AutoSpan, 50, INT_MIN, INT_MAX, SETTING)                                                              \
    X(AutoType, 2, INT_MIN, INT_MAX, CAPTURE)                                                               \
    X(AutoWindowType, 0, INT_MIN, INT_MAX, SETTING)                                                         \
    X(FZeroPreset, 3, INT_MIN, INT_MAX, SETTING)                                                            \
    X(RecordIndex, 0, INT_MIN, INT_MAX, RECORD)                                                             \
    X(NbImitation, 0, INT_MIN, INT_MAX, RECORD)                                                             \
    X(ZRKStartSampleIndex, 0, INT_MIN, INT_MAX, RECORD)                                                     \
    X(ZRKEndSampleIndex, 0, INT_MIN, INT_MAX, RECORD)

// Helpers for generating code from the list: QV_ITEM_IF_<kind>(code) keeps code for the kinds that
// a use wants and drops it for the others.
#define QV_KIND_IS_SETTING_SETTING(...) __VA_ARGS__
#define QV_KIND_IS_SETTING_CAPTURE(...) __VA_ARGS__
#define QV_KIND_IS_SETTING_RECORD(...)
#define QV_KIND_IS_SETTING_FRAME(...)
#define QV_KIND_IS_SETTING_SIZE(...)

#define QV_KIND_IS_CAPTURED_SETTING(...) __VA_ARGS__
#define QV_KIND_IS_CAPTURED_CAPTURE(...) __VA_ARGS__
#define QV_KIND_IS_CAPTURED_FRAME(...) __VA_ARGS__
#define QV_KIND_IS_CAPTURED_RECORD(...)
#define QV_KIND_IS_CAPTURED_SIZE(...)

#define QV_KIND_IS_APPLIED_SETTING(...) __VA_ARGS__
#define QV_KIND_IS_APPLIED_FRAME(...) __VA_ARGS__
#define QV_KIND_IS_APPLIED_CAPTURE(...)
#define QV_KIND_IS_APPLIED_RECORD(...)
#define QV_KIND_IS_APPLIED_SIZE(...)
