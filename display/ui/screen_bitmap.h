#pragma once
// A captured picture of a widget (a pane as it is on screen) that can be stretched into any painter:
// the print captures and the image export use it.
#include <QImage>
#include <QRect>

class QPainter;
class QWidget;

class CScreenBitmap {
public:
    // Replaces the picture by `rect` of the widget (widget coordinates; an empty rect takes the whole
    // widget), painted at once. False when nothing could be captured.
    bool CaptureScreenRect(QWidget& widget, const QRect& rect = QRect());
    // Stretches the whole picture into the rectangle; nothing when there is no picture.
    void StretchToDC(QPainter& painter, int x, int y, int width, int height) const;
    void Clear() { m_image = QImage(); }
    bool IsEmpty() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};
