#pragma once
// The aligned-text window: a floating tool window over the main frame whose edit (control 1472)
// holds the written text to be aligned with the recording, with a concordance box above it: a key
// with optional contexts is searched in the text, the hit is highlighted, "Next" and "Prec" step
// from hit to hit and on through the files of a folder. The Align page owns the window.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "alignment/ui/align_edit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CAlignDialog : public QWidget {
    Q_OBJECT
public:
    // Control ids of the window.
    enum : int {
        IDC_TEXT = 1472,
        IDC_KEY = 1762,
        IDC_BEFORE = 1771,
        IDC_AFTER = 1763,
        IDC_FIND_AND_PLAY = 1764,
        IDC_NO_CASE = 1765,
        IDC_EXACT = 1766,
        IDC_HIT_COUNT = 1767,
        IDC_RANK = 1768,
        IDC_NEXT = 1769,
        IDC_PREC = 1770,
        IDC_LIST = 1772,
        IDC_LIST_EDIT = 1773,
        IDC_LIST_PLUS = 1774,
        IDC_DIRECTORY = 1775,
        IDC_TRACK = 1776,
        IDC_SMALLER = 1266,
        IDC_LARGER = 1267,
        IDC_LAYER = 1298,
        IDC_RANK_INFO = 1891,
        IDC_SECTION = 1892,
        IDC_EXCEL_LINE = 1352,
        IDC_EXCEL_SPIN = 2045,
        IDC_FONT = 2207,
    };

    explicit CAlignDialog(QWidget* parent = nullptr, bool rightToLeft = false);
    ~CAlignDialog() override;

    CAlignEdit* Edit() const { return m_edit; }
    QString Text() const;
    // Puts text into the window and the aligned text model, coloured.
    void SetText(const QString& text);
    bool IsEmpty() const;
    // Caret position and the first visible line (kept around the writes of the alignment save).
    int Caret() const;
    void SetCaret(int position);
    int ScrollPosition() const;
    void SetScrollPosition(int value);

    // The window's own rectangle and the main frame's, recorded together on every move and resize;
    // FollowFrame moves the window by the distance the main frame moved since then.
    QRect m_rcWindow;
    QRect m_rcFrame;
    void FollowFrame(const QRect& frame);

    // The concordance box.
    int m_bNoCase = 1;
    int m_bExact = 1;
    int m_bTrack = 1;
    int m_bList = 0;
    int m_bRank = 0;
    // Unticks "Rank" without sending RankChanged: the text is left as it is (Clear has already
    // taken the segment numbers out of it).
    void ClearRankBox();
    int m_bHitFound = 0;
    bool m_bPlayHit = false; // "?" asks for the hit to be played
    // Free matching: contexts and key need no word boundary (the Tables page's setting).
    bool m_bFreeMatching = false;
    int m_nHitPosition = 0;
    int m_nHitStart = -1;
    int m_nHitEnd = -1;
    QString m_strFolder;
    QStringList m_arrFiles;
    int m_nFileIndex = 0;
    // Runs the search of the key box over the text; the hit is highlighted and shown.
    void RunSearch();
    QString SearchKey() const;
    // Puts text into the key box (no search runs).
    void SetSearchKey(const QString& key);
    // "?": the search, and the hit played.
    void OnFindAndPlay();
    void OnNext();
    void OnPrec();
    // Empties the key and both context boxes.
    void ClearResultEdits();
    // Lists the folder's data and alignment files (and sub-folders) and opens the first; folder ends
    // with a separator.
    void SearchDirectory(const QString& folder);
    // Opens file i of the list and searches it; false when there is no such file.
    bool OpenListFile(int index);
    // How a file of the list is opened (default: the Load/Save page reads it as a data file).
    std::function<bool(const QString& path)> m_openFile;
    // The file the "Directory" button asks for (default: an open dialog); empty when cancelled.
    std::function<QString()> m_chooseFile;

    // "List+": the Excel list of the Load/Save page is processed from the line in 1352. The processor
    // returns true when the list goes on; without one the command says the list is not available.
    // When it stops, a line beyond the count starts again at 1, otherwise the user chooses whether to
    // keep the line (Yes) or skip it (No).
    std::function<bool(int line)> m_processExcelList;
    std::function<bool(const QString& question)> m_askYesNo;
    int m_nExcelLineCount = 1;
    void SetExcelLine(int line, int count);
    int ExcelLine() const;
    void OnListPlus();

    // Shows the layer, rank and section of the segment clicked.
    void ShowSegmentInfo(const QString& layer, int rank, int section);

    // The window's File and Edit commands: Ctrl+O, Ctrl+S, Ctrl+Shift+S (Save As) and Ctrl+F (Find);
    // undo, cut, copy and paste are the text edit's own keys. The actions are named "OpenText",
    // "SaveText", "SaveTextAs" and "FindText".
    void BuildCommands();
    // Find: a find-only dialog (down preset, empty text) owned by the window; each "Find Next" runs
    // FindNext with the dialog's options.
    void OnFind();
    QWidget* FindDialog() const { return m_pFindDialog; }
    // Searches needle from m_nFindNext to the end (down) or from the start to m_nFindPrevious (up,
    // the last occurrence); a hit is selected, scrolled to the top and focused, and the two
    // positions move round it. False when there is no further occurrence.
    bool FindNext(const QString& needle, bool down, bool matchCase, bool wholeWord);
    QString m_strFind;
    int m_nFindNext = 0;
    int m_nFindPrevious = -1;
    int m_nFindLine = 0;

signals:
    // The File commands of the window, carried out by the Align page.
    void OpenTextRequested();
    void SaveTextRequested();
    void SaveTextAsRequested();
    // The "Rank" box changed: the aligned segments carry their numbers or not.
    void RankChanged(bool on);
    // The window is being destroyed: sent before its edit and other children go, so that whoever
    // watches the edit stops before it is half destroyed.
    void Destroying();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordRectangles();
    void BuildControls(bool rightToLeft);
    void Highlight(int start, int end, const QColor& colour);
    void ScrollToHit(int position);

    CAlignEdit* m_edit = nullptr;
    QLineEdit* m_keyEdit = nullptr;
    QLineEdit* m_beforeEdit = nullptr;
    QLineEdit* m_afterEdit = nullptr;
    QLineEdit* m_countEdit = nullptr;
    QLineEdit* m_layerInfo = nullptr;
    QLineEdit* m_rankInfo = nullptr;
    QLineEdit* m_sectionInfo = nullptr;
    QComboBox* m_fontCombo = nullptr;
    QSpinBox* m_excelLine = nullptr;
    std::vector<std::pair<int, int>> m_keyRanges; // the highlighted key ranges
    QPointer<QWidget> m_pFindDialog;
};
