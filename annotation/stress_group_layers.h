#pragma once
// Layer-item look-ups shared by the stress-group scan, the grammar and the report: times of items in
// samples, the item of another layer that covers an item, exactly or within 10 ms.
#include <QString>
#include <cstdint>

#include "layers/table_item.h"

// A layer time text as a sample position: the decimal value times the rate, truncated (0 for
// negative or unreadable times).
uint32_t LayerTimeToSample(const QString& text, uint32_t rate);
// The first item of `other`, from `start` on, whose span covers item `item` of `layer`; -1 when
// none does or the index is not an item.
int FindCoveringLayerItem(const CLayerTable& layer, int item, const CLayerTable& other, int start, uint32_t rate);
// The same with a tolerance of 10 ms at both ends. When an item of `other` starting after the
// item's end is met first, `error` gets "Segmentation error around S.mmm s!" and the result is -1.
int FindCoveringItemTolerant(const CLayerTable& layer, int item, const CLayerTable& other, int start, uint32_t rate,
                             QString* error = nullptr);
// An IPA item that closes a stress group: not empty, no "_", a stress digit "1", "2" or "3".
bool IsStressItem(const QString& text);
