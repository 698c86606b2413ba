/*
 * Converts layer times to sample positions and uses them to find the item of one layer that spans
 * an item of another. Both look-ups scan forward from a given index, so callers can pass their
 * last hit to continue from there.
 */
#include "annotation/stress_group_layers.h"

#include <cmath>

#include "app/time_format.h"

uint32_t LayerTimeToSample(const QString& text, uint32_t rate)
{
    const double v = ReadDecimalNumber(text) * double(rate);
    // Written as a negation so that NaN also gives 0.
    if (!(v > 0))
        return 0;
    // Clamped because converting a double beyond the uint32_t range is undefined.
    return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}

int FindCoveringLayerItem(const CLayerTable& layer, int item, const CLayerTable& other, int start, uint32_t rate)
{
    if (item < 0 || item >= layer.GetSize())
        return -1;
    const uint32_t s = LayerTimeToSample(layer[item].start, rate);
    const uint32_t e = LayerTimeToSample(layer[item].end, rate);
    for (int k = std::max(0, start); k < other.GetSize(); ++k)
        if (LayerTimeToSample(other[k].start, rate) <= s && LayerTimeToSample(other[k].end, rate) >= e)
            return k;
    return -1;
}

int FindCoveringItemTolerant(const CLayerTable& layer, int item, const CLayerTable& other, int start, uint32_t rate,
                             QString* error)
{
    if (item < 0 || item >= layer.GetSize())
        return -1;
    // At 16000 Hz this is 160 samples. Signed 64-bit values let `e - tol` go below zero near the
    // start of the sound instead of wrapping.
    const int64_t tol = int64_t(rate) * 10 / 1000;
    const int64_t s = LayerTimeToSample(layer[item].start, rate);
    const int64_t e = LayerTimeToSample(layer[item].end, rate);
    for (int k = std::max(0, start); k < other.GetSize(); ++k) {
        const int64_t os = LayerTimeToSample(other[k].start, rate);
        const int64_t oe = LayerTimeToSample(other[k].end, rate);
        // Relies on `other` being in time order: once an item starts after `e`, no later one can
        // cover it. Running off the end of the list also gives -1 but leaves `error` untouched.
        if (os > e) {
            if (error) {
                const uint64_t ms = rate ? uint64_t(e) * 1000 / rate : 0;
                *error = QString::asprintf("Segmentation error around %u.%03u s!", unsigned(ms / 1000),
                                           unsigned(ms % 1000));
            }
            return -1;
        }
        if (os <= s + tol && oe >= e - tol)
            return k;
    }
    return -1;
}

bool IsStressItem(const QString& text)
{
    return !text.isEmpty() && !text.contains(u'_') &&
           (text.contains(u'1') || text.contains(u'2') || text.contains(u'3'));
}
