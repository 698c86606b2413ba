#pragma once
// Long loops on the interface thread (analysis passes, playback, batch work) keep the program alive
// by processing pending events between steps, and stop when the user presses Escape or a stop is
// requested. One LongOperation at a time: a second one started while the first runs is refused,
// so a click that would re-enter a running pass does nothing.
#include <atomic>

namespace qv {

class LongOperation {
public:
    LongOperation();
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // False when another long operation was already running; the caller must then return at once.
    bool Started() const { return m_started; }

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
};

// Escape state. The interface's application-wide key filter (platform/ui/interface_services.h)
// signals each Escape press; the engine only reads the state.
void SignalEscape();
bool EscapeSeen();
void ResetEscape();
// Escape presses counted since the program started, never reset: a loop whose every step runs long
// operations of its own (which reset the Escape state when they start and end) compares the count
// with the one it started with to see an Escape pressed during any of its steps.
unsigned EscapePresses();

} // namespace qv
