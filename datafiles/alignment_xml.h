#pragma once
// The alignment text of the layers: the alignment XML file (with the text of its DTD "alignment.dtd"),
// and the alignment body alone, which the data file carries after its tagged text.
//
// Writing: every segment of the 96 layer tables that lies wholly inside the save range becomes one UNIT
// element (layer by layer, each in table order), preceded by one Layer element per layer up to the
// highest layer in use. Values are escaped ("&", "<", ">" and the double quote as XML entities), so a
// label holding "</UNIT>" or a quote reads back as it was. The XML file declares ISO-8859-1 and holds
// only Latin-1 characters: every other character is a numeric reference "&#x...;" of its code point.
// With the "Unicode code" setting the encoded values are written entirely as references. The XML file
// is well-formed XML: tab, line feed and carriage return are written as references, and the characters
// XML cannot carry at all (the other control characters, U+FFFE, U+FFFF) are left out. The body is
// never numerically encoded: it lives inside the data file, which keeps every character.
//
// Reading: the reader reads the start tags' attributes as XML does (a name, '=', a quoted value), so
// that "speaker=" or "ID=" inside a value is part of that value; the units are the elements whose start
// tag has a speaker attribute. It decodes the entities and numeric references (also the UTF-16
// surrogate pairs of older files) and still reads older files whose values were written unescaped. It reads into a copy: a file that is
// broken (a unit without its end, a time that is no time or out of range) gets a message and the
// caller's layers stay as they were. Every value is cut to its limit before it is stored.
#include <array>
#include <cstdint>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "layers/table_item.h"

// One written segment, in writing order (the merged segment list).
struct MERGEITEM {
    int layer = 0;           // layer index 0..95
    QString text;            // segment text without one leading blank
    QString rank;            // 1-based position in the layer table
    QString start;           // start relative to the range start, "%u.%03u s"
    QString end;             // end relative to the range start, "%u.%03u s"
    QString channel;         // copied from the segment
    QString startAsStored;   // the segment's own start text
    QString duration;        // copied from the segment
    QString tag;             // copied from the segment
    double startSeconds = 0; // start relative to the range start
    int value = 0;           // not set by the alignment writer
    int layerTag = 0;        // the layer's Tag flag
    bool operator==(const MERGEITEM&) const = default;
};

// The properties of one layer that the file carries, and the two flags the writer reads.
struct ALIGNMENTLAYER {
    QString title;     // Name (also the speaker of the layer's units)
    QString id;        // ID
    QString shortName; // Short
    QString tagName;   // TagName
    QStringList tagSet;
    uint32_t color = 0xFFFFFF; // 0x00BBGGRR, written "RGB(r,g,b)"
    int rank = 1;              // Rank flag: the layer's texts go into the merged aligned text
    int tag = 0;               // Tag flag, copied into the merged items
    bool operator==(const ALIGNMENTLAYER&) const = default;
};
using AlignmentLayers = std::array<ALIGNMENTLAYER, kLayerCount>;
// The names, keys, short names and tag names a new layer pane gives its layers: what a file is
// written and read with when no window's layers stand behind it.
AlignmentLayers DefaultAlignmentLayers();

struct ALIGNMENTWRITE {
    bool fullFile = true;         // whole XML file and DTD, else the body only
    bool plainTexts = false;      // full file: UNIT texts never numerically encoded
    bool unicodeCodes = true;     // the Align page's "Unicode code" setting
    bool encodeTimeStamp = false; // the Load/Save page's "Unicode" box (time stamp encoded too)
    bool numberSegments = false;  // the text window numbers its segments: "[n] " in the merged text
    uint32_t sampleRate = 22050;
    uint32_t rangeStart = 0; // save range in samples, inclusive
    uint32_t rangeEnd = UINT32_MAX;
    QDateTime now;         // time stamp (local time)
    QDateTime programTime; // last-write time of the program; invalid when unknown
    // Full file: the Trans element's file names.
    QString soundFileName;
    QString textFileName;
    QString videoFileName;
};

