#pragma once
// The two search pages of the Tables page's inner sheet, after its eight layer lists: "Lex", the
// lexicon page, which lists the words of the ranked layers with the fields of a text lexicon and holds
// the lexicon workbook whose rows give the categories and fields of a word, and "Query", the query
// page, which selects segments by layer, text, duration and logical label. The layer pane reads the
// lexicon page's categories for its Annotate menu and gives the query page the layer clicked while the
// page is shown.
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/table_query_link.h"
#include "search/lexicon_list.h"
#include "search/table_query.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class CLexiconDialog;

class CPageTableDico : public QWidget, public ILexiconLink {
    Q_OBJECT
public:
    explicit CPageTableDico(QWidget* parent = nullptr);
    ~CPageTableDico() override;

    // The headword and its eight fields (columns 1 to 9 of the lexicon workbook).
    static constexpr int FIELD_COUNT = 9;
    static const QString kFilter;
    enum : int { IDC_LEXICON_LIST = 1879 };

    // Opens the lexicon workbook: the rows held stay (the default workbook is read once); without
    // rows the workbook read last is read again, or a file dialog asks for one; forceDialog (Ctrl)
    // always asks. A dialog cancelled while no rows are held asks again only with Ctrl. A workbook
    // that cannot be read is reported and leaves the rows as they were. True when rows are held.
    bool LoadLexiconWorkbook(bool forceDialog) override;
    // Reads the workbook at path (no dialog): the block of its first sheet from A1, as wide as row 1's
    // leading filled cells and as long as column A's; false, after a message, when it cannot be read.
    bool ReadLexiconWorkbook(const QString& path);
    // Rows of cells as a workbook holds them (column 1 the headword, column 3 the category, columns
    // 2..9 the fields shown for a word), in the order given.
    void SetLexiconRows(std::vector<QStringList> rows);
    int RowCount() const { return m_cells.RowCount(); }

    // The categories of a word: the first three characters of column 3 of each of its rows, in row
    // order; "NOM" for a word the lexicon lacks; "_" for the pause label. False, with no category,
    // when no lexicon with a third column is held.
    bool LookupWordCategories(const QString& word) override;
    QStringList Categories() const override { return m_categories; }
    // The fields take "?", then the cells of the word's first row (field 0 the headword, field k
    // column k + 1); non-zero when found.
    int ReadLexiconFields(const QString& word) override;
    QString Field(int index) const override;

    // The workbook's cells as the lexicon page keeps them; both look-ups answer from them.
    const CLexiconCells& Cells() const { return m_cells; }

    // The text lexicon (tab-separated lines) joined to the list at its next build.
    void SetLexiconText(const QString& text);
    bool LoadLexiconTextFile(const QString& path);
    // Builds the list of the words of the ranked layers (once, until forced or a text lexicon is set).
    void FillLexiconList(bool force = false);
    const std::vector<LEXITEM>& LexItems() const { return m_arrLexItems; }
    QTableWidget* List() const { return m_listLexicon; }
    // A click on a row: the entry popup for its word, its segment selected in the layer pane.
    void OnClickList(int row);
    // The lexicon-list workbook, shown to the user (path given: saved there instead). False when
    // nothing was written.
    void ExportLexiconListToExcel() override { WriteLexiconListWorkbook(QString()); }
    bool WriteLexiconListWorkbook(const QString& path);
    // The entry popup follows the analysis pane when the main frame moves (Ctrl: it stays, and the
    // places are recorded again).
    void FollowFrameMove(bool ctrlHeld);
    void OnMove();

    // Adds the workbook's fields of every word of a layer's segments after the word, keeping the
    // text's delimiters; nothing without a lexicon or for a layer outside 0..95. The segments
    // changed, or -1 when nothing could be done.
    int AddLexiconFieldsToSegments(int layer) override;

    // The lexicon entry popup of a word: the workbook's eight fields. Always returns an empty text.
    QString ShowLexiconEntry(const QString& word);
    CLexiconDialog* EntryDialog() const { return m_pLexiconDialog; }
    int m_nEntryFontHeight = 220; // twips
    void OnEntryDialogClosed() { m_pLexiconDialog = nullptr; }

