#pragma once
// The text of the program's data file (".qv2"): everything laid over one sound, as tagged blocks
// (header, text items, highlights, contours, synthesis segments, marks, Fo analysis ranges, period
// marks, band-pass segmentation, display, synthesis and annotation settings, layer segments),
// followed by the alignment body of the layers.
//
// Writing: every text value is escaped ("&", "<", ">", the double quote and control characters other
// than tab become references), and a value without a word of its own is written as its number, so
// that every value reads back as written. Reading walks the blocks in the text; every lookup stays
// inside its block and every number is checked before it is used. A block without its closing tag is
// left out and the reading goes on with the next block or the alignment body; a file that ends inside
// a block is cut short and refused. Files of the older forms still read:
// unescaped values, "AudioFileName", the synthesis colours in a "Contour" block, missing elements.
// A file that cannot be read leaves the record it was read into untouched and gives the reason.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "alignment/text_item.h"
#include "analysis/band_pass_segmentation.h"
#include "analysis/tracking_selection.h"
#include "annotation/contour_type_settings.h"
#include "annotation/highlight.h"
#include "annotation/segment_item.h"
#include "display/analysis_pane_settings.h"
#include "layers/boundary_marks.h"
#include "layers/table_item.h"
#include "synthesis/synthesis_segments.h"

// One layer segment of the Segmentation block.
struct DATAFILEUNIT {
    int layer = 0;       // the layer the segment came from (not stored in the file)
    QString layerTitle;  // the layer's title
    QString start;       // the layer table's own time texts
    QString end;
    QString channel;
    QString duration;
    QString tag;
    QString text;
    double startSeconds = 0; // start read as a number: the sort key
    bool operator==(const DATAFILEUNIT& o) const
    {
        return layerTitle == o.layerTitle && start == o.start && end == o.end && channel == o.channel &&
               duration == o.duration && tag == o.tag && text == o.text;
    }
};

// Everything a data file holds.
struct DATAFILECONTENT {
    QString audioFilename; // the sound's file name, beside the data file
    QString videoFilename; // the video whose sound section is the sound, from the data file's folder
    bool hasVideoFilename = false;
    QString date; // the header's date text

    std::vector<TEXTITEM> textItems;
    std::vector<HIGHLIGHT> highlights;
    std::vector<SEGMENTITEM> contours;       // the sound buffer's prosodic contours
    std::vector<SEGMENTITEM> syntheSegments; // the Synthesis page's parameter segments
    int32_t glissandoConstant = 0;
    std::vector<SEGMENTATION> blueMarks;   // free marks of the sound buffer
    std::vector<SEGMENTATION> syntheMarks; // free marks of the Synthesis page
    // The Fo analysis ranges. Written: the whole-sound record first (rank 0, 0 to N), then the ranges.
    std::vector<TRACKINGSELECTION> trackingSelections;
    std::vector<int32_t> pitchMarks; // the PitchMarkerArray items, in file order
    BANDPASSSEGMENTATION bandPass = DefaultBandPassSegmentation();
    int32_t bandFreqMin = 300;
    int32_t bandFreqMax = 8000;
    CAnalysisPaneSettings display;
    COLORREF layerTextColor = 0;
    std::array<COLORREF, kSynthesisSegmentTypes> synthesisColors{};
    CONTOURTYPESETTINGS annotation;
    std::vector<DATAFILEUNIT> units; // the Segmentation block, in start-time order
    QString alignmentBody;           // the layers' alignment body that follows the data text

    // What a read found (a missing block leaves its settings as they were before the read).
    bool hasHeader = false;
    bool hasGlissandoConstant = false;
    bool hasBlueSegmentation = false;
    bool hasSyntheSegmentation = false;
    bool hasPitchMarkerArray = false;
    bool hasBandPass = false;
    bool hasDisplay = false;
    bool hasSynthesisColors = false;
    bool hasAnnotation = false;
    bool hasSegmentation = false;
};

