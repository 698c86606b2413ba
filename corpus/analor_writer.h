#pragma once
// Analor XML: the layers of a document with an Fo and intensity track sampled every 10 ms, for the
// Analor prosody tool. Texts and names are escaped for XML and every character outside ASCII is written
// as a character reference, so the file is well-formed whatever the labels hold and whichever code page
// the reading program assumes.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "layers/table_item.h"

class CScreenColumns;
class IColumnAnalysis;
struct FramePassRequest;

struct ANALORPOINT {
    uint32_t sample = 0;    // the point's sample
    uint32_t fo = 0;        // Hz, 0 unvoiced
    uint32_t intensity = 0; // dB
};

// The pages of the analysis pane whose columns the points read: the first page the pane shows, [begin,
// end), at `width` columns (its curve width), and the pages after it as the pane shows them when
// scrolled on by the shown span: each first sample is placed as the pane places it (on its sampling
// step, pulled back to end with the sound), so the last page is the pane's own last page.
struct ANALORPAGES {
    uint32_t begin = 0;
    uint32_t end = 0;
    int width = 0;
    uint32_t step = 1; // the pane's sampling step: every first shown sample is a multiple of it
};

class CAnalorWriter {
public:
    // The point samples of a sound: trunc(i x rate / 100) + 2 for i = 1 .. N - 1, N the sound's length
    // in whole 10 ms steps.
    static std::vector<uint32_t> PointSamples(uint64_t frames, uint32_t rate);

    // The Fo and intensity at each point s as the analysis pane computes them for the frame at s + h
    // (h half the analysis frame): with `pane`, by the pane's own pass (its Fo post-processing,
    // comparison methods and intensity source; the range and width are the points'), else by the
    // column pass. cancelled is asked before every point; when it says yes, the points before it are
    // returned. `pass`, when given, computes each page's columns for its request in place of the
    // plain pass by the request's post-processing (the pane's further steps: the spectral brush's
    // peak lists, the voicing check); it returns the columns computed.
    // With `pages` the values are the pane's columns: the pane is paged from the first page on, each
    // page of ANALORPAGES computed as the pane computes its columns (the request's settings and
    // direction, the page's range and width), and the point at s reads column
    // trunc((s + h - page begin) x width / page span) of the page holding s + h (kept within the columns
    // computed; a point whose s + h lies past the sound reads the sound's last sample, one past the
    // pane's last page its last column). The points thus carry the Fo, voicing and intensity drawn there.
    using ColumnPass = std::function<int(const FramePassRequest&, CScreenColumns&)>;
    static std::vector<ANALORPOINT> SamplePoints(IColumnAnalysis& analysis,
                                                 const std::function<bool()>& cancelled = {},
                                                 const FramePassRequest* pane = nullptr,
                                                 const ColumnPass& pass = {},
                                                 const ANALORPAGES* pages = nullptr);
    // The first page the export shows in the pane of `width` columns: from the sound's start, a span of
    // trunc(width x 5 / 1000) seconds kept within 1 to 5 s (about 200 columns a second, finer than the
    // 10 ms points, whatever the zoom the user left the pane at), no longer than the sound, as the pane
    // shows no more than the sound.
    static ANALORPAGES FirstPage(uint64_t frames, uint32_t rate, int width, uint32_t step = 1);

    // The file's text. Layers written: 0 up to, not including, the first layer without segments (all 96
    // when none is empty), each with its segments in table order.
    static QString BuildAnalorText(const CLayerBank& tables,
                                   const std::array<QString, kLayerCount>& shortNames,
                                   const std::vector<ANALORPOINT>& points, uint32_t rate);

    // Text escaped for an XML attribute value: & < > " and characters outside ASCII as references.
    static QString EscapeXml(const QString& text);

    // Writes the text (ASCII after escaping) through a temporary file renamed over path when complete.
    // Empty on success, else the message; nothing is created or changed on failure.
    static QString WriteAnalorFile(const QString& path, const QString& text);

    // The path the export writes for a chosen one: everything from the first full stop of the file name
    // on replaced by ".xml".
    static QString AnalorPathFor(const QString& chosen);
};
