#include "search/ui/table_search_pages.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/quavelon_doc.h"
#include "platform/excel_dispatch.h"
#include "platform/message_box.h"
#include "platform/ui/wait_cursor.h"

const QString CPageTableDico::kFilter =
    QStringLiteral("Excel workbooks (*.xlsx) |*.xlsx|All Files (*.*) |*.*||");

namespace {
const QString kAbsentCategory = QStringLiteral("NOM");

bool WordLess(const QStringList& row, const QString& word)
{
    return QString::compare(row.value(0), word, Qt::CaseSensitive) < 0;
}
bool LessWord(const QString& word, const QStringList& row)
{
    return QString::compare(word, row.value(0), Qt::CaseSensitive) < 0;
}
} // namespace

CPageTableDico::CPageTableDico(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTableDico"));
    auto* layout = new QVBoxLayout(this);
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    load->setObjectName(QStringLiteral("LexiconLoad"));
    load->setToolTip(QStringLiteral("Load the lexicon workbook (Ctrl: choose another)"));
    m_source = new QLabel(QStringLiteral("No lexicon"), this);
    m_source->setObjectName(QStringLiteral("LexiconSource"));
    auto* head = new QHBoxLayout;
    head->addWidget(load);
    head->addWidget(m_source, 1);
    layout->addLayout(head);
    auto* fields = new QFormLayout;
    static const char* const kFieldNames[FIELD_COUNT] = {"Word",   "Category", "Phonetic", "Field 4",
                                                         "Field 5", "Field 6",  "Field 7",  "Field 8"};
    for (int i = 0; i < FIELD_COUNT; ++i) {
        auto* edit = new QLineEdit(QStringLiteral("?"), this);
        edit->setObjectName(QStringLiteral("LexiconField%1").arg(i + 1));
        edit->setReadOnly(true);
        fields->addRow(QString::fromLatin1(kFieldNames[i]), edit);
        m_fields[size_t(i)] = edit;
    }
    layout->addLayout(fields);
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("LexiconCategories"));
    layout->addWidget(m_categories, 1);
    connect(load, &QPushButton::clicked, this, [this] {
        LoadLexiconWorkbook(QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
}

void CPageTableDico::SetLexiconRows(std::vector<QStringList> rows)
{
    // The look-ups are binary searches: the rows are put in order of their word.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        return QString::compare(a.value(0), b.value(0), Qt::CaseSensitive) < 0;
    });
    m_rows = std::move(rows);
    m_source->setText(m_rows.empty() ? QStringLiteral("No lexicon")
                                     : QStringLiteral("%1 entries").arg(m_rows.size()));
}

bool CPageTableDico::ReadLexiconWorkbook(const QString& path)
{
    const CWaitCursor wait;
    qv::CExcelDispatch excel;
    QString error;
    if (!excel.OpenWorkbook(path, &error)) {
        qv::QvMessageBox(QStringLiteral("The lexicon could not be read: %1\n%2").arg(path, error));
        return false;
    }
    const qv::CExcelWorksheet* sheet = excel.Worksheet(1);
    std::vector<QStringList> rows;
    if (sheet) {
        QStringList row;
        int current = -1;
        for (const auto& [key, cell] : sheet->Cells()) {
            if (key.first != current) {
                if (!row.isEmpty() && !row.value(0).isEmpty())
                    rows.push_back(row);
                row.clear();
                current = key.first;
            }
            if (key.second > FIELD_COUNT)
                continue;
            while (row.size() < key.second - 1)
                row.append(QString());
            row.append(cell.text);
        }
        if (!row.isEmpty() && !row.value(0).isEmpty())
            rows.push_back(row);
    }
    SetLexiconRows(std::move(rows));
    m_strLexiconPath = path;
    m_source->setText(QFileInfo(path).fileName() + QStringLiteral(": ") + m_source->text());
    return true;
}

bool CPageTableDico::LoadLexiconWorkbook(bool forceDialog)
{
    // The rows held are those of the default workbook: it is read once.
    if (!forceDialog && !m_rows.empty())
        return true;
    QString path = m_strLexiconPath;
    if (forceDialog || path.isEmpty() || !QFileInfo::exists(path)) {
        if (!forceDialog && m_bDialogCancelled)
            return !m_rows.empty();
        path = CQuavelonDoc::AskOpenName(QStringLiteral("xlsx"), kFilter, m_strLexiconPath);
        m_bDialogCancelled = path.isEmpty();
        if (path.isEmpty())
            return !m_rows.empty();
    }
    ReadLexiconWorkbook(path);
    return !m_rows.empty();
}

std::pair<size_t, size_t> CPageTableDico::RowsOf(const QString& word) const
{
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), word, WordLess);
    const auto last = std::upper_bound(first, m_rows.end(), word, LessWord);
    return {size_t(first - m_rows.begin()), size_t(last - m_rows.begin())};
}

bool CPageTableDico::LookupWordCategories(const QString& word)
{
    if (m_rows.empty())
        return false;
    m_categories->clear();
    const auto [first, last] = RowsOf(word);
    QStringList categories;
    for (size_t i = first; i < last; ++i) {
        const QString category = m_rows[i].value(1);
        if (!category.isEmpty() && !categories.contains(category))
            categories.append(category);
    }
    if (categories.isEmpty())
        categories.append(kAbsentCategory);
    m_categories->addItems(categories);
    return true;
}

QStringList CPageTableDico::Categories() const
{
    QStringList out;
    for (int i = 0; i < m_categories->count(); ++i)
        out << m_categories->item(i)->text();
    return out;
}

int CPageTableDico::ReadLexiconFields(const QString& word)
{
    for (QLineEdit* field : m_fields)
        field->setText(QStringLiteral("?"));
    const auto [first, last] = RowsOf(word);
    if (first == last)
        return 0;
    const QStringList& row = m_rows[first];
    for (int i = 0; i < FIELD_COUNT && i < row.size(); ++i)
        m_fields[size_t(i)]->setText(row[i]);
    return 1;
}

QString CPageTableDico::Field(int index) const
{
    return index >= 0 && index < FIELD_COUNT ? m_fields[size_t(index)]->text() : QString();
}

CPageTableQuery::CPageTableQuery(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTableQuery"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("QueryLayerCaption"));
    layout->addWidget(m_caption);
    m_results = new QTableWidget(0, 4, this);
    m_results->setObjectName(QStringLiteral("QueryResults"));
    m_results->setHorizontalHeaderLabels(
        {QStringLiteral("N"), QStringLiteral("Text"), QStringLiteral("Start [s]"), QStringLiteral("End [s]")});
    m_results->verticalHeader()->setVisible(false);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_results, 1);
    SetLayer(0, QString());
}

void CPageTableQuery::SetLayer(int layer, const QString& title)
{
    m_nLayer = layer;
    m_caption->setText(title.isEmpty() ? QStringLiteral("Layer %1").arg(layer + 1) : title);
}

QString CPageTableQuery::LayerCaption() const
{
    return m_caption->text();
}
