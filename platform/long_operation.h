#pragma once
// Long loops on the interface thread (analysis passes, playback, batch work) keep the program alive
// by processing pending events between steps, and stop when the user presses Escape or a stop is
// requested. A LongOperation started while another runs is either a step of it or a re-entry:
// - a step: the running operation's own code starts it directly (a batch's stress scan, the
//   playback of a take, an Fo pass), on the same thread, outside any Pump/PumpNow and outside any
//   modal loop the operation opened. It runs nested, sharing the running one's Escape and stop
//   state: its start and end reset neither, and an Escape or stop that ends it ends the outer too;
// - a re-entry: anything started from an event handled while the running operation processes
//   events (a click during Pump/PumpNow or in a modal dialog it shows) or from another thread. It
//   is refused, so a click that would re-enter a running pass does nothing.
// Loops that process events while an operation runs do so through Pump/PumpNow, never by calling
// QCoreApplication::processEvents themselves, so that what those events start is seen as re-entry.
#include <atomic>

namespace qv {

class LongOperation {
public:
    LongOperation();
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // False when the start was a re-entry into a running operation; the caller must then return at
    // once.
    bool Started() const { return m_started; }
    // True for a step started inside a running operation.
    bool Nested() const { return m_nested; }

    // Processes pending events, then reports whether the user pressed Escape or a stop was
    // requested since the operation began. Cheap enough to call once per analysis frame.
    bool Pump();

    // Processes every pending event now, however recently the last Pump did, then reports as Pump.
    // For loops whose every step is long (a file of a batch), so that an Escape pressed during one
    // step stops the loop before the next.
    bool PumpNow();

    // True once Escape or a stop request was seen.
    bool Cancelled() const;

    // Asks the running operation to stop at its next Pump (a Stop button, a test, a callback).
    static void RequestCancel();
    static bool IsRunning();

private:
    bool m_started = false;
    bool m_nested = false;
};

// Escape state. The interface's application-wide key filter (platform/ui/interface_services.h)
// signals each Escape press; the engine only reads the state.
void SignalEscape();
bool EscapeSeen();
void ResetEscape();
// Escape presses counted since the program started, never reset: a loop that is no long operation
// itself but whose steps run long operations (which reset the Escape state when they start and end)
// compares the count with the one it started with to see an Escape pressed during any of its steps.
unsigned EscapePresses();

} // namespace qv
