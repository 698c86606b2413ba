/*
 * Stores and edits the segment records of the layers and converts their text fields. The editing
 * methods test their index or count before they touch the vector and throw through one helper, so
 * a bad argument leaves the table unchanged. Sorting is the one step here that renumbers, so after
 * an insertion or a removal the ranks are stale until the next sort.
 */
#include "layers/table_item.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "app/time_format.h"
#include "layers/segment_time.h"

namespace {
[[noreturn]] void ThrowOutOfRange(const char* what, long long index, long long count)
{
    throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) + " outside a table of " +
                            std::to_string(count));
}
} // namespace

size_t CLayerTable::Checked(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_items.size())
        ThrowOutOfRange("layer table", index, static_cast<long long>(m_items.size()));
    return static_cast<size_t>(index);
}

int CLayerTable::Add(const TABLEITEM& item)
{
    m_items.push_back(item);
    return GetSize() - 1;
}

void CLayerTable::InsertAt(int index, const TABLEITEM& item)
{
    if (index < 0 || static_cast<size_t>(index) > m_items.size())
        ThrowOutOfRange("layer table insert", index, static_cast<long long>(m_items.size()));
    m_items.insert(m_items.begin() + index, item);
}

void CLayerTable::RemoveAt(int index, int count)
{
    // Both numbers are widened before they are added, so index + count cannot overflow int. The
    // sign tests come first because a negative value would convert to a huge size_t.
    if (count < 0 || index < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > m_items.size())
        ThrowOutOfRange("layer table remove", index, static_cast<long long>(m_items.size()));
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}

void CLayerTable::RemoveAll()
{
    // Swapping with an empty temporary gives the capacity back too, which clear() would keep.
    std::vector<TABLEITEM>().swap(m_items);
}

void CLayerTable::SetSize(int count)
{
    if (count < 0)
        ThrowOutOfRange("layer table size", count, static_cast<long long>(m_items.size()));
    m_items.resize(static_cast<size_t>(count));
}

void CLayerTable::Copy(const CLayerTable& source)
{
    if (&source != this)
        m_items = source.m_items;
}

void CLayerTable::SortAndRenumber(int layerIndex)
{
    // Each start text is read once; the order of equal times is kept so that a sort is repeatable.
    std::vector<std::pair<double, size_t>> keys(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        keys[i] = {ReadTimeText(m_items[i].start), i};
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The keys hold positions in m_items, so the records move into a second vector; m_items keeps
    // only moved-from records until it is replaced below.
    std::vector<TABLEITEM> sorted;
    sorted.reserve(m_items.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(m_items[key.second]));
    for (size_t j = 0; j < sorted.size(); ++j) {
        sorted[j].layer = layerIndex;
        sorted[j].rank = static_cast<int32_t>(j + 1);
    }
    m_items = std::move(sorted);
}

size_t CLayerBank::Checked(int layer)
{
    if (layer < 0 || layer >= kLayerCount)
        ThrowOutOfRange("layer bank", layer, kLayerCount);
    return static_cast<size_t>(layer);
}

void CLayerBank::RemoveAll()
{
    for (CLayerTable& table : m_tables)
        table.RemoveAll();
}

double ReadTimeText(const QString& text)
{
    // Seconds with every decimal typed (the too-short rule of a split looks below the millisecond);
    // its whole milliseconds are those of ReadSegmentTime for every time text.
    return ReadDecimalNumber(text);
}

uint32_t TimeToSample(double seconds, uint32_t sampleRate)
{
    const double sample = seconds * sampleRate;
    // Written as a negation so that NaN also ends here; a plain sample <= 0 would let it through
    // to the cast.
    if (!(sample > 0))
        return 0;
    // Casting a double beyond the range of uint32_t is undefined, so later times are held at the
    // largest position.
    if (sample >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(sample);
}

QString FormatSegmentDuration(double startSeconds, double endSeconds)
{
    // From 1.0 to 1.2346 the sum is 0.2351, which gives "0.235".
    return FormatMilliseconds(SecondsToMilliseconds(endSeconds - startSeconds + 0.0005));
}

QString SegmentChannelText(uint32_t channels, uint32_t selectedChannel)
{
    if (channels == 1)
        return QStringLiteral("M");
    if (channels == 2 && selectedChannel == 0)
        return QStringLiteral("1");
    if (channels == 2 && selectedChannel == 1)
        return QStringLiteral("2");
    return QString();
}
