#pragma once
// The Annotation page: the twelve contour types with their colours and labels, the Create, Edit and
// Delete modes, automatic assignment, the list of the document's contours, the contour labels
// written into a layer, and the editing of the contours over the Fo curve of the analysis pane
// (contour_editing.cpp).
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/contour_classify.h"
#include "annotation/contour_type_settings.h"
#include "annotation/contour_types.h"
#include "annotation/contours.h"
#include "annotation/dependency_rules.h"
#include "annotation/prosodic_structure.h"
#include "app/ui/link_registry.h"
#include "app/ui/links/annotation_link.h"
#include "app/ui/setup_page.h"
#include "display/pane_relays.h"

class CAudioBuffer;
class CQuavelonDoc;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CPageAnnotation : public CSetupPage, public IAnnotationPageLink {
    Q_OBJECT
public:
    // Control ids of the page's dialog.
    enum : int {
        // The analysis pane's contour undo (the Undo entries of its contour menus).
        ID_CONTOUR_UNDO = 3136,
        IDC_CREATE = 2215,
        IDC_EDIT = 2216,
        IDC_DELETE = 2217,
        IDC_DELETE_ALL = 2214,
        IDC_UNDO = 2243,
        IDC_AUTO = 1105,
        IDC_NAME = 2231,
        IDC_LEGEND = 1768,
        IDC_READOUT = 2257,
        IDC_LEVEL = 2259,
        IDC_THICKNESS = 2271,
        IDC_GLISSANDO = 2473,
        IDC_EUH = 2262,
        IDC_SPEC = 2292,
        IDC_TOBI = 2295,
        IDC_LIST = 2227,
        IDC_LAYER = 2252,
        IDC_ANNOTATE = 2253,
        IDC_SYNTHE = 2246,
        IDC_SYNC = 2476,
        IDC_STRUCTURE_OUTSIDE = 2294,
        IDC_STRUCTURE_INSIDE = 2296,
        IDC_STRUCTURE_THICKNESS = 2273,
        IDC_PROSODIC_PANEL = 2610,
        IDC_PROSODIC_TOGGLE = 2609,
        IDC_STRUCTURE_OUTSIDE_COLOR = 2241,
        IDC_STRUCTURE_INSIDE_COLOR = 2264,
        IDC_LANGUAGE = 2254,
        IDC_SHOW_RULES = 2250,
        IDC_RULE_CONTOUR = 2240,
        IDC_RULE_RANK = 2255,
        IDC_RULE_DIRECTION = 2256,
        IDC_RULE_TARGET = 2251,
        IDC_LOAD_RULES = 2260,
        IDC_SAVE_RULES = 2261,
        IDC_CHECK = 2244,
        IDC_VALID = 2245,
        IDC_EXCEL = 2242,
        IDC_BATCH = 2249,
        IDC_BATCH_MODE = 2291,
    };
    // Columns of the contour list.
    enum : int { COLUMN_COUNT = 11 };

    explicit CPageAnnotation(QWidget* parent = nullptr);
    ~CPageAnnotation() override;

    // Colours, widths and current labels of the contour types and of the prosodic structure.
    CONTOURTYPESETTINGS m_contourTypes;
    // The labels by which the classifier recognises each type (copied from the current labels by
    // SetContourLabels).
    ContourRoles m_roles = OwnRoles();
    // The hesitation duration (ms, 200..500) and the syllable spacing limits (ms).
    int m_nEuhDuration = 250;
    int m_nMinSyllableSpacing = 250;
    int m_nMaxSyllableSpacing = 1250;
    // Rows of the per-file sheets of the last folder batch, in sheet order, for their consolidation.
    std::vector<int> m_aSheetRowCounts;

