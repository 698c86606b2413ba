#pragma once
// The lexicon entry popup: a small window over the analysis pane showing the workbook's fields of the
// word last clicked, its text made smaller or larger with two buttons.
#include <QDialog>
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ChangeHeight(int delta);
    CPageTableDico* m_page;
    QTextEdit* m_text = nullptr;
    int m_nHeight = 220;
};
