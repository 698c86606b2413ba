#include "platform/long_operation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace qv {
namespace {
std::atomic<int> g_escape{0};
std::atomic<unsigned> g_escapePresses{0};
std::atomic<int> g_cancel{0};
// Operations running: the outermost one and those its own steps started inside it.
std::atomic<int> g_running{0};
// Pump or PumpNow processing events: whatever those events start is a re-entry, not a step.
std::atomic<int> g_pumping{0};
// Where the outermost operation began: its thread and that thread's event-loop depth. A modal
// dialog or menu the operation shows runs a deeper loop, whose events are re-entries too.
std::atomic<Qt::HANDLE> g_thread{nullptr};
std::atomic<int> g_loopLevel{0};

int LoopLevel()
{
    QThread* thread = QThread::currentThread();
    return thread ? thread->loopLevel() : 0;
}

// Counts a Pump in progress for as long as it processes events.
class PumpingScope {
public:
    PumpingScope() { g_pumping.fetch_add(1); }
    ~PumpingScope() { g_pumping.fetch_sub(1); }
    PumpingScope(const PumpingScope&) = delete;
    PumpingScope& operator=(const PumpingScope&) = delete;
};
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
    if (g_running.compare_exchange_strong(expected, 1)) {
        m_started = true;
        g_thread.store(QThread::currentThreadId());
        g_loopLevel.store(LoopLevel());
        g_escape.store(0);
        g_cancel.store(0);
        return;
    }
    // A step of the running operation, called by its own code on its own thread outside any Pump
    // and any loop it opened, runs nested; it shares the running one's Escape and stop state.
    // Anything else (a click handled while events are processed) is a re-entry and is refused.
    if (g_thread.load() == QThread::currentThreadId() && g_pumping.load() == 0 &&
        LoopLevel() == g_loopLevel.load()) {
        g_running.fetch_add(1);
        m_started = m_nested = true;
    }
}

LongOperation::~LongOperation()
{
    if (!m_started)
        return;
    if (m_nested) {
        // The Escape or stop that ended the step also ends the operation it belongs to.
        g_running.fetch_sub(1);
        return;
    }
    g_thread.store(nullptr);
    g_cancel.store(0);
    g_escape.store(0);
    g_running.store(0);
}

bool LongOperation::Pump()
{
    if (QCoreApplication::instance()) {
        // Processing events at most every 20 ms keeps the interface responsive without letting the
        // event loop dominate a fast per-frame loop.
        static QElapsedTimer clock;
        if (!clock.isValid() || clock.elapsed() >= 20) {
            const PumpingScope pumping;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            clock.restart();
        }
    }
    return Cancelled();
}

bool LongOperation::PumpNow()
{
    if (QCoreApplication::instance()) {
        const PumpingScope pumping;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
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
