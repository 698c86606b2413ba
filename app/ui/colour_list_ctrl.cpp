/*
 * Colours whole rows from text held in the rows themselves. For each cell it styles, the delegate
 * asks the list for RowColors, which reads the two colour columns and converts them with
 * ColorFromText. Nothing is cached, so a changed cell text shows at the next repaint.
 */
#include "app/ui/colour_list_ctrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Paints every cell of a row in the row's own colours.
class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(CColorListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor text, background;
        m_list->RowColors(index.row(), text, background);
        option->palette.setColor(QPalette::Text, text);
        // Selected rows keep their own text colour too.
        option->palette.setColor(QPalette::HighlightedText, text);
        option->backgroundBrush = background;
    }

private:
    CColorListCtrl* m_list;
};

} // namespace

CColorListCtrl::CColorListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The view does not take ownership of a delegate; the list owns it as its QObject parent.
    setItemDelegate(new RowColourDelegate(this));
}

QColor CColorListCtrl::ColorFromText(const QString& text)
{
    // Like the C library's decimal conversion: leading blanks, an optional sign, then the digits up
    // to the first other character; no digits give 0.
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    // The bound is tested before each digit is added, so the value stays far below the qint64
    // limit however long the text is.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 0xFFFFFFFFLL; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    // Keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF, white.
    const unsigned ref = static_cast<unsigned>(negative ? -value : value);
    // Red is the lowest byte: "255" gives pure red and "16711680" (0xFF0000) pure blue.
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

void CColorListCtrl::RowColors(int row, QColor& text, QColor& background) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // An unknown row or an unset column (-1) gives an empty text and so black.
    const QString t = item && m_nTextColorColumn >= 0 ? item->text(m_nTextColorColumn) : QString();
    const QString b = item && m_nBackColorColumn >= 0 ? item->text(m_nBackColorColumn) : QString();
    text = ColorFromText(t);
    background = ColorFromText(b);
}
