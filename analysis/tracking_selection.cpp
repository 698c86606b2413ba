/*
 * Expands the item list into a table whose row number is the item index, and answers name, default
 * and bounds queries from it. Bounding a value goes through the bounds query, so both treat a bad
 * index alike. Ranges are sorted separately, by rank.
 */
#include "analysis/tracking_selection.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
struct ItemInfo {
    const char* name;
    int32_t value;
    int32_t lowest;
    int32_t highest;
};

constexpr ItemInfo kItems[] = {
#define QV_ITEM_INFO(name, value, lowest, highest, kind) {#name, value, lowest, highest},
    TRACKINGSELECTION_ITEMS(QV_ITEM_INFO)
#undef QV_ITEM_INFO
};
// An item added to the list without raising the constant stops the build here; the index checks
// below rely on the two being equal.
static_assert(std::size(kItems) == kTrackingSelectionItems);
} // namespace

const char* TrackingSelectionItemName(int index)
{
    if (index < 0 || index >= kTrackingSelectionItems)
        return nullptr;
    return kItems[index].name;
}

int TrackingSelectionItemIndex(const QString& name)
{
    for (int i = 0; i < kTrackingSelectionItems; ++i)
        if (name == QLatin1String(kItems[i].name))
            return i;
    return -1;
}

int32_t TrackingSelectionItemDefault(int index)
{
    if (index < 0 || index >= kTrackingSelectionItems)
        return 0;
    return kItems[index].value;
}

TrackingSelectionBounds TrackingSelectionItemBounds(int index)
{
    // The full range makes the clamp below return the value unchanged for an unknown index.
    if (index < 0 || index >= kTrackingSelectionItems)
        return {INT32_MIN, INT32_MAX};
    return {kItems[index].lowest, kItems[index].highest};
}

int32_t BoundTrackingSelectionItem(int index, int32_t value)
{
    const TrackingSelectionBounds b = TrackingSelectionItemBounds(index);
    // Item 10, LogNbPointProcess, has bounds 2 to 12, so 20 becomes 12.
    return std::clamp(value, b.lowest, b.highest);
}

void SortTrackingSelectionsByRank(std::vector<TRACKINGSELECTION>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const TRACKINGSELECTION& a, const TRACKINGSELECTION& b) {
        return a.TrackingRank < b.TrackingRank;
    });
}
