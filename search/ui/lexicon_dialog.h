#pragma once
// The lexicon entry popup: a small window over the analysis pane showing the workbook's fields of the
// word last clicked, its text made smaller or larger with two buttons.
#include <QDialog>
#include <QPoint>
#include <array>

class QTextEdit;
class CPageTableDico;

class CLexiconDialog : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_ENTRY_TEXT = 1881, IDC_LARGER = 1882, IDC_SMALLER = 1883 };
    explicit CLexiconDialog(CPageTableDico* page);

    // The entry text of a word: "Item:  \t" + word, then "Field1:\t" .. "Field8:\t" + each field, each
    // line ended by CR LF.
    static QString EntryText(const QString& word, const std::array<QString, 8>& fields);
    void ShowEntry(const QString& text, int heightTwips);
    QString Text() const;
    int FontHeightTwips() const { return m_nHeight; }
    void OnSmaller() { ChangeHeight(-20); }
    void OnLarger() { ChangeHeight(20); }

    // Moves the window by the distance the analysis pane moved on the screen since the window last
    // recorded it (the main frame moved); with ctrlHeld the places are only recorded again.
    void FollowFrameMove(bool ctrlHeld);
    // Records the window's place and the analysis pane's.
    void OnMove();
    QPoint RecordedPanePosition() const { return m_paneTopLeft; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangeHeight(int delta);
    CPageTableDico* m_page;
    QTextEdit* m_text = nullptr;
    int m_nHeight = 220;
    QPoint m_paneTopLeft; // the analysis pane's top-left corner on the screen, last recorded
    bool m_bPaneRecorded = false;
};
