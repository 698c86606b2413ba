#pragma once
// The Text page's character map: a grid of 8 rows and 16 columns showing one block of 128
// characters (block 0: codes 1 to 128, block 1: codes 129 to 256) in the page font; a click on a
// cell gives the character of that cell.
#include <QFont>
#include <QWidget>

class CCharacterMap : public QWidget {
    Q_OBJECT
public:
    explicit CCharacterMap(QWidget* parent = nullptr);
    void SetBlock(int block);
    int Block() const { return m_nBlock; }
    void SetCharacterFont(const QFont& font);
    // The character of the cell at row and column of a block: block x 128 + row x 16 + column + 1.
    static QChar CharacterAt(int block, int row, int column);
    // The cell under a point of a w x h map: row = y x 8 / h, column = x x 16 / w; false outside.
    static bool CellAt(int x, int y, int width, int height, int& row, int& column);

signals:
    void characterClicked(QChar character);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nBlock = 0;
    QFont m_font;
};
