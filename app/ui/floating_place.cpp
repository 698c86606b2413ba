#include "app/ui/floating_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

int Clamp(int value, int low, int high)
{
    return high < low ? low : std::clamp(value, low, high);
}

// The rectangle moved into the screen as far as its size lets it.
QRect IntoScreen(QRect r, const QRect& screen)
{
    r.moveLeft(Clamp(r.left(), screen.left(), screen.right() - r.width() + 1));
    r.moveTop(Clamp(r.top(), screen.top(), screen.bottom() - r.height() + 1));
    return r;
}

int64_t CoveredArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : int64_t(both.width()) * both.height();
}

} // namespace

QRect PlaceBeside(const QRect& pane, const QSize& size, const QRect& screen)
{
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    // Each side's window, slid along that side into the screen.
    const QRect sides[] = {
        QRect(pane.right() + 1, Clamp(pane.top(), screen.top(), screen.bottom() - h + 1), w, h),
        QRect(pane.left() - w, Clamp(pane.top(), screen.top(), screen.bottom() - h + 1), w, h),
        QRect(Clamp(pane.left(), screen.left(), screen.right() - w + 1), pane.bottom() + 1, w, h),
        QRect(Clamp(pane.left(), screen.left(), screen.right() - w + 1), pane.top() - h, w, h),
    };
    for (const QRect& r : sides)
        if (screen.contains(r) && !r.intersects(pane))
            return r;
    // No side has room: of the sides pushed into the screen and the screen's corners, the place that
    // hides the least of the pane (the first of equals).
    std::vector<QRect> places;
    for (const QRect& r : sides)
        places.push_back(IntoScreen(r, screen));
    places.push_back(IntoScreen(QRect(screen.topRight() - QPoint(w - 1, 0), QSize(w, h)), screen));
    places.push_back(IntoScreen(QRect(screen.bottomRight() - QPoint(w - 1, h - 1), QSize(w, h)), screen));
    places.push_back(IntoScreen(QRect(screen.bottomLeft() - QPoint(0, h - 1), QSize(w, h)), screen));
    places.push_back(IntoScreen(QRect(screen.topLeft(), QSize(w, h)), screen));
    return *std::min_element(places.begin(), places.end(), [&](const QRect& a, const QRect& b) {
        return CoveredArea(a, pane) < CoveredArea(b, pane);
    });
}

void MoveBeside(QWidget* window, const QWidget* pane)
{
    if (!window || !pane)
        return;
    const QRect paneRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    const QScreen* screen = pane->screen() ? pane->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : paneRect;
    QSize size = window->frameGeometry().size();
    if (!window->isVisible() || size.isEmpty())
        size = window->size().expandedTo(window->sizeHint());
    window->move(PlaceBeside(paneRect, size, area).topLeft());
}