struct ALIGNMENTTEXTS {
    QString fileText;   // the XML file text or the body
    QString dtdText;    // full file: the text of "alignment.dtd"
    QString dtdName;    // full file: "alignment.dtd"
    QString mergedText; // body: the merged aligned text
    std::vector<MERGEITEM> merged;
};

struct ALIGNMENTREADOPTIONS {
    int64_t offsetMs = 0;    // added to every time (the concatenation offset)
    bool layersOnly = false; // only the tag sets of the Layer elements are taken, not their names
};

struct ALIGNMENTREAD {
    CLayerBank tables;      // the layer tables read
    AlignmentLayers layers; // in: the layer properties before reading; out: with the Layer elements
    std::array<bool, kLayerCount> rankSet{}; // layers that received a unit
    int layerElements = 0;                   // Layer elements read (numbered 1..n without gaps)
    int layersInUse = 0;                     // highest layer holding a segment + 1 (0 when none)
    int units = 0;                           // segments made
    bool multiLayer = false;                 // segments in more than one layer
    bool hasAudioName = false, hasVideoName = false, hasTextName = false;
    QString audioFileName, videoFileName, textFileName;
};

class CAlignmentXml {
public:
    // Limits of the values read (characters).
    static constexpr int kUnitTextLimit = 63999;
    static constexpr int kTagSetLimit = 1023;
    static constexpr int kColorLimit = 63;
    static constexpr int kShortLimit = 31;
    static constexpr int kValueLimit = 259;
    // Times beyond this many milliseconds (about 49 days) are refused.
    static constexpr int64_t kMaxTimeMs = 4294967295LL;

    static ALIGNMENTTEXTS WriteAlignment(const CLayerBank& tables, const AlignmentLayers& layers,
                                         const ALIGNMENTWRITE& options);
    // The text of "alignment.dtd" for a program time (invalid: no time).
    static QString DtdText(const QDateTime& programTime);
    // The time-stamp form "Monday, March 02, 2026 time 14h 05m 09s".
    static QString FormatTimeStamp(const QDateTime& time);

    // Reads text into result. Returns an empty text on success, else the message; result is then
    // unchanged.
    static QString ReadAlignment(const QString& text, const ALIGNMENTREADOPTIONS& options,
                                 ALIGNMENTREAD& result);

    // The merged aligned text of written items (body mode).
    static QString MergedText(const std::vector<MERGEITEM>& items, const AlignmentLayers& layers,
                              bool numberSegments);

    // Escapes "&", "<", ">" and the double quote.
    static QString EscapeXml(const QString& text);
    // Every character as "&#x...;" of its code point (a surrogate pair gives one reference).
    static QString EncodeUnicodeCodes(const QString& text);
    // Characters above U+00FF as numeric references; the rest as it is.
    static QString EncodeBeyondLatin1(const QString& text);
    // Entities (amp, lt, gt, quot, apos) and numeric references (hexadecimal and decimal; two references
    // of a UTF-16 surrogate pair give their character) decoded once; anything else stays as written.
    static QString DecodeXml(const QString& text);

    // The bytes of an XML file text (every character is Latin-1 after EncodeBeyondLatin1).
    static QByteArray FileBytes(const QString& fileText);
    // The text of an alignment file's bytes: UTF-16 or UTF-8 by byte-order mark or declaration,
    // ISO-8859-1 when declared so, Windows-1252 otherwise (older files).
    static QString DecodeFileBytes(const QByteArray& bytes);

    // Writes the XML file and "alignment.dtd" beside it (each to a temporary file renamed over the
    // target when complete). Returns an empty text on success, else the message.
    static QString SaveAlignmentFile(const QString& path, const ALIGNMENTTEXTS& texts);
    // Reads an alignment file's text; empty message on success.
    static QString LoadAlignmentFileText(const QString& path, QString& text);

    // Time text helpers: the segment-time writer and reader of the layers (layers/segment_time.h):
    // "%u.%03u" of milliseconds (negative ones written as 0), and a time text read as milliseconds;
    // false for a negative or an out-of-range time (the reader's
    // SegmentTimeRead::Negative and TooLate).
    static QString MsText(int64_t ms);
    static bool ParseTimeMs(const QString& text, int64_t& ms);

    static QString NotAlignmentMessage();
};