    // The grammar (".gra"), the one the stress-group scan and the category matching use: read once
    // from its file (the profile's, or chosen with Ctrl), saved through a dialog; an empty grammar
    // is never written.
    bool LoadGrammarFile(bool forceDialog) override;
    bool SaveGrammarFile() override;
    QString GrammarText() const override { return m_strGrammar; }
    void SetGrammarText(const QString& grammar) override;
    QString LexiconWorkbookPath() const override { return m_strLexiconPath; }
    QString GrammarFilePath() const override { return m_strGrammarPath; }
    QString m_strGrammar;
    bool m_bGrammarLoaded = false;
    bool m_bGrammarDialogCancelled = false; // a cancelled dialog is not shown again until Ctrl
    QString m_strGrammarPath;

    void ResizeList(int) {}
    QString m_strLexiconPath;

    // The accent-phrase workbook (column A of its first sheet), read into a store of its own: the
    // lexicon look-ups keep answering from the lexicon. forceDialog (Ctrl) always asks for the file;
    // a missing file is reported. True when the phrases are held.
    bool LoadAccentPhraseWorkbook(bool forceDialog) override;
    const CLexiconCells& AccentPhrases() const { return m_accentPhrases; }
    QString m_strAccentPhrasePath;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCellSource();
    CLexiconCells m_cells;
    CLexiconCells m_accentPhrases;
    bool m_bAccentPhraseMissing = false;
    bool m_bDialogCancelled = false;
    bool m_bLexiconMissing = false;
    QStringList m_categories;
    std::array<QString, FIELD_COUNT> m_fields;
    QLabel* m_source = nullptr;
    QTableWidget* m_listLexicon = nullptr;
    std::vector<LEXITEM> m_arrLexItems;
    QString m_strLexiconText;
    bool m_bListBuilt = false;
    int m_nSelectedRow = -1;
    int m_nFirstVisibleRow = 0; // the top row when a row was last clicked
    CLexiconDialog* m_pLexiconDialog = nullptr;
    CLinkOffer<ILexiconLink> m_lexiconLinkOffer{this};
};

class CPageTableQuery : public QWidget, public ITableQueryLink {
    Q_OBJECT
public:
    explicit CPageTableQuery(QWidget* parent = nullptr);

    enum : int {
        IDC_CRITERIA = 1908,
        IDC_RESULTS = 1909,
        IDC_ENTRY = 1912,
        IDC_LOGICAL = 1913,
        IDC_RESULT = 1914,
        IDC_CLEAR = 1915,
        IDC_RESET = 1916,
        IDC_MIN_SLIDER = 1917,
        IDC_ADD = 1919,
        IDC_LAYER_EDIT = 1920,
        IDC_LAYER_SPIN = 1921,
        IDC_DELETE = 1922,
        IDC_EDIT = 1924,
        IDC_USE_LAYER = 1925,
        IDC_EXACT = 1926,
        IDC_USE_MIN = 1911,
        IDC_USE_MAX = 1923,
        IDC_MAX_SLIDER = 150,
    };

    // The layer the next criterion names, with its title for the layer box.
    void SetLayer(int layer, const QString& title) override;
    int Layer() const { return m_nLayer; }
    QString LayerCaption() const;
    QTableWidget* ResultList() const { return m_listResults; }
    QTableWidget* CriteriaList() const { return m_listCriteria; }
    void ResizeList(int) {}

    // The buttons.
    void OnAdd();
    void OnDelete();
    void OnEdit();
    void OnClear();
    void RunQuery();
    // A click on a criteria row toggles its mark; on a result row selects its segment.
    void OnClickCriteria(int row);
    void OnClickResult(int row);
    const std::vector<QUERYENTRY>& Results() const { return m_arrResults; }
    bool IsMarked(int row) const;

    QCheckBox* m_checkLayer = nullptr;
    QCheckBox* m_checkExact = nullptr;
    QCheckBox* m_checkMin = nullptr;
    QCheckBox* m_checkMax = nullptr;
    QLineEdit* m_richEntry = nullptr;
    QComboBox* m_comboLogical = nullptr;
    QSlider* m_sliderMin = nullptr;
    QSlider* m_sliderMax = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetMark(int row, bool marked);
    void UpdateDurationLabels();
    std::array<QString, kLayerCount> LayerTitles() const;
    int m_nLayer = 0;
    int m_nMinDur = 100;
    int m_nMaxDur = 5000;
    int m_nCriteriaRow = -1;
    QLineEdit* m_editLayer = nullptr;
    QSpinBox* m_spinLayer = nullptr;
    QLabel* m_labelMin = nullptr;
    QLabel* m_labelMax = nullptr;
    QTableWidget* m_listCriteria = nullptr;
    QTableWidget* m_listResults = nullptr;
    std::vector<QUERYENTRY> m_arrResults;
    CLinkOffer<ITableQueryLink> m_queryLinkOffer{this};
};