namespace qv::datafile {

// Escaping of text values and its reverse. Decoding turns "&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;" and numeric references ("&#10;", "&#x3b1;") into their characters and leaves every other
// "&" as written, so unescaped text of older files reads unchanged.
QString EscapeText(const QString& text);
QString DecodeText(QStringView text);

// A sample position as seconds with three decimals: milliseconds = position x 1000 / rate (unsigned
// 64-bit product, cut to 32 bits), "%u.%03u". A rate of 0 gives "0.000".
QString FormatSampleSeconds(uint32_t position, uint32_t rate);
// A colour as "RGB(r,g,b)" and back; the reader also takes a plain decimal colour value. A missing or
// malformed component reads as 0; components are cut to 0..255.
QString FormatRgb(COLORREF color);
COLORREF ParseRgbString(QStringView text);

// Words of the enumerations. Values without a word are written as their decimal number, and a
// number is read back wherever a word is expected.
QString TextCurveWord(int32_t type);
QString SegmentTypeWord(int32_t type);
QString WindowWord(int32_t window);
QString AutoTypeWord(int32_t type);
QString PresetWord(int32_t preset);
QString FoMethodWord(int32_t method);

// The layer segments of a bank as Segmentation units: layers 0 to 95 in order, each in table order,
// each with its layer's title (titles[L], or "Layer L+1" when titles is shorter or the title is
// empty). Then sorted by start time; segments that start together keep layer order.
std::vector<DATAFILEUNIT> CollectLayerUnits(const CLayerBank& layers, const std::vector<QString>& titles);
// The inverse as far as the file allows: each distinct title, in order of first appearance, becomes
// a layer from 0 on (at most 96); returns the titles in layer order. Segments of titles past the
// 96th are dropped. Times that are no times of a sound ("-5", "1e300", "nan") are bounded
// (BoundedTimeText).
std::vector<QString> UnitsToLayers(const std::vector<DATAFILEUNIT>& units, CLayerBank& layers);

// The items of PitchMarkerArray: for every record of ranges (the whole-sound record not included)
// whose method is Period, the period marks m with start <= m <= end, in stored order.
std::vector<int32_t> GatherPitchMarks(const std::vector<TRACKINGSELECTION>& ranges,
                                      const std::vector<int32_t>& periodMarks);

// The data text (without the alignment body) of content for a sound of `frames` sample frames at
// `rate`, dated `when`. Items outside the sound are left out (text items outside 0..frames-1 or
// erased, highlights, contours and synthesis segments starting at frames or later, bound marks,
// empty or outside ranges).
QString BuildDataFileText(const DATAFILECONTENT& content, uint32_t frames, uint32_t rate, const QDateTime& when);

// Reads text into out. out should hold the current settings: blocks the file does not hold leave
// them; every list is replaced. On failure returns false, sets error and leaves out untouched.
bool ParseDataFileText(const QString& text, DATAFILECONTENT& out, QString& error);

// The file on disk. Save writes the text as an RTF document through a temporary file that replaces
// path only when complete. Load reads an RTF document, or plain 8-bit text cut at the first zero
// byte (UTF-8 with a byte-order mark, else Windows-1252); false with the reason when the file cannot
// be read, or when it is cut short or changes size while it is read (another program writing it).
bool SaveDataFile(const QString& path, const QString& text, QString& error);
// The same for the data text followed by the alignment body, written without joining them.
bool SaveDataFile(const QString& path, QStringView text, QStringView body, QString& error);
// The data text of content (as BuildDataFileText composes it) followed by body, written as SaveDataFile
// writes it, in pieces: the whole text is never held in memory.
bool WriteDataFile(const QString& path, const DATAFILECONTENT& content, uint32_t frames, uint32_t rate,
                   const QDateTime& when, QStringView body, QString& error);
bool LoadDataFile(const QString& path, QString& text, QString& error);
// For tests: hook is called with the path of a data file being loaded once its size is known and
// before its bytes are read, so that a test can change the file in between. An empty hook removes it.
void SetBeforeReadHookForTest(std::function<void(const QString&)> hook);

// LoadDataFile then ParseDataFileText, with the same result, reading the units of the Segmentation
// block as the file's text is decoded, so that their text is never held whole. NotLoaded: the file
// could not be read (out untouched); NotParsed: ParseDataFileText refused its text.
enum class DataFileRead { Read, NotLoaded, NotParsed };
DataFileRead ReadDataFile(const QString& path, DATAFILECONTENT& out, QString& error);

// The video name a data or alignment file carries, so that the file reopens with its video: the
// media file whose section is the sound, when it holds a video, relative to the folder of the file
// written (its readers put that folder before the name). Empty for a file without video, for a name
// the readers take for a sound file (".wav", ".wma", ".mp3", ".flac", "TempFile."), and for the sound
// file itself.
QString VideoFileNameToWrite(const QString& mediaPath, bool hasVideo, const QString& folder,
                             const QString& soundFileName);

// Largest number of period marks a file may hold.
constexpr int kMaxPitchMarks = 1000000;
// Longest sound or video name a file may give.
constexpr int kMaxMediaName = 1023;

} // namespace qv::datafile
