#pragma once
// The analysis parameter record: every Fo and frame setting of the sound buffer together with the
// Fo method and a sample range, so that a stretch of the sound can carry its own method and
// parameters. The sound buffer keeps a list of them; the data file stores them by item name.
#include <cstdint>
#include <vector>

#include <QString>

#include "analysis/tracking_selection_fields.h"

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
#define QV_RECORD_FIELD(name, value, lowest, highest, kind) int32_t name = value;
    TRACKINGSELECTION_ITEMS(QV_RECORD_FIELD)
#undef QV_RECORD_FIELD

    // The items in record order, for the data file's tagged reading and writing.
    int32_t* Items()
    {
        return &TrackingRank;
    }
    const int32_t* Items() const
    {
        return &TrackingRank;
    }
    int32_t& Item(int index)
    {
        return Items()[index];
    }
    int32_t Item(int index) const
    {
        return Items()[index];
    }
};
static_assert(sizeof(TRACKINGSELECTION) == kTrackingSelectionItems * 4);

// Tag of item i (0..56) as the data file writes it ("TrackingRank", ..., "ZRKEndSampleIndex");
// null outside the range.
const char* TrackingSelectionItemName(int index);
// Item index of a tag, or -1.
int TrackingSelectionItemIndex(const QString& name);
// Default of item i (that of a newly created sound buffer), 0 outside the range.
int32_t TrackingSelectionItemDefault(int index);
// Bounds an applied value of item i is brought into; the whole int range outside the list.
struct TrackingSelectionBounds {
    int32_t lowest;
    int32_t highest;
};
TrackingSelectionBounds TrackingSelectionItemBounds(int index);
// The value brought into the bounds of item i.
int32_t BoundTrackingSelectionItem(int index, int32_t value);

// Sort orders shared by the analysis code (all stable, so equal keys keep their order).
void SortTrackingSelectionsByRank(std::vector<TRACKINGSELECTION>& list);
