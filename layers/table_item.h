#pragma once
// Layer tables: one table of TABLEITEM records (labelled time spans, the segments) per layer, and a
// bank of the 96 tables of a document. Indexed access is checked: an index outside a table or a bank
// throws std::out_of_range (the operation stops there; callers that can meet a bad index catch it).
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

// Number of layers of a document, and of tables in a bank.
constexpr int kLayerCount = 96;

// One segment. Times are texts of seconds with three decimals ("12.340"), written by SegmentTimeText
// and read by ReadSegmentTime (layers/segment_time.h).
struct TABLEITEM {
    int32_t rank = 0;      // 1-based position in start-time order, rewritten by every sort
    int32_t layer = 0;     // index of the layer whose table holds the record, rewritten by every sort
    int32_t creation = 0;  // number given when the record was made; never renumbered
    int32_t reserved1 = 0; // copied with the record, otherwise unused
    int32_t reserved2 = 0;
    QString text;     // the label
    QString start;    // start time in seconds
    QString end;      // end time in seconds
    QString channel;  // "M" mono, "1" or "2" for a channel of a stereo sound, or empty
    QString duration; // end - start in seconds
    QString tag;      // the segment's tag value

    bool operator==(const TABLEITEM&) const = default;
};

// A growing table of segments with the primitives every editor of the layers uses.
class CLayerTable {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }

    // Checked access; throws std::out_of_range outside 0..GetSize()-1.
    TABLEITEM& operator[](int index) { return m_items[Checked(index)]; }
    const TABLEITEM& operator[](int index) const { return m_items[Checked(index)]; }
    TABLEITEM& ElementAt(int index) { return m_items[Checked(index)]; }
    const TABLEITEM& GetAt(int index) const { return m_items[Checked(index)]; }
    void SetAt(int index, const TABLEITEM& item) { m_items[Checked(index)] = item; }

    // Appends a record; returns its index.
    int Add(const TABLEITEM& item);
    // Inserts a record before index (GetSize() appends); throws std::out_of_range outside 0..GetSize().
    void InsertAt(int index, const TABLEITEM& item);
    // Removes count records from index; throws std::out_of_range unless all of them exist.
    void RemoveAt(int index, int count = 1);
    // Removes every record and releases the table's storage.
    void RemoveAll();
    // Sets the record count: new records are empty, surplus records are destroyed. Throws
    // std::out_of_range for a negative count.
    void SetSize(int count);
    // Makes this table a record-by-record copy of source.
    void Copy(const CLayerTable& source);

    // Sorts the records by start time (texts read as numbers; non-numbers count as 0, equal times keep
    // their order) and renumbers them: layer = layerIndex, rank = 1, 2, 3, ...
    void SortAndRenumber(int layerIndex);

    // The records, for reading with standard algorithms and range-for.
    const std::vector<TABLEITEM>& Items() const { return m_items; }
    std::vector<TABLEITEM>::iterator begin() { return m_items.begin(); }
    std::vector<TABLEITEM>::iterator end() { return m_items.end(); }
    std::vector<TABLEITEM>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TABLEITEM>::const_iterator end() const { return m_items.end(); }

    bool operator==(const CLayerTable&) const = default;

private:
    size_t Checked(int index) const;
    std::vector<TABLEITEM> m_items;
};

// The 96 tables of one bank; table L belongs to layer L. Checked access like CLayerTable.
class CLayerBank {
public:
    CLayerTable& operator[](int layer) { return m_tables[Checked(layer)]; }
    const CLayerTable& operator[](int layer) const { return m_tables[Checked(layer)]; }
    static constexpr int size() { return kLayerCount; }
    // Empties every table and releases its storage.
    void RemoveAll();

    auto begin() { return m_tables.begin(); }
    auto end() { return m_tables.end(); }
    auto begin() const { return m_tables.begin(); }
    auto end() const { return m_tables.end(); }

    bool operator==(const CLayerBank&) const = default;

private:
    static size_t Checked(int layer);
    std::array<CLayerTable, kLayerCount> m_tables;
};

// Text conventions of the segment fields.

// A time text read as seconds, every decimal kept; its whole milliseconds are those ReadSegmentTime
// (layers/segment_time.h) reads: the number ends at the first character not its own, none reads as 0.
double ReadTimeText(const QString& text);
// Sample position of a time: seconds x rate, truncated toward zero (0 for negative times).
uint32_t TimeToSample(double seconds, uint32_t sampleRate);
// Duration text of a segment: (end - start + 0.0005) x 1000 truncated, that is the difference rounded to
// the nearest millisecond, formatted like every segment time; a segment ending before it starts gets
// "0.000".
QString FormatSegmentDuration(double startSeconds, double endSeconds);
// Channel text of a new segment: "M" for a mono sound, "1" or "2" by the selected channel (0 or 1) of a
// stereo sound, otherwise empty.
QString SegmentChannelText(uint32_t channels, uint32_t selectedChannel);
