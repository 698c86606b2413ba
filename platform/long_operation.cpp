#include "platform/long_operation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace qv {
namespace {
std::atomic<int> g_escape{0};
std::atomic<int> g_cancel{0};
std::atomic<int> g_running{0};

class EscapeFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            g_escape.store(1);
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void InstallEscapeWatcher()
{
    static QObject* filter = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || filter)
        return;
    filter = new EscapeFilter(app);
    app->installEventFilter(filter);
}

bool EscapeSeen() { return g_escape.load() != 0; }
void ResetEscape() { g_escape.store(0); }

LongOperation::LongOperation()
{
    int expected = 0;
    m_started = g_running.compare_exchange_strong(expected, 1);
    if (m_started) {
        InstallEscapeWatcher();
        g_escape.store(0);
        g_cancel.store(0);
    }
}

LongOperation::~LongOperation()
{
    if (m_started) {
        g_running.store(0);
        g_cancel.store(0);
        g_escape.store(0);
    }
}

bool LongOperation::Pump()
{
    if (QCoreApplication::instance()) {
        // Processing events at most every 20 ms keeps the interface responsive without letting the
        // event loop dominate a fast per-frame loop.
        static QElapsedTimer clock;
        if (!clock.isValid() || clock.elapsed() >= 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            clock.restart();
        }
    }
    return Cancelled();
}

bool LongOperation::Cancelled() const { return g_escape.load() != 0 || g_cancel.load() != 0; }

void LongOperation::RequestCancel() { g_cancel.store(1); }
bool LongOperation::IsRunning() { return g_running.load() != 0; }

} // namespace qv
