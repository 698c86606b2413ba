#pragma once
// The two search pages of the Tables page's inner sheet, after its eight layer lists: "Lex", the
// lexicon page, whose workbook rows give the categories and fields of a word, and "Query", the query
// page over one layer. The layer pane reads the lexicon page's categories for its Annotate menu and
// gives the query page the layer clicked while the page is shown.
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

#include "app/ui/link_registry.h"
#include "app/ui/links/lexicon_link.h"
#include "app/ui/links/table_query_link.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class CPageTableDico : public QWidget, public ILexiconLink {
    Q_OBJECT
public:
    explicit CPageTableDico(QWidget* parent = nullptr);

    static constexpr int FIELD_COUNT = 8;
    static const QString kFilter;

    // Opens the lexicon workbook: the rows held stay (the default workbook is read once); without
    // rows the workbook read last is read again, or a file dialog asks for one; forceDialog (Ctrl)
    // always asks. A dialog cancelled while no rows are held asks again only with Ctrl. The first
    // sheet's rows are kept, sorted by their first cell, for the look-ups. A workbook that cannot be
    // read is reported and leaves the rows as they were. True when rows are held afterwards.
    bool LoadLexiconWorkbook(bool forceDialog) override;
    // Reads the workbook at path (no dialog); false, after a message, when it cannot be read.
    bool ReadLexiconWorkbook(const QString& path);
    // The rows of a lexicon: field 0 the word, field 1 its category (the first three characters are
    // the word class, such as "VER" or "NOM"), field 2 its phonetic form with hyphens between
    // syllables, then further fields. They are sorted here by the word.
    void SetLexiconRows(std::vector<QStringList> rows);
    int RowCount() const { return int(m_rows.size()); }

    // Binary search of word: the category list takes the categories of its rows, each once, or "NOM"
    // when the word is absent. With no lexicon held there is nothing to look into: false and the list
    // stays as it was; otherwise true.
    bool LookupWordCategories(const QString& word) override;
    QStringList Categories() const override;
    // The eight fields take "?", then the fields of the word's first row; non-zero when found.
    int ReadLexiconFields(const QString& word) override;
    QString Field(int index) const override;
    // A Qt layout gives the lists the page's height; kept for the callers that resize pages.
    void ResizeList(int height) {}

    QString m_strLexiconPath;

private:
    // The rows holding word: [first, last).
    std::pair<size_t, size_t> RowsOf(const QString& word) const;
    std::vector<QStringList> m_rows;
    bool m_bDialogCancelled = false; // a dialog cancelled without a workbook held asks again only with Ctrl
    QListWidget* m_categories = nullptr;
    std::array<QLineEdit*, FIELD_COUNT> m_fields{};
    QLabel* m_source = nullptr;
    CLinkOffer<ILexiconLink> m_lexiconLinkOffer{this};
};

class CPageTableQuery : public QWidget, public ITableQueryLink {
    Q_OBJECT
public:
    explicit CPageTableQuery(QWidget* parent = nullptr);

    // The layer the query runs over; its caption shows the layer's Title.
    void SetLayer(int layer, const QString& title) override;
    int Layer() const { return m_nLayer; }
    QString LayerCaption() const;
    QTableWidget* ResultList() const { return m_results; }
    // A Qt layout gives the result list the page's height; kept for the callers that resize pages.
    void ResizeList(int height) {}

private:
    int m_nLayer = 0;
    QLabel* m_caption = nullptr;
    QTableWidget* m_results = nullptr;
    CLinkOffer<ITableQueryLink> m_queryLinkOffer{this};
};