    // Page state.
    int m_nEditMode = 2; // 0 none, 1 create, 2 edit, 3 delete
    int m_nSavedEditMode = 2;
    int m_bAutoAssign = 1;
    int m_bToBI = 0;
    int m_nCurrentType = SEGMENT_CONTOUR0 + CONTOUR_CDEC;
    COLORREF m_crCurrentColor = 0;
    int m_nCurrentWidth = kDefaultContourWidth;
    QString m_strCurrentLabel;
    QString m_strCurrentLegend;
    SEGMENTITEM m_pendingItem;
    uint32_t m_nAnchorSample = 0;
    uint32_t m_nLastMarkSample = 0;
    int m_nContourThickness = 12;
    int m_nStructureWidth = 9;
    int m_nStructureLanguage = 0;
    int m_bShowRules = 0;
    int m_nLayerChoice = 0;
    // "Batch": the user's choice of batch mode for the Excel export, kept while the page lives.
    int m_bBatch = 0;
    int m_nLastListRow = -1;
    // Levels are read from the spectrogram (the "Spec" box).
    int m_bSpectroIntensity = 0;
    // The analysis pane edits contours while this is set: set on entering the page and by its type
    // and mode buttons, cleared on leaving it.
    int m_bContourEditing = 0;
    // The pane's hit while the mouse holds a contour boundary: the item ending there and the item
    // starting there (-1 none).
    int m_nHeld[2] = {-1, -1};
    bool m_bHolding = false;
    // The items under the pointer as it last moved (the Delete key's chain).
    int m_nHit[2] = {-1, -1};
    // Redraw timer of the whole-document reclassification (0: none running).
    int m_nTimerId = 0;

    // --- Types, labels and classification ---
    // The current labels from the own or ToBI set (m_bToBI), shown on the type buttons, copied into
    // the role labels; the Auto box is read again.
    void SetContourLabels() override;
    void SetDefaultContourColors() override;
    SEGMENTITEM ApplyLabelType(const SEGMENTITEM& item) const
    {
        return ::ApplyLabelType(item, m_contourTypes);
    }
    // The classifier with the page's and the document's settings.
    ContourClassifier Classifier(CQuavelonDoc* doc) const;
    SEGMENTITEM ClassifyContour(const SEGMENTITEM& item);
    int ReclassifyAllContours() override;
    void EnableAutoAssignment();
    void OnAuto();
    // Makes a type current; with colourDialog (a Ctrl click on its button) its colour is chosen first.
    void SelectContourType(int type, bool colourDialog = false);
    void OnContourTypeButton(int index, bool ctrl = false);
    // The colour dialog of the type buttons and of PS and BP with Ctrl (no result: cancelled); tests
    // put their own chooser in its place. Returns the chooser it replaces.
    using ColorChooserFn = std::function<std::optional<COLORREF>(COLORREF initial)>;
    static ColorChooserFn SetColorChooser(ColorChooserFn chooser);
    std::optional<COLORREF> ChooseColor(COLORREF initial);
    void OnChangeContourName(const QString& text);

    // --- Modes and buttons ---
    void ResetEditMode();
    void OnCreate();
    void OnEdit();
    // Delete: the contours wholly inside the view selection (all with Shift).
    void OnDeleteOnScreen(bool shift);
    void OnDeleteAll();
    void OnUndo() { UndoContours(); }
    void OnToBI(bool on);
    // Plays the selection resynthesised with the contours as Fo targets. The player gets a copy of
    // the contours retyped as targets: the live contours, the list and the undo copy are never
    // touched, so an edit made while the playback pumps events is kept.
    void OnSynthe();
    // The contour labels written into the layer of the layer box.
    void OnAnnotate();
    // What plays the resynthesis for "Synthe": the document and the Fo targets to play (a retyped
    // copy of its contours); returns the player it replaces.
    using SynthePlayerFn = std::function<void(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets)>;
    static SynthePlayerFn SetSynthePlayer(SynthePlayerFn player);

    // --- The list ---
    void ShowContoursInList();
    // The contours of audio were moved with its samples (a cut, an insertion, their undo): the
    // page's list shows their times again when it lists that sound.
    static void ContoursMovedWithSamples(const CAudioBuffer& audio);
    void SetContourListRow(int row, const SEGMENTITEM& item, bool update, bool highlight);
    void ShowContourRows(int a, int b);
    int FindFirstVisibleContour() const;
    // Empties the document's contours and the list; the undo copy takes them first, so that they
    // can be brought back (an empty array leaves the undo copy as it is).
    void ClearContours(CQuavelonDoc& doc) override;

