#pragma once
// The concordance result window of the Align page: the lines the concordancer lists and the
// citations collected from text selections (" {start-end})" with the clock times of the segment
// selected). The citations reach the clipboard only when the user asks with "Copy".
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;
class QTextEdit;

class CQueryFileDialog : public QWidget {
    Q_OBJECT
public:
    enum : int { IDC_RESULTS = 2163, IDC_CITATIONS = 2164, IDC_LIST = 2165, IDC_COPY = 2166, IDC_CLEAR = 2167 };

    explicit CQueryFileDialog(QWidget* parent = nullptr);

    // The concordancer's result lines.
    void SetResults(const QStringList& lines);
    QStringList Results() const;
    // One more citation line; the collected text is kept for "Copy".
    void AppendCitation(const QString& line);
    QString CitationText() const { return m_strCitations; }
    void ClearCitations();
    // Puts the collected citations on the clipboard (the "Copy" button).
    void CopyToClipboard() const;
    // The "List" command: lists the files of the key words (set by the page).
    std::function<void()> m_onList;
    void OnList();

    // The window's own rectangle and the main frame's, recorded on every move and resize.
    QRect m_rcWindow;
    QRect m_rcFrame;
    void FollowFrame(const QRect& frame);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordRectangles();
    QListWidget* m_results = nullptr;
    QTextEdit* m_citations = nullptr;
    QString m_strCitations;
};
