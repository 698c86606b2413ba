#pragma once
// The analysis parameter record: every Fo and frame setting of the sound buffer together with the
// Fo method and a sample range, so that a stretch of the sound can carry its own method and
// parameters. The sound buffer keeps a list of them; the data file stores them by item name.
#include <cstdint>
#include <vector>

#include <QString>

// Fo method index, as stored in the records, the settings and the data file.
enum FoMethodIndex : int {
    FOMETHOD_COMB = 0,
    FOMETHOD_AMDF = 1,
    FOMETHOD_HARMONIC_SELECTION = 2,
    FOMETHOD_AUTOCORRELATION = 3,
    FOMETHOD_BRUSH = 4,
    FOMETHOD_PERIOD = 5,
    FOMETHOD_CEPSTRUM = 6,
    FOMETHOD_PRESET = 7,
    FOMETHOD_LPC = 9,
};

// Name shown for a method ("Spectral Comb", ..., "LPC"); "Unknown" for any other index.
QString FoMethodName(int method);
// Data-file token of a method ("Comb", "Amdf", ...); empty for LPC and unknown indices.
QString FoMethodToken(int method);
// Method index of a data-file token, or -1.
int FoMethodFromToken(const QString& token);
// The nine entries of the Fo page's method list, in index order ("LPC" last, at list position 8).
std::vector<QString> FoMethodListNames();

constexpr int kTrackingSelectionItems = 57;

struct TRACKINGSELECTION {
    int32_t TrackingRank = 0;          // 0: number of the record in the range list, 1..n
    int32_t FZeroTracking = 0;         // 1: Fo method index
    int32_t StartIndex = 0;            // 2: first sample of the range
    int32_t TopFrequency = 5000;       // 3: upper frequency of the harmonic selection band, Hz
    int32_t EndIndex = 0;              // 4: end sample of the range
    int32_t BottomFrequency = 0;       // 5: lower frequency of the harmonic selection band, Hz
    int32_t GenMinHarm = 60;           // 6
    int32_t GenMaxHarm = 1000;         // 7
    int32_t NbPointSpectro = 256;      // 8: short frame size M (captured only)
    int32_t NbPointProcess = 512;      // 9: frame size N = 2^LogNbPointProcess (captured only)
    int32_t LogNbPointProcess = 9;     // 10
    int32_t ProcessWindowType = 2;     // 11
    int32_t ProcessDeltaMax = 40;      // 12
    int32_t ProcessEnhancement = 0;    // 13
    int32_t ProcessMultFactor = 10;    // 14
    int32_t ProcessZeroTreshold = -15; // 15
    int32_t SNRatio = 12;              // 16
    int32_t VoisSeuil = 100;           // 17
    int32_t IntensSeuil = 18;          // 18
    int32_t TauxHarm = 33;             // 19
    int32_t Interpol = 4;              // 20
    int32_t Group = 2;                 // 21
    int32_t Median = 3;                // 22
    int32_t InterpolationRank = 1;     // 23
    int32_t GroupRank = 2;             // 24
    int32_t MedianRank = 3;            // 25
    int32_t DynamicNbItem = 16;        // 26
    int32_t DynamicNbValue = 2;        // 27
    int32_t Turbulence = 4;            // 28
    int32_t Median2 = 3;               // 29
    int32_t FZeroMin = 70;             // 30
    int32_t FZeroMax = 500;            // 31
    int32_t MinHarmon = 50;            // 32
    int32_t MaxHarmon = 1000;          // 33
    int32_t MaxNbDent = 6;             // 34
    int32_t MaxNbPeak = 15;            // 35
    int32_t DiffMinHarmon = 50;        // 36
    int32_t DiffMaxHarmon = 4500;      // 37
    int32_t DiffMaxNbDent = 1;         // 38
    int32_t DiffMaxNbPeak = 25;        // 39
    int32_t Diff2MinHarmon = 1000;     // 40
    int32_t Diff2MaxHarmon = 4500;     // 41
    int32_t Diff2MaxNbDent = 0;        // 42
    int32_t Diff2MaxNbPeak = 25;       // 43
    int32_t AmdfLength = 512;          // 44
    int32_t AmdfClipping = 30;         // 45
    int32_t AutoVoicingTreshold = 40;  // 46
    int32_t AutoSilenceTreshold = 70;  // 47
    int32_t AutoLength = 50;           // 48
    int32_t AutoSpan = 50;             // 49
    int32_t AutoType = 2;              // 50 (captured only)
    int32_t AutoWindowType = 0;        // 51
    int32_t FZeroPreset = 3;           // 52
    int32_t RecordIndex = 0;           // 53: carried for the language lab
    int32_t NbImitation = 0;           // 54
    int32_t ZRKStartSampleIndex = 0;   // 55
    int32_t ZRKEndSampleIndex = 0;     // 56

    // The items in record order, for the data file's tagged reading and writing.
    int32_t* Items() { return &TrackingRank; }
    const int32_t* Items() const { return &TrackingRank; }
    int32_t& Item(int index) { return Items()[index]; }
    int32_t Item(int index) const { return Items()[index]; }
};
static_assert(sizeof(TRACKINGSELECTION) == kTrackingSelectionItems * 4);

// Tag of item i (0..56) as the data file writes it ("TrackingRank", ..., "ZRKEndSampleIndex");
// null outside the range.
const char* TrackingSelectionItemName(int index);
// Item index of a tag, or -1.
int TrackingSelectionItemIndex(const QString& name);

// Sort orders shared by the analysis code (all stable, so equal keys keep their order).
void SortTrackingSelectionsByRank(std::vector<TRACKINGSELECTION>& list);
