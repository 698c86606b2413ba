// The Text page's character map: the grid is drawn white with one-pixel black lines and each cell
// holds its character centred in the page font, scaled to the cell.
#include "alignment/ui/character_map.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CCharacterMap::CCharacterMap(QWidget* parent) : QWidget(parent)
{
    // Leaves each of the 8 rows at least 16 pixels.
    setMinimumHeight(128);
    setCursor(Qt::PointingHandCursor);
}

// Out-of-range blocks are clamped, so 5 shows block 1; CharacterAt itself checks nothing.
void CCharacterMap::SetBlock(int block)
{
    m_nBlock = std::clamp(block, 0, 1);
    update();
}

void CCharacterMap::SetCharacterFont(const QFont& font)
{
    m_font = font;
    update();
}

// Block 1, row 2, column 3 gives 128 + 32 + 3 + 1 = 164.
QChar CCharacterMap::CharacterAt(int block, int row, int column)
{
    return QChar(char16_t(block * 128 + row * 16 + column + 1));
}

bool CCharacterMap::CellAt(int x, int y, int width, int height, int& row, int& column)
{
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Multiplying first keeps the precision: in a 320 x 160 map the point (45, 70) gives row 560 /
    // 160 = 3 and column 720 / 320 = 2.
    row = y * 8 / height;
    column = x * 16 / width;
    return true;
}

void CCharacterMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 8; ++i)
        painter.drawLine(0, h * i / 8, w, h * i / 8);
    for (int j = 0; j < 16; ++j)
        painter.drawLine(w * j / 16, 0, w * j / 16, h);
    // Closes the right and bottom edges, which the loops leave open.
    painter.drawRect(0, 0, w - 1, h - 1);
    QFont font = m_font;
    // Replaces the font's own size: cells of 20 x 20 give 17 pixels, and tiny cells no less than
    // 6.
    font.setPixelSize(std::max(6, std::min(h / 8, w / 16) - 3));
    painter.setFont(font);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) {
            // QRect includes its bottom-right point, hence the - 1.
            const QRect cell(QPoint(w * c / 16, h * r / 8),
                             QPoint(w * (c + 1) / 16 - 1, h * (r + 1) / 8 - 1));
            const QChar ch = CharacterAt(m_nBlock, r, c);
            // Control characters have no picture: their cells stay empty.
            if (ch.isPrint())
                painter.drawText(cell, Qt::AlignCenter, QString(ch));
        }
}

void CCharacterMap::mousePressEvent(QMouseEvent* event)
{
    int row = 0, column = 0;
    const QPoint p = event->position().toPoint();
    // Cells drawn empty still send their control character.
    if (event->button() == Qt::LeftButton && CellAt(p.x(), p.y(), width(), height(), row, column))
        emit characterClicked(CharacterAt(m_nBlock, row, column));
    QWidget::mousePressEvent(event);
}
