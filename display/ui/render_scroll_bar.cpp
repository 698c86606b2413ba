#include "display/ui/render_scroll_bar.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

CCachedScrollBar::CCachedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

void CCachedScrollBar::paintEvent(QPaintEvent* event)
{
    // Under the pointer or while pressed the style shows hover and press states the option below
    // does not carry: the bar is drawn as always, and the picture made again afterwards.
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_picture = QPixmap();
        ++m_styleDraws;
        QScrollBar::paintEvent(event);
        return;
    }
    // The option QScrollBar paints with when no part is pressed or hovered.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    const size_t key = qHashMulti(0, option.rect.width(), option.rect.height(), int(option.state),
                                  int(option.direction), option.palette.cacheKey(), option.minimum,
                                  option.maximum, option.sliderPosition, option.sliderValue, option.singleStep,
                                  option.pageStep, int(option.orientation), option.upsideDown,
                                  quintptr(style()), ratio);
    if (m_picture.isNull() || key != m_pictureKey) {
        m_picture = QPixmap((QSizeF(size()) * ratio).toSize());
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, this);
        p.end();
        m_pictureKey = key;
        ++m_styleDraws;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
