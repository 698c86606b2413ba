#pragma once
// The Highlight page: names highlight categories and gives each its look (the definition table),
// lists the document's highlights, steps through them or through the sections between "LIMIT"
// highlights, creates, re-times, restyles, deletes and exports them, and shows the glissando and
// selection measures of the analysis pane's selection.
//
// The list is the editing form of the document's highlights: entering the page fills it from the
// document, and every change (and leaving the page) stores it back, sorted by start. Each row also
// carries the fields the list does not show (take index, imitation count, glissando values, link and
// text), so that storing keeps them.
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/highlight.h"
#include "annotation/highlight_list.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/marker_link.h"
#include "app/ui/setup_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class CHighlightTable;
class CQuavelonDoc;

class CPageMarker : public CSetupPage, public IMarkerPageLink {
    Q_OBJECT
public:
    enum : int {
        IDC_CREATE = 1237,
        IDC_EDIT = 1241,
        IDC_DELETE = 1242,
        IDC_LIST = 1250,
        IDC_PREVIOUS = 1311,
        IDC_STOP = 1312,
        IDC_PLAY = 1313,
        IDC_NEXT = 1314,
        IDC_SAVE_SOUNDS = 1315,
        IDC_ALL = 1425,
        IDC_FZERO = 1105,
        IDC_INTENSITY = 1106,
        IDC_WAVE = 1107,
        IDC_SPECTRO = 1108,
        IDC_BACKGROUND = 1109,
        IDC_SWATCH_FZERO = 1322,
        IDC_SWATCH_INTENSITY = 1321,
        IDC_SWATCH_WAVE = 1320,
        IDC_SWATCH_SPECTRO = 1262,
        IDC_SWATCH_BACKGROUND = 1319,
        IDC_WIDTH = 1422,
        IDC_WIDTH_SPIN = 1423,
        IDC_DOTTED = 1964,
        IDC_NAMES = 1620,
        IDC_ADD_NAME = 1238,
        IDC_DELETE_NAME = 1239,
        IDC_ADD_DEFINITION = 1316,
        IDC_DELETE_DEFINITION = 1317,
        IDC_FILTER = 1240,
        IDC_TRANSFER = 1424,
        IDC_UPDATE = 1961,
        IDC_LIMIT = 1962,
        IDC_UNUSED_BOX = 1963,
        IDC_SECTION_SLIDER = 2029,
        IDC_SECTION_TEXT = 2028,
        IDC_ADJUST_SLIDER = 1601,
        IDC_ADJUST_TEXT = 1602,
        IDC_DELTA_TIME = 1976,
        IDC_DELTA_FZERO = 1977,
        IDC_GLISSANDO = 1978,
        IDC_THRESHOLD = 1979,
        IDC_DELTA_INTENSITY = 1980,
        IDC_K = 1981,
        IDC_K_SPIN = 1982,
        IDC_COEFFICIENT = 1983,
        IDC_COEFFICIENT_SPIN = 1984,
        IDC_SAVE_TABLE = 1243,
        IDC_LOAD_TABLE = 1244,
        IDC_PRINT_TOGGLE = 2619,
        IDC_PRINT_FRAME = 1091,
    };
    // The blank name, first entry of the name combo.
    static const QString kBlankName;

    explicit CPageMarker(QWidget* parent = nullptr);
    ~CPageMarker() override;

    // --- Highlights and the list (the document side) ---
    void FillHighlightList();
    void StoreHighlightList();
    void UpdateDefinitionTable();
    void FillSectionCombo();

    // --- Names and definitions ---
    void SelectHighlightName();
    void ShowDefinition(int i);
    void AddDefinition();
    void DeleteDefinition();
    void EnsureLimitDefinition();
    void AddName();
    void DeleteName();

    // --- Sections and stepping ---
    void ApplySectionMode();
    void OnSectionSliderReleased(int position);
    void OnPrevious();
    void OnNext();
    void PlaySelectedHighlight();
    void SortHighlightList(int column);

    // --- Creating, marking, editing, deleting, exporting ---
    void CreateHighlightFromSelection();
    void MarkHighlightDuringPlayback(int position) override;
    void EndHighlightMark() override;
    void EditSelectedHighlight();
    void DeleteHighlightsInSelection();
    void SaveHighlightSounds();

    // --- The table file ---
    void SaveHighlightFile();
    void LoadHighlightFile();

    // --- Measures ---
    void ShowSelectionDeltas();
    void SelectHighlightAtMouse(int position, bool ctrl);
    int ComputeGlissando(int posA, int posB, int& glissando, int& threshold) override;