    // --- Dependency rules, prosodic structure, validation and spacing check
    // (page_annotation_structure.cpp) ---
    DependencyRules m_aRules;
    DependencyRules m_aUserRules;
    QString m_strRuleSetName = QStringLiteral("User");
    int m_nSelectedRuleRow = -1;
    int m_bRuleDirection = 0;
    int m_bCheckShown = 0;
    // The structure is drawn for the contours outside ("PS") and inside ("BP") the block.
    int m_bStructureOutside = 1;
    int m_bStructureInside = 1;
    // The structure's pen colours outside and inside a block (Ctrl with PS or BP chooses them).
    COLORREF m_crStructureOutside = 0xC08000;
    COLORREF m_crStructureInside = 0x40B400;
    // The structure panel unfolded (profile "Annotation"/"All").
    int m_bProsodicPanel = 0;
    void LoadDefaultRules(int set);
    int GetRuleRank(const QString& label) const { return ::GetRuleRank(m_aRules, label); }
    // Shows the first rank warning of the active rules; 1 when consistent, 0 after a warning.
    int CheckRuleRanks();
    void SetupRuleColumns();
    void ShowRulesInList();
    void ShowRuleControls(int show);
    void InsertRuleRow(int row, const DEPENDENCYITEM& rule);
    void RebuildRulesFromList();
    void OnShowRules(bool on);
    void OnSelectRuleLanguage(int index);
    void OnClickRuleRow(int row);
    void OnRuleEditFocus(int id);
    void OnRuleEditChanged(int id, const QString& text);
    void OnRuleDirection(bool checked);
    void OnLoadRules();
    void OnSaveRules();
    // "Valid": labels brought into line, then both records validated (one undo step).
    void OnValid(bool ctrl);
    void ValidateRecord(int record);
    // "Check": the spacing marks shown, or cleared when shown.
    void OnCheck(bool ctrl);
    // The structure's lines for one record as the analysis pane shows the contours now; computed
    // again only when the contours, their places, the rules or the range changed.
    const std::vector<StructureLine>& ProsodicStructureLines(CQuavelonView& view, int record);
    void PaintProsodicStructure(CQuavelonView& view, QPainter& painter) override;

    // --- Editing in the analysis pane (contour_editing.cpp) ---
    int GetIntensityAtSample(CQuavelonView& view, uint32_t p);
    void CreateTypedContour(CQuavelonView& view);
    void AppendContourAtCursor(CQuavelonView& view);
    void TrackPendingContour(CQuavelonView& view);
    void FinishLastContour(CQuavelonView& view);
    void DeleteLastContour(CQuavelonView& view);
    // One contour over the pane's selection; 50 when an end has no usable Fo, 0 when nothing was
    // made for another reason, 1 when an item was made.
    int CreateContour(CQuavelonView& view, bool ctrl);
    void SplitContourAtClick(CQuavelonView& view, int i);
    void SelectClickedContours(CQuavelonView& view, int a, int b);
    void DragContourBoundary(CQuavelonView& view, int a, int b);
    void UpdateContourPair(CQuavelonView& view, int a, int b);
    void MergeContours(CQuavelonView& view, int a, int b);
    void SelectContourChain(CQuavelonView& view, int k);
    // Type `index` (0..11) for the item under the pointer and its chain.
    void AssignContourType(CQuavelonView& view, int a, int b, int index);
    void UndoContours();
    void ChainContourLevels();
    void AddContourItem(uint32_t start, uint32_t end, int startFo, int endFo);
    // A contour of the current type, colour, width and label from start to end (samples, Fo in Hz).
    SEGMENTITEM NewContourItem(uint32_t start, uint32_t end, int startFo, int endFo) const;
    // Where the pane draws each contour now (pixels), for the chains.
    std::vector<ContourScreenPoints> MeasureContours(CQuavelonView& view) const;

