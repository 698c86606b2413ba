#pragma once
// What the Tables page offers other parts of the program: its layer lists, the segment rules it runs
// on the active document, the boundary marks and the alignment files.
#include <QString>
#include <cstdint>

class CQuavelonDoc;
class CWaveView;
struct SEGMENTATION;

class ITablePageLink {
public:
    virtual ~ITablePageLink() = default;
    // Rebuilds the lists of the shown layers from the pane's tables.
    virtual void RefreshLayerLists(CWaveView* pane) = 0;
    // True when the page loaded a media file with the alignment.
    virtual bool MediaLoaded() const = 0;
    // Makes the Tables page the active page of the sheet.
    virtual void ShowTablesPage() = 0;
    // Shows the list page of layer row `row`.
    virtual void ShowLayerListPage(int row) = 0;
    // The inner page shown (a list page's row, or the lexicon or query page).
    virtual int ActiveInnerPage() const = 0;
    // Selects line `segment` (-1: none) of the list of layer row `row`, without activating it.
    virtual void SelectLayerListLine(int row, int segment) = 0;
    // Clears the selection of every list but that of layer row `row`.
    virtual void ClearOtherListSelections(int row) = 0;
    // Rebuilds the layer-bound marks of `layer`; redraw: 1 to redraw the panes after it.
    virtual void RebuildLayerSegmentation(int layer, int redraw) = 0;
    // True when the phone is an IPA vowel (the division of a segment splits at vowels).
    virtual bool IsVowelPhone(const QString& phone) const = 0;
    // Marks the table boundary nearest a segmentation mark that the pointer is over.
    virtual void MarkBoundaryNear(SEGMENTATION mark) = 0;
    // Starts the autosave timer of the alignment.
    virtual void StartAutoSaveTimer() = 0;
    // Carries the boundaries found near mark `mark` to its position.
    virtual void SnapBoundaryToMarker(int mark) = 0;
    // While set (a file opened by a drag from the File page), the current file names are kept.
    virtual int BatchOpen() const = 0;
    // Sets or clears the batch-open flag.
    virtual void SetBatchOpen(int on) = 0;
    // Reads an alignment file: 0 deciphering failed, 1 nothing read, -1 no sound, else the reader's result plus 1.
    virtual int LoadAlignmentFile(QString& path, int bTablesOnly, int bNoTextRegeneration) = 0;
    // Asks for an alignment file and reads it.
    virtual void OnLoadAlignment() = 0;
    // Asks for a name and saves the alignment with its companions.
    virtual void OnSaveAlignment() = 0;
    // Saves the alignment of the save range only.
    virtual void OnSaveSelectedAlignment() = 0;
    // The first sample of the save range.
    virtual uint32_t SaveRangeStart() const = 0;
    // The last sample of the save range.
    virtual uint32_t SaveRangeEnd() const = 0;
    // Sets the save range (samples, inclusive).
    virtual void SetSaveRange(uint32_t start, uint32_t end) = 0;
    // Copies the silence segments of layer source into layer target.
    virtual void CopySilenceSegments(int source, int target) = 0;
    // Keeps the annotations of doc that lie in the save range, shifted to its start.
    virtual void CropAnnotationsToSelection(CQuavelonDoc* doc) = 0;
    // The save writes only the save range.
    virtual void SetSaveSelection(int on) = 0;
    // The path of the alignment file written.
    virtual void SetAlignmentPath(const QString& path) = 0;
    // Builds the alignment file or its body into the file text.
    virtual void WriteAlignmentXml(int bPlainTexts, int bFullFile) = 0;
    // The file text the writer built and the reader reads.
    virtual QString FileText() const = 0;
    // Sets the file text the reader reads.
    virtual void SetFileText(const QString& text) = 0;
    // Reads the file text into the layer tables: the number of layers in use, 0 or -1.
    virtual int ParseAlignmentXml(int bSkipText, int bSkipAudio, int bSkipVideo, int bLayersOnly, int bNoTextRegeneration) = 0;
    // The media of the file read was loaded.
    virtual void SetMediaLoaded(int on) = 0;
    // Writes the segment list of the shown layers to a spreadsheet.
    virtual void ExportLayersToExcel() = 0;
    // The segment rules on the active document (positions in samples of the sound): one segment
    // [begin, end] under the overlap rules, while a selection exists in either pane; the segment of
    // `layer` cut at both snapped positions; at one snapped position; a segment moved to the end of
    // another layer.
    virtual void CreateSegmentChecked(int layer, int begin, int end) = 0;
    virtual void AddSegmentBetween(int layer, int a, int b) = 0;
    virtual void AddSegmentAtCursor(int layer, int position) = 0;
    virtual void MoveSegmentToLayer(int fromLayer, int index, int toLayer) = 0;
    // A boundary at a sample of a layer, without snapping or repaint (the Align page's regular
    // markers): the split's result, -1 when refused.
    virtual int AddSegmentAtPosition(int layer, int position) { return -1; }
    // A segment [start, end] (time texts) of `layer` made from a line of text, under the rules of the
    // layer's list lines: it is shortened against its neighbours unless overlaps are allowed, a
    // segment already holding it takes its times instead, and one of 1 ms or less is refused with a
    // message. The line feeds of text are removed (in the caller's text too). The layer's table is
    // sorted by the caller (CWaveView::ResortLayers). Returns the list line, -1 when refused, and
    // kNoLayerList when the layer has no list page (it is not in the layer pane's rows).
    static constexpr int kNoLayerList = -2;
    virtual int CreateTextSegmentOnLayer(int layer, int number, QString& text, const QString& start,
                                         const QString& end, const QString& channel, const QString& tag)
    {
        return kNoLayerList;
    }
    // The segment numbers "[n] " of the aligned-text window removed, and written again before each
    // aligned segment when the window shows them.
    virtual void WriteLayersToTextWindow() = 0;
};