    // --- The label list window ---
    void ShowLabelList();
    void SaveLabelListPosition();
    void MoveLabelListWithFrame(bool ctrlHeld);
    CHighlightTable* LabelList() const { return m_pLabelList; }

    // IMarkerPageLink
    int& GlissandoConstant() override { return m_nGlissandoConstant; }
    int& SemitoneThreshold() override { return m_nSemitoneThreshold; }
    int& IntensityCoefficient() override { return m_nIntensityCoefficient; }
    void HighlightsLoaded() override;
    int RebuildSections() override;
    int CurrentSection() const override { return m_nCurrentSection; }
    void GoToSection(int section) override;
    void StepSection(int delta) override;
    void PlayCurrentSection() override { PlaySelectedHighlight(); }

    // Pane hooks: on the analysis pane a selection plays at the slow speed, the page stays in front
    // after a drag begun on another page, and the pointer drives the measures.
    bool AnalysisPlaysSlow() const override { return true; }
    bool AnalysisKeepsFront() const override { return true; }
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    void OnFrameMoved(bool ctrlHeld) override;
    void OnFrameResized(int height) override;

    // For tests and the running program: the colour chooser (null result: cancelled) and the state
    // of the marking keys (Ctrl and Space both down).
    using ColorChooser = std::function<std::optional<COLORREF>(COLORREF initial)>;
    static void SetColorChooser(ColorChooser chooser);
    static void SetMarkKeysProbe(std::function<bool()> probe);
    // Ctrl and Space are both down (through the probe when one is set).
    static bool MarkKeysDown();

    // The list rows as the document would store them (for tests and the data file).
    int RowCount() const;
    HighlightColumns RowColumns(int row) const;
    QTreeWidget* List() const { return m_list; }
    QComboBox* Names() const { return m_cbNames; }

    // State (names as the rest of the program knows them).
    QString m_strLabelBeforeEdit;
    int m_nNameIndex = 0;
    QString m_strName;
    int m_nMarkStart = -1;
    int m_nMarkEnd = -1;
    int m_nCurrentSection = 0;
    int m_nSectionStart = 0;
    int m_nSectionEnd = 0;
    HIGHLIGHT m_WorkingDefinition;
    HIGHLIGHT m_ShownDefinition;
    int m_nEditItem = -1;
    int m_bSectionMode = 0;
    int m_bOneSoundFile = 0;
    int m_nGlissandoConstant = 16;
    int m_nSemitoneThreshold = 16;
    int m_nIntensityCoefficient = 1;
    int m_bPrintFolded = 0;
    int m_bUnusedBox = 0;
    std::vector<HIGHLIGHT> m_Definitions;
    int m_bUpdateDefinitions = 1;
    QRect m_rcMainWindow, m_rcLabelList;
    // The sections between limit highlights of the list last built, and the document's current
    // section index as the page last stored it.
    std::vector<LIMITSEGMENT> m_Sections;
    int m_nHighlightSection = 0;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Rows: the columns and the extra fields each row carries.
    QTreeWidgetItem* NewRow(const HighlightColumns& columns, const HIGHLIGHTEXTRA& extra);
    HIGHLIGHTEXTRA RowExtra(int row) const;
    int SelectedRow() const;
    void SelectRow(int row);
    // Re-times the row around [s, e] or adds a row at the top named after the combo; the row, and
    // whether it is new (-1 when the list refused it).
    int FindOrAddRow(const QString& start, const QString& end, const QString& channel, bool& added);
    QString ChannelText(CQuavelonDoc& doc);
    void WriteLookColumns(int row, bool withStyle);
    void ShowSection(int section);
    void PrepareSectionsFromOutside();
    void SetSectionText(int section);
    void OnFeatureClicked(int id);
    void PaintSwatches();
    // Swatch `id` shows `colour` (its style sheet is set only when the colour changes).
    void ShowSwatchColor(int id, COLORREF colour);
    void RefreshLabelListIfShown();
    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;

    QTreeWidget* m_list = nullptr;
    QComboBox* m_cbNames = nullptr;
    QSlider* m_sectionSlider = nullptr;
    QSlider* m_adjustSlider = nullptr;
    CHighlightTable* m_pLabelList = nullptr;
    int m_nLastMarkPosition = -1;
    bool m_bFilling = false;
    CLinkOffer<IMarkerPageLink> m_markerLinkOffer{this};
};
