#pragma once
// The analysis pane's scroll bar, painted from a picture kept while nothing it shows changes. The
// pane repaints on every cursor and selection move, and Qt repaints the scroll bar with it; drawing
// it through the style each time (gradients, frames, arrows) cost more than the rest of such a repaint.
#include <QPixmap>
#include <QScrollBar>

class CCachedScrollBar final : public QScrollBar {
public:
    explicit CCachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Times the picture was drawn through the style (for tests and benchmarks).
    int StyleDraws() const { return m_styleDraws; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    size_t m_pictureKey = 0;
    int m_styleDraws = 0;
};
