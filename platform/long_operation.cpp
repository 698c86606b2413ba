#include "platform/long_operation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace qv {
namespace {
std::atomic<int> g_escape{0};
std::atomic<unsigned> g_escapePresses{0};
std::atomic<int> g_cancel{0};
std::atomic<int> g_running{0};
} // namespace

void SignalEscape()
{
    g_escape.store(1);
    g_escapePresses.fetch_add(1);
}
unsigned EscapePresses()
{
    return g_escapePresses.load();
}
bool EscapeSeen()
{
    return g_escape.load() != 0;
}
void ResetEscape()
{
    g_escape.store(0);
}

LongOperation::LongOperation()
{
    int expected = 0;
    m_started = g_running.compare_exchange_strong(expected, 1);
    if (m_started) {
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

bool LongOperation::PumpNow()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return Cancelled();
}

bool LongOperation::Cancelled() const
{
    return g_escape.load() != 0 || g_cancel.load() != 0;
}

void LongOperation::RequestCancel()
{
    g_cancel.store(1);
}
bool LongOperation::IsRunning()
{
    return g_running.load() != 0;
}

} // namespace qv
