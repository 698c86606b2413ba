/*
 * Grabs part or all of a widget into an image and later paints that image, smoothly scaled, into a
 * rectangle of another painter.
 */
#include "display/ui/screen_bitmap.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

bool CScreenBitmap::CaptureScreenRect(QWidget& widget, const QRect& rect)
{
    const QRect area = rect.isEmpty() ? widget.rect() : rect.intersected(widget.rect());
    // A rectangle wholly outside the widget clears the earlier picture, so a failed capture leaves
    // none behind.
    m_image = area.isEmpty() ? QImage() : widget.grab(area).toImage();
    return !m_image.isNull();
}

void CScreenBitmap::StretchToDC(QPainter& painter, int x, int y, int width, int height) const
{
    if (m_image.isNull() || width <= 0 || height <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(x, y, width, height), m_image);
    painter.restore();
}
