#pragma once
// The Tables page: the layer tables with their list pages. It also owns the segment rules and the
// boundary-mark rebuild, which act on the active document's live layers and the active layer pane,
// and end with the pane's resort (CWaveView::ResortLayers).
#include "app/ui/setup_page.h"
#include "layers/boundary_marks.h"
#include "datafiles/alignment_xml.h"

class CQuavelonDoc;
class CWaveView;

class CPageTable : public CSetupPage {
    Q_OBJECT
public:
    explicit CPageTable(QWidget* parent = nullptr);
    ~CPageTable() override;

    // Empties all 96 live tables and clears the eight layer list pages (which resets the layer
    // pane's names, fonts and row map).
    void ClearAllLayers();
    void ClearLayerList(int index);

    // Segment rules on the active document (see CSegmentRules for each rule).
    int InsertSegmentAtTime(int layer, QString text, const QString& time, const QString& channel);
    void AddSegmentAtCursor(int layer, int position);
    int AddSegmentAtPosition(int layer, int position);
    void AddSegmentBetween(int layer, int a, int b);
    void CreateSegmentChecked(int layer, int begin, int end);
    void AddSegmentToCurrentLayer(const QString& text, const QString& start, const QString& end,
                                  const QString& channel);
    void MoveSegmentToLayer(int fromLayer, int index, int toLayer);
    void ShiftLayersAfterBlockEdit(int spanStart, int spanEnd, int mode);
    static void MapTimesAfterBlockEdit(double spanStart, double spanEnd, double* start, double* end,
                                       int mode);
    int GetLayerText(int layer, unsigned minimum);
    // Boundary marks and the DialogLayer table of the layer pane: the segments whose start and end
    // lie within 10 ms of the mark are recorded (m_nNearStartSegment, m_nNearEndSegment), and a
    // dragged mark (its index in the document's marks) carries those boundaries to its position
    // unless that would collapse a segment. No sort follows.
    void MarkBoundaryNear(SEGMENTATION mark);
    void SnapBoundaryToMarker(int mark);
    void RebuildLayerSegmentation(int layer, int redraw);

    // The text conversions every shown label goes through.
    static QString RepairImportedText(const QString& text);
    static bool IsIpaVowel(const QString& phone);

    // The analysis pane's "marks shown" switch that the rebuild of the boundary marks obeys.
    int m_bShowSegmentationMarks = 1;
    // Segments of the DialogLayer table whose start, respectively end, lies near the last mark
    // tested; -1 none.
    int m_nNearStartSegment = -1;
    int m_nNearEndSegment = -1;

    // Alignment text of the layers (layers/ui/page_table_alignment.cpp). WriteAlignmentXml builds the
    // whole alignment file (bFullFile) or only its body into m_strFileText; ParseAlignmentXml reads
    // m_strFileText into the layer tables and returns the number of layers in use, 0 or -1.
    void WriteAlignmentXml(int bPlainTexts, int bFullFile);
    int ParseAlignmentXml(int bSkipText, int bSkipAudio, int bSkipVideo, int bLayersOnly,
                          int bNoTextRegeneration);
    QString m_strFileText;
    QString m_strAlignmentPath;
    QString m_strMergedText;
    int m_bSaveSelection = 0;
    // The alignment writer's other texts and list, the save range (samples, inclusive; whole
    // sound by default), the media folder of the names a file carries, and the reader's flags.
    QString m_strDtdText;
    QString m_strDtdName;
    std::vector<MERGEITEM> m_arrMergedSegments;
    uint32_t m_nSaveRangeStart = 0;
    uint32_t m_nSaveRangeEnd = UINT32_MAX;
    QString m_strMediaFolder;
    int m_bMediaLoaded = 0;
    int m_bMultiLayerLoaded = 0;
    // The pane's layer properties as the alignment file carries them, and back.
    static AlignmentLayers LayersOfPane(const CWaveView* pane);
    static void ApplyLayersToPane(CWaveView* pane, const AlignmentLayers& layers, int count);

private:
    static CQuavelonDoc* Document();
    static CWaveView* Pane();
    static void Resort();
};
