/*
 * Keeps at most one splash window, tracked by a file-wide pointer that also tells whether one is
 * up. Showing it installs an event filter on the whole application. The filter, the window's own
 * timer and direct callers all end in HideSplashScreen, which takes down the window and the filter
 * together.
 */
#include "app/ui/splash.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimerEvent>

namespace {
bool g_splashEnabled = true;
CSplashWnd* g_splash = nullptr;

// Swallows the first key or mouse-button press of the application while the splash is shown.
class SplashFilter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return CSplashWnd::PreTranslateAppMessage(event); }
};
SplashFilter* g_filter = nullptr;
} // namespace

void CSplashWnd::EnableSplash(bool enable)
{
    g_splashEnabled = enable;
}

bool CSplashWnd::IsSplashEnabled()
{
    return g_splashEnabled;
}

CSplashWnd* CSplashWnd::Instance()
{
    return g_splash;
}

void CSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!g_splashEnabled || g_splash)
        return;
    g_splash = new CSplashWnd(parent);
    if (!g_filter) {
        g_filter = new SplashFilter;
        qApp->installEventFilter(g_filter);
    }
    g_splash->show();
    g_splash->raise();
    g_splash->update();
}

void CSplashWnd::HideSplashScreen()
{
    if (!g_splash)
        return;
    CSplashWnd* splash = g_splash;
    // Cleared before hide(), so that events sent while hiding, which still pass through the
    // filter, find no splash and do not enter here again.
    g_splash = nullptr;
    splash->hide();
    // Deletion waits for the event loop because the call may come from the splash's own
    // timerEvent.
    splash->deleteLater();
    if (g_filter) {
        qApp->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event)
{
    if (!g_splash || !event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        HideSplashScreen();
        return true;
    default:
        return false;
    }
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_bitmap = QPixmap(kSplashWidth, kSplashHeight);
    // A new pixmap has undefined contents; white shows wherever the picture leaves pixels
    // uncovered.
    m_bitmap.fill(Qt::white);
    QPainter painter(&m_bitmap);
    QSvgRenderer(QStringLiteral(":/icons/splash.svg")).render(&painter);
    painter.end();
    resize(m_bitmap.size());
    // Centred on the owner (or the screen when the owner is not placed yet).
    QWidget* owner = parent && parent->isVisible() ? parent : nullptr;
    const QRect area = owner ? owner->frameGeometry() : QApplication::primaryScreen()->availableGeometry();
    // Half of 520 x 319 is 260 x 159 in whole pixels, so a centre at (960, 540) puts the corner at
    // (700, 381).
    move(area.center() - QPoint(width() / 2, height() / 2));
    m_nTimer = startTimer(kSplashMs);
}

CSplashWnd::~CSplashWnd()
{
    // Covers a splash destroyed along with its parent, without HideSplashScreen; otherwise the
    // pointer would dangle.
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimer) {
        // A timer from startTimer repeats until killed.
        killTimer(m_nTimer);
        m_nTimer = 0;
        HideSplashScreen();
    }
}
