#pragma once
// The Tables page: the layer tables with their list pages. It also owns the segment rules and the
// boundary-mark rebuild, which act on the active document's live layers and the active layer pane,
// and end with the pane's resort (CWaveView::ResortLayers).
#include <array>

#include "app/ui/link_registry.h"
#include "app/ui/links/alignment_sound_link.h"
#include "app/ui/links/layer_dialogs_link.h"
#include "app/ui/links/table_link.h"
#include "app/ui/pane_alignment_layers.h"
#include "app/ui/setup_page.h"
#include "datafiles/alignment_xml.h"
#include "layers/boundary_marks.h"

class CQuavelonDoc;
class CWaveView;
class QCheckBox;
class QIcon;
class QPushButton;
class QTabWidget;
class QTimer;
class QTableWidget;
namespace qv {
class CExcelWorksheet;
}

class CPageTable : public CSetupPage,
                   public ITablePageLink,
                   public ILayerDialogsLink,
                   public IAlignmentSoundLink {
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
    void AddSegmentAtCursor(int layer, int position) override;
    int AddSegmentAtPosition(int layer, int position) override;
    void AddSegmentBetween(int layer, int a, int b) override;
    void CreateSegmentChecked(int layer, int begin, int end) override;
    void AddSegmentToCurrentLayer(const QString& text, const QString& start, const QString& end,
                                  const QString& channel);
    // Moves a segment to the end of another layer's table; the layers are sorted and drawn again and
    // the aligned text is made again from them.
    void MoveSegmentToLayer(int fromLayer, int index, int toLayer) override;
    // Creates or updates a line of a layer list page (columns: number, text, start, end, duration,
    // channel, tag) without touching the layer table: a line that holds [start, end] on the same
    // channel (any channel for "M") takes the new times, channel and tag; otherwise a line is
    // inserted in start order, shortened against its neighbours unless the layer pane allows
    // overlaps. The line feeds of text are removed (in the caller's text too). Returns the line, or -1
    // after a message when the segment, or what is left of it, is 1 ms or shorter.
    int CreateTextSegment(QTableWidget* list, int number, QString& text, const QString& start,
                          const QString& end, const QString& channel, const QString& tag);
    // The same on the list page of layer's display row, and the line's segment then written into
    // the layer's table (a new segment appended, or the segment the line showed given its new times),
    // so that the lists rebuilt from the tables keep it. The caller sorts the layers.
    int CreateTextSegmentOnLayer(int layer, int number, QString& text, const QString& start, const QString& end,
                                 const QString& channel, const QString& tag) override;
    void ShiftLayersAfterBlockEdit(int spanStart, int spanEnd, int mode);
    static void MapTimesAfterBlockEdit(double spanStart, double spanEnd, double* start, double* end,
                                       int mode);
    int GetLayerText(int layer, unsigned minimum);
    void WriteLayersToTextWindow() override;
    // Boundary marks and the DialogLayer table of the layer pane: the segments whose start and end
    // lie within 10 ms of the mark are recorded (m_nNearStartSegment, m_nNearEndSegment), and a
    // dragged mark (its index in the document's marks) carries those boundaries to its position
    // unless that would collapse a segment. No sort follows.
    void MarkBoundaryNear(SEGMENTATION mark) override;
    // The analysis pane on this page (page_table_analysis_pane.cpp): Ctrl places, drags and deletes
    // free marks (through the Align page), the wheel and Tab play between the marks, the selection
    // plays slow.
    bool OnAnalysisCtrlPress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisRightPress(CQuavelonView& view, bool ctrl) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisWheel(CQuavelonView& view, int delta, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool AnalysisPlaysSlow() const override { return true; }
    bool AnalysisKeepsFront() const override { return true; }
    void SnapBoundaryToMarker(int mark) override;
    void RebuildLayerSegmentation(int layer, int redraw) override;

    // The text conversions every shown label goes through.
    static QString RepairImportedText(const QString& text);
    static bool IsIpaVowel(const QString& phone);

    // The switch the rebuild of the boundary marks obeys. It stays on while the analysis pane does
    // not draw the marks, so that the marks are current the moment "Manual" shows them.
    int m_bShowSegmentationMarks = 1;
    // "Manual": the analysis pane draws the boundary marks (its SegmentationMarksShown); the
    // layer-bound marks are rebuilt from DialogLayer and the pane repaints.
    void OnManual(bool on);
    // Segments of the DialogLayer table whose start, respectively end, lies near the last mark
    // tested; -1 none.
    int m_nNearStartSegment = -1;
    int m_nNearEndSegment = -1;

    // Alignment text of the layers (layers/ui/page_table_alignment.cpp). WriteAlignmentXml builds the
    // whole alignment file (bFullFile) or only its body into m_strFileText; ParseAlignmentXml reads
    // m_strFileText into the layer tables and returns the number of layers in use, 0 or -1.
    void WriteAlignmentXml(int bPlainTexts, int bFullFile) override;
    int ParseAlignmentXml(int bSkipText, int bSkipAudio, int bSkipVideo, int bLayersOnly,
                          int bNoTextRegeneration) override;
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
    // Keeps, in place, the annotation segments, text items and highlights of doc (the active document
    // when null) that lie in the save range [m_nSaveRangeStart, m_nSaveRangeEnd], shifted to its start.
    void CropAnnotationsToSelection(CQuavelonDoc* doc = nullptr) override;
    // While set (a file opened by a drag from the File page), the current file names are kept.
    int m_bBatchOpen = 0;
    // The rest of the page's link to other subsystems.
    int BatchOpen() const override { return m_bBatchOpen; }
    void SetBatchOpen(int on) override { m_bBatchOpen = on; }
    uint32_t SaveRangeStart() const override { return m_nSaveRangeStart; }
    uint32_t SaveRangeEnd() const override { return m_nSaveRangeEnd; }
    void SetSaveRange(uint32_t start, uint32_t end) override
    {
        m_nSaveRangeStart = start;
        m_nSaveRangeEnd = end;
    }
    void SetSaveSelection(int on) override { m_bSaveSelection = on; }
    void SetAlignmentPath(const QString& path) override { m_strAlignmentPath = path; }
    QString FileText() const override { return m_strFileText; }
    void SetFileText(const QString& text) override { m_strFileText = text; }
    void SetMediaLoaded(int on) override { m_bMediaLoaded = on; }
    // The pane's layer properties as the alignment file carries them, and back.
    // (app/ui/pane_alignment_layers.h)
    static AlignmentLayers LayersOfPane(const CWaveView* pane) { return AlignmentLayersOfPane(pane); }
    static void ApplyLayersToPane(CWaveView* pane, const AlignmentLayers& layers, int count)
    {
        ApplyAlignmentLayersToPane(pane, layers, count);
    }

    // Alignment files with their companions and the autosave (layers/ui/page_table_alignment_files.cpp).
    // LoadAlignmentFile reads an ".xml" (plain text) or ".alg" (RTF) file, deciphered first into a
    // private temporary copy when the Load/Save page's "Crypted" box is on: 0 deciphering failed, 1
    // nothing read (no such file, another extension), -1 the named sound could not be opened, else
    // the reader's result plus 1. path takes the deciphered copy's name while it is read.
    int LoadAlignmentFile(QString& path, int bTablesOnly, int bNoTextRegeneration) override;
    void OnLoadAlignment() override;
    void LoadAlignmentWithDialog() { OnLoadAlignment(); }
    // Reads an alignment file held as UTF-16LE text (two bytes a character, ending at the first zero
    // character; the form the corpus tools hand over) without its text step: its layers, sound and
    // video. Nothing for an empty path; a file that cannot be read is reported. Returns the reader's
    // result (-1 when the named sound could not be opened), or 0 when nothing was read.
    int LoadAlignmentFromPath(const QString& path);
    // Saves the alignment file P (RTF body for ".alg"), P as ".xml", "alignment.dtd" beside it, the
    // sound as P ".wav" (not in selection mode; an autosave writes it only once) and the text window
    // as P ".rtf". The names come from the save dialog, or, for an armed autosave, from the current
    // file stem S as S_Temp.xml, .wav, .rtf (.avi is only removed). False when a file could not be
    // written (after its message) or nothing was saved.
    bool SaveAlignment();
    void OnSaveAlignment() override;
    void AutoSaveAlignment();
    void OnSaveSelectedAlignment() override;
    // The autosave timer (every m_nAutoSaveInterval ms, started when the Tables or Align page is
    // entered). A tick saves when the AutoSave setting is on, unless a save or load of this page is
    // running (its dialogs included) or a modal window is open.
    void StartAutoSaveTimer() override;
    void OnAutoSaveTimer();
    bool AutoSaveBlocked() const;
    QString m_strLoadedPath;
    QString m_strTempXmlPath, m_strTempRtfPath, m_strTempWavPath, m_strTempAviPath;
    int m_bAutoSaveArmed = 0;
    // The next save keeps an existing sound file (set by the stress-group scan, cleared by each save).
    int m_bKeepSoundFile = 0;
    void SetKeepSoundFile(int on) override { m_bKeepSoundFile = on ? 1 : 0; }
    int KeepSoundFile() const override { return m_bKeepSoundFile; }
    int m_nAutoSaveInterval = 180000;
    int m_nAlignmentBusy = 0;
    QTimer* m_pAutoSaveTimer = nullptr;
    // The page's own autosave timer: it runs only while the Tables page is the shown page (started
    // when the page is entered, stopped when it is left). The Align page's timer above is apart.
    QTimer* m_pPageAutoSaveTimer = nullptr;

private:
    static CQuavelonDoc* Document();
    static CWaveView* Pane();
    static void Resort();

public:
    // The inner sheet: one list page per display row of the layer pane, and the buttons around it
    // (layers/ui/page_table_lists.cpp). The lists are views of the layer tables: every change to
    // the tables ends in RefreshLayerLists, which rebuilds them.
    static CPageTable* Instance();
    static const QString kMsgClearLayer;
    // Inner pages 0..7 are the layer lists of the display rows, then the tabs other subsystems
    // register for this page (app/ui/inner_page_registry.h): the lexicon and query pages.
    enum : int { LIST_PAGES = 8, LEXICON_PAGE = 8, QUERY_PAGE = 9 };
    // The inner page at index (a registered tab from LIST_PAGES on), or null.
    QWidget* InnerPage(int index) const;
    void RefreshLayerLists(CWaveView* pane) override;
    void ResetLayerListPages();
    // Shows list page `page` (a display row), making its layer the one the buttons act on.
    void ShowLayerListPage(int page) override;
    int ActiveInnerPage() const override;
    QTableWidget* LayerList(int page) const;
    // The tab icon of list page `page` (0..7): a small sheet with the page's number.
    static QIcon LayerTabIcon(int page);
    // Selects line `row` of list page `page` and scrolls to it (activate: the page is shown too).
    void SelectLayerListItem(int page, int row, bool activate = true);
    // Line `line` of list page `page` shows the start, end and duration of item (a dragged boundary).
    void ShowLayerListTimes(int page, int line, const TABLEITEM& item);
    // Sorts the lines of a list page by a column (see CompareLayerListCells); the table keeps its
    // order.
    void SortLayerList(int page, int column);
    // A click on a line: the lines are put back in rank order and the line's segment is made
    // current in the layer pane.
    void OnListClicked(int page, int row);
    void OnPreviousSegment();
    void OnNextSegment();
    void OnPlaySelection();
    // Deletes the selected line's segment from the layer that the shown list displays, after
    // filling the undo bank.
    void OnDeleteListSegment();
    void OnClearLayer(bool ctrl);
    void OnCopyLayer();
    void PasteLayer();
    void CopyLayer(int source, int target);
    void CopySilenceSegments(int source, int target) override;
    QPushButton* PasteButton() const { return m_pasteButton; }
    // A right click on a line starts the in-place edit of its text; the edited text becomes the
    // segment's text (an empty one puts the old text back).
    void BeginListTextEdit(int page, int row);
    void EndListTextEdit(int page, int row, const QString& text);

    // Spreadsheet exports (statistics/ui/page_table_workbooks.cpp). ExportLayersToExcel writes the segment
    // list of the shown layers; the Excel button (OnExcelButton) writes the time-aligned sheet of the
    // open document (ExportSpeakersToExcel) or, with "Batch" ticked, one sheet per data file of a
    // folder (ExportFolderToExcel). ExportFileToExcel writes the time-aligned sheet of the shown
    // layers, named after currentFile (the shown sound when empty), and returns its last time row.
    void ExportLayersToExcel() override;
    void OnExcelButton();
    void ExportSpeakersToExcel();
    int ExportFileToExcel(qv::CExcelWorksheet& sheet, const QString& currentFile = QString());
    void ExportFolderToExcel(const QString& path);
    int m_bExcelBatch = 0;
    int m_bFolderBatch = 0;

    int m_nFieldCount = 11;
    int m_bScreenOnly = 0;
    int m_bSilenceOnly = 0;
    int m_bBatchAll = 0;
    int m_bShowAllTables = 0;
    int m_bSavedPlayCursor = 1;
    // "Tables" (m_bShowAllTables) shows, under the list pages, one list of the segments of every
    // layer that holds any, shown in the rows or not, in layer then table order; a click on a line
    // brings its layer into the rows and makes the segment current.
    void SetShowAllTables(bool on);
    QTableWidget* AllTablesList() const { return m_allTables; }
    void OnAllTablesClicked(int line);

protected:
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void FillList(int page, CWaveView* pane);
    void OnInnerPageEntered(int page, bool recordMacro = true);
    QTabWidget* m_sheet = nullptr;
    std::array<QTableWidget*, LIST_PAGES> m_lists{};
    QPushButton* m_pasteButton = nullptr;
    QTableWidget* m_allTables = nullptr;
    // Selects the line of segment `segment` of the layer of list page `page` in the list of all layers.
    void SelectAllTablesLine(int page, int segment);
    QPushButton* m_allTablesButton = nullptr;
    void FillAllTablesList(CWaveView* pane);
    QCheckBox* m_manualBox = nullptr;
    int m_nActiveInnerPage = 0;
    bool m_bFilling = false;
    int m_nEditPage = -1; // the list page whose line text is being edited in place
    QString m_szSavedLabel;

public:
    // What the page offers the layer pane (layers/ui/page_table_layer_pane.cpp).
    bool MediaLoaded() const override { return m_bMediaLoaded != 0; }
    void ShowTablesPage() override;
    void SelectLayerListLine(int row, int segment) override { SelectLayerListItem(row, segment, false); }
    void ClearOtherListSelections(int row) override;
    bool IsVowelPhone(const QString& phone) const override { return IsIpaVowel(phone); }
    CLabelDlg* LabelEditorOf(const CWaveView& pane) const override;
    CTagDialog* TagDialogOf(const CWaveView& pane) const override;
    void OpenLabelEditor(CWaveView& pane, int row, bool startEmpty) override;
    void OpenTagDialog(CWaveView& pane, int layer) override;
    void LabelEditorSelectRow(CWaveView& pane, int row) override;
    void LabelEditorShowSegmentText(CWaveView& pane) override;
    void TagDialogSelectLayer(CWaveView& pane, int layer) override;
    // The layer pane while the page is shown: a press on a row shows its list (or gives its layer to
    // the query page), a right press leaves only the hit line selected, a dragged boundary shows
    // its new times.
    void OnLayerRowPressed(CWaveView& view, int row, int layer) override;
    void OnLayerRowContextPressed(CWaveView& view, int row, int segment) override;
    void OnLayerBoundaryMoved(CWaveView& view, int row, int segment) override;

private:
    CLinkOffer<ITablePageLink> m_tableLinkOffer{this};
    CLinkOffer<ILayerDialogsLink> m_layerDialogsLinkOffer{this};
    CLinkOffer<IAlignmentSoundLink> m_alignmentSoundLinkOffer{this};
};
