#pragma once
// The concordance window: builds the concordance database of a corpus folder (or loads a saved one),
// searches it, and lists the files or the occurrences; an occurrence takes a note (right click), opens
// in its corpus file with its sound (click), and the list is sorted by any column, saved as a query
// file and loaded again, or exported as text.
#include <QDialog>
#include <QRect>
#include <functional>
#include <vector>

#include "search/concordance_database.h"
#include "search/corpus_search.h"
#include "search/query_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QTimer;

// What opening an occurrence asks of the annotated-file opener.
struct CONCORDANCEHITREQUEST {
    QString folder; // the corpus folder
    QString name;   // the file's name, without folder
    int format = 0; // the format code told by the name (the chosen format when the name tells none)
    QString left, item, right;
};
using ConcordanceHitOpener = std::function<int(const CONCORDANCEHITREQUEST&)>;
// The wiring file gives the window the corpus subsystem's opener.
void SetConcordanceHitOpener(ConcordanceHitOpener opener);
// Chooses a row of the occurrences written to the workbook (index from 0, -1 for none); the default
// asks the user in a list. Tests install their own.
using ConcordanceRowChooser = std::function<int(const std::vector<QUERYFILEROW>&)>;
void SetConcordanceRowChooser(ConcordanceRowChooser chooser);

class CConcordanceWindow : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_EXCEL = 3,
        IDC_LOAD = 4,
        IDC_LIST = 5,
        IDC_DUMP = 6,
        IDC_TXT = 7,
        IDC_XML = 8,
        IDC_QUERY_LIST = 2261,
        IDC_FILES = 2262,
        IDC_OCCURRENCES = 2263,
        IDC_LARGE_FONT = 2264,
        IDC_WORDS = 2265,
        IDC_NOTES = 2266,
        IDC_NOTES_LABEL = 2496,
        IDC_FORMAT = 1470,
        IDC_BUILD = 1710,
        IDC_LOAD_DATABASE = 2495,
        IDC_SEARCH_TEXT = 2124,
        IDC_SEARCH = 1684,
        IDC_PROGRESS = 2475,
        IDC_FILE_NAME = 2493,
    };
    explicit CConcordanceWindow(QWidget* parent = nullptr);

    // The one window of the program, created on first use.
    static CConcordanceWindow* Instance();
    static void ShowWindow();
    // Offers the window's service to the pages (IConcordanceLink) for the program's lifetime.
    static void OfferLink();

    // Builds the database of a folder: the folder of a file the user picks (folder given: no dialog),
    // with the format of the combo; unreadable files are reported and skipped; the records are then
    // offered for saving as ".wft" and stay in memory for the search.
    void BuildConcordanceDatabase(const QString& folder = QString());
    // Loads a ".wft" file (path given: no dialog) and lists its files.
    bool LoadConcordanceDatabase(const QString& path = QString());
    // Searches the text of the search box and lists the occurrences.
    void SearchCorpus();
    // Lists the files of the database.
    void OnList();
    // Empties the list: no file and no occurrence is listed.
    void ClearList();
    // Opens the occurrence of a row with its sound.
    void OnClickList(int row);
    // The notes box's text becomes the note of the selected row.
    void OnRClickList();
    // Sorts by a column (0 and 1 as numbers, the others as texts).
    void OnColumnClick(int column);
    // Saves the occurrences as a query file (path given: no dialog); loads one.
    bool SaveQueryFile(const QString& path = QString());
    bool LoadQueryFile(const QString& path = QString());
    // Writes the occurrences as tab-separated text (path given: no dialog).
    bool OnTxt(const QString& path = QString());
    // Writes the occurrences as a workbook, shown to the user (path given: saved there, not shown).
    bool OnExcel(const QString& path = QString());
    // Opens every occurrence in turn with its sound and saves the image of the panes with the
    // shown range's sound and data file; Escape stops. The rows opened.
    int OnDump();
    // "Large font": the list's text at 16 pixels, or back to the window's font.
    void OnLargeFont(bool large);
    // Searches key with a format choice and the export options (the pages' way in).
    void SearchWith(const QString& key, int formatChoice, bool textExport, bool excelExport);

    // 1 when a sound of the name's stem (".wav", ".flac", ".wma", ".mp3") is in the corpus folder.
    int HasSoundFile(const QString& name) const;
    static QString SoundStem(const QString& name);

    QLineEdit* SearchBox() const { return m_editSearch; }
    QComboBox* FormatBox() const { return m_comboFormat; }
    QTableWidget* List() const { return m_list; }
    QTextEdit* NotesBox() const { return m_notes; }
    const std::vector<WAVEFILETEXT>& Records() const { return m_arrWaveFileText; }
    const std::vector<QUERYFILEROW>& Rows() const { return m_rows; }
    QString CorpusFolder() const { return m_strCorpusFolder; }
    void SetCorpusFolder(const QString& folder) { m_strCorpusFolder = folder; }
    QString CounterText(int id) const;
    int m_nRowCount = 0;
    int m_nSelectedRow = -1;
    bool m_bTextExport = false;  // the next search writes its occurrences as text
    bool m_bExcelExport = false; // the next search writes its occurrences as a workbook
    QString m_strFolder;         // folder of the last query file, or the corpus folder Dump used
    // The window's rectangle now and at the previous size change (screen coordinates).
    QRect m_rcWindow;
    QRect m_rcPrevWindow;
    // Runs when the resize timer finds a new width (the search again, contexts cut to the new
    // column widths).
    void OnResizeTimer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ShowRows();
    void SetResultButtons(bool results);
    std::vector<WAVEFILETEXT> m_arrWaveFileText;
    std::vector<QUERYFILEROW> m_rows;
    bool m_bResults = false;
    QString m_strCorpusFolder;
    QString m_strLastKey;
    int m_nSortColumn = -1;
    QComboBox* m_comboFormat = nullptr;
    QLineEdit* m_editSearch = nullptr;
    QTableWidget* m_list = nullptr;
    QTextEdit* m_notes = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_fileName = nullptr;
    QLineEdit* m_counterFiles = nullptr;
    QLineEdit* m_counterWords = nullptr;
    QLineEdit* m_counterOccurrences = nullptr;
    QCheckBox* m_largeFont = nullptr;
    std::vector<QPushButton*> m_resultButtons;
    QTimer* m_resizeTimer = nullptr;
    bool m_bSearched = false; // the rows are the occurrences of a search (not a query file)
    // The occurrences were shown as a workbook: the key and the format choice of that search.
    bool m_bWorkbookShown = false;
    QString m_strWorkbookKey;
    int m_nWorkbookChoice = -1;
};
