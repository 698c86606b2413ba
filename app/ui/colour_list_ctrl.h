#pragma once
// A report list whose rows take their text and background colours from two columns of the row
// itself, each holding a colour as a decimal COLORREF (0x00BBGGRR). Text that is not a number
// gives 0, black.
#include <QColor>
#include <QTreeWidget>

class CColorListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CColorListCtrl(QWidget* parent = nullptr);

    // A COLORREF written as a decimal number, as a colour.
    static QColor ColorFromText(const QString& text);
    // The text and background colours of a row (from the two colour columns).
    void RowColors(int row, QColor& text, QColor& background) const;

    int m_nTextColorColumn = -1;
    int m_nBackColorColumn = -1;
};