    // Pane hooks.
    bool OnAnalysisKey(CQuavelonView& view, int key, Qt::KeyboardModifiers modifiers) override;
    bool OnAnalysisMousePress(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseMove(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool OnAnalysisMouseRelease(CQuavelonView& view, const PaneMouseEvent& event) override;
    void OnAnalysisPointer(CQuavelonView& view, const PaneMouseEvent& event) override;
    bool AnalysisKeepsFront() const override { return true; }
    bool AnalysisEditsContours() const override { return true; }
    bool OnAnalysisRightButtonUp(CQuavelonView& view, bool ctrl) override;
    // The pane's contour menu at a right press on a contour (a and b the items hit): the twelve
    // types for its chain, Delete, Undo and Cancel; and the Undo menu of a Shift right press away
    // from the contours.
    void ShowContourMenu(CQuavelonView& view, const QPoint& globalPos, int a, int b);
    void ShowUndoMenu(CQuavelonView& view, const QPoint& globalPos);
    void AddContourTypeEntries(class QMenu& menu, int a, int b);
    void AddDeleteEntry(class QMenu& menu, CQuavelonView& view, int a, int b);
    void AddUndoEntry(class QMenu& menu, CQuavelonView& view);
    // A new sound in the window in front: a contour open there went with the old sound.
    void OnPaneSoundLoaded() override;
    // Ctrl over the layer pane toggles SyncSegments and the page's "Sync segment" box.
    bool OnLayerKey(CWaveView& view, int key, Qt::KeyboardModifiers modifiers) override;

    // B and N at the cursor, as the pane relays them (CPageAnnotationRelay). N finishes only a
    // contour opened with B in the same pane.
    void OnContourCreation(CreationAction action);
    // The pane in which a contour drawn with B is open (null: none).
    QPointer<CQuavelonView> m_pOpenContourView;
    // The contour open in this pane is closed (Escape, a right click, C, an undo) and the pane's
    // creation flag cleared.
    void CloseOpenContour(CQuavelonView& view);
    // A contour drawn with B on this page is open in the pane (the pane's flag alone may have been
    // set by another page's segment).
    bool ContourOpenIn(const CQuavelonView& view) const;
    // Leaving the page: a contour still open keeps the items drawn so far and is closed.
    void KeepOpenContour();
    // The status bar tells what the next click or key does while a contour is being made.
    void ShowCreationStep(CQuavelonView* view);
    QString m_strCreationStatus; // the hint the status bar shows now, empty when none
    // The right button went up: a held boundary is let go and its two items classified.
    void EndPaneEdit();

    // IAnnotationPageLink.
    // Ctrl Z over the analysis pane: the Undo button's step, while the pane edits contours.
    void UndoPaneContours() override
    {
        if (m_bContourEditing)
            UndoContours();
    }
    void ShowSegmentSync(bool on) override;
    CONTOURTYPESETTINGS& ContourTypes() override { return m_contourTypes; }
    std::vector<int>& SheetRowCounts() override { return m_aSheetRowCounts; }
    int& EuhDuration() override { return m_nEuhDuration; }
    int& MinSyllableSpacing() override { return m_nMinSyllableSpacing; }
    int& MaxSyllableSpacing() override { return m_nMaxSyllableSpacing; }

    QTableWidget* List() const { return m_list; }

    // --- Workbooks (page_annotation_sheets.cpp) ---
    // "Excel": the contour table of the document's contours, in the list's order.
    void ExportContourTable();
    // Ctrl with "Check": the check table. The contours relabelled from their sentences are stored,
    // with the labels before as the undo step, only once the table was written; true then.
    bool ExportCheckTable();
    // The contour measurements of every data file of a chosen folder into one consolidated workbook.
    void TransferFilesToExcel() override;
    // "B": the contour patterns of every data file of a chosen folder, their summary, the three
    // training files and (without the FZero file) the pattern table.
    void GenerateContourTrainingData() override;
    // The status edit (2257) shows text at once.
    void ShowStatus(const QString& text);
    // The list as the exports read it: the rule view keeps the stored order, the contour view sorts.
    void RefreshListForExport();

    // The list sorted by a clicked column (page_annotation_list.cpp), in the contour view only:
    // "Name", "I1" and "I2" by their text, "Start" to "V2" by their number, ascending; the other
    // columns do not sort. The document's contours keep their order; each row keeps the index of
    // its contour, which RowOfContour finds again.
    void SortContourList(int column);
    int RowOfContour(int index) const;
    // "Spectro" (2247): the narrow-band spectrogram under the Fo curve on or off; with Ctrl the
    // Fo scale of the second harmonic. Leaving it restores the pane's spectrogram mode and Fo scale.
    void OnSpectro(bool ctrlHeld);
    void ToggleSpectroDisplay() override { OnSpectro(false); }
    bool NarrowBandSpectroShown() const override { return m_bNarrowBandShown != 0; }
    int m_bNarrowBandShown = 0;
    int m_nSavedSpectroValue = 1; // the pane's automatic Fo scale while the narrow band is shown
    int m_nSavedSpectroMode = 0;  // the pane's spectrogram mode while the narrow band is shown

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildControls();
    void BuildStructureControls(class QBoxLayout* layout);
    void RepaintStructureSwatches();
    // PS (inside 0) or BP (inside 1) clicked: with Ctrl the colour dialog, else the display switch.
    void OnStructureBox(int inside, bool on);
    // Shows the rank warning of the active rules once per rule set, after the current paint.
    void ScheduleRankCheck();
    void RepaintSwatch(int index);
    void ShowReadout(const SEGMENTITEM& item, int level);
    // The document's contours changed: modified flag, list, pane.
    void ContoursChanged(CQuavelonDoc* doc, CQuavelonView* view, bool modified = true);
    void RefreshList() { ShowContoursInList(); }
    int GlissandoConstant() const;
    uint32_t Rate() const;

    std::array<QPushButton*, kContourTypeCount> m_typeButtons{};
    std::array<QLabel*, kContourTypeCount> m_swatches{};
    QPushButton* m_create = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_auto = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_legend = nullptr;
    QLineEdit* m_readout = nullptr;
    QLineEdit* m_level = nullptr;
    QSpinBox* m_thickness = nullptr;
    QSpinBox* m_glissando = nullptr;
    QSpinBox* m_euh = nullptr;
    QSpinBox* m_structureThickness = nullptr;
    QPushButton* m_prosodicToggle = nullptr;
    std::array<QLabel*, 2> m_structureSwatches{}; // outside and inside block colours
    QCheckBox* m_spec = nullptr;
    QCheckBox* m_batchMode = nullptr;
    QCheckBox* m_tobi = nullptr;
    QCheckBox* m_sync = nullptr;
    QComboBox* m_layerBox = nullptr;
    QComboBox* m_language = nullptr;
    QTableWidget* m_list = nullptr;
    QPushButton* m_spectroButton = nullptr;
    bool m_bLoading = false;
    QCheckBox* m_showRules = nullptr;
    QCheckBox* m_structureOutside = nullptr;
    QCheckBox* m_structureInside = nullptr;
    QLineEdit* m_ruleContour = nullptr;
    QLineEdit* m_ruleRank = nullptr;
    QLineEdit* m_ruleTarget = nullptr;
    QPushButton* m_ruleDirection = nullptr;
    QPushButton* m_loadRules = nullptr;
    QPushButton* m_saveRules = nullptr;
    // The structure of the last paint per record, and what it was computed from.
    struct StructureCache {
        size_t key = 0;
        bool valid = false;
        std::vector<StructureLine> lines;
    };
    std::array<StructureCache, 2> m_structureCache;
    QString m_strWarnedRules; // the rule file text of the set whose warning was shown
    bool m_bRankCheckPending = false;

    CLinkOffer<IAnnotationPageLink> m_annotationLinkOffer{this};
};

// Registers the analysis pane's contour-type commands (32932, 32948 to 32958).
void RegisterContourTypeCommands();
// "Synthe"'s player: the analysis pane's selection (or shown range) of the document played through
// the resynthesis service, with the given targets as the parameter segments.
void PlayContoursResynthesized(CQuavelonDoc& doc, const std::vector<SEGMENTITEM>& targets);
