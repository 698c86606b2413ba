/*
 * Answers each message box request from one process-wide state. With a presenter installed and
 * recording off, the call goes straight to the presenter; otherwise the text is logged and the
 * answer comes from a queue filled beforehand, or from a default. Stopping the recording leaves
 * both the log and the queue as they are until Clear empties them.
 */
#include "platform/message_box.h"

#include <QtGlobal>
#include <deque>

namespace qv {
namespace {
struct LogState {
    bool recording = false;
    QStringList messages;
    std::deque<int> answers;
    MessagePresenter presenter;
};
LogState& State()
{
    static LogState state;
    return state;
}
} // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    MessagePresenter previous = std::move(State().presenter);
    State().presenter = std::move(presenter);
    return previous;
}

int QvMessageBox(const QString& text, unsigned flags, const QString& caption)
{
    LogState& st = State();
    if (!st.recording && st.presenter)
        return st.presenter(text, flags, caption.isEmpty() ? QStringLiteral("Quavelon") : caption);

    // A headless run has no one to ask: the text goes to the log and to standard error.
    if (!st.recording)
        qWarning("%s", qPrintable(text));
    st.messages.append(text);
    if (!st.answers.empty()) {
        const int a = st.answers.front();
        st.answers.pop_front();
        return a;
    }
    // The low four bits hold the button set and the icon sits above them: MB_YESNO with
    // MB_ICONQUESTION is 0x24, which masks to 4 and yields IDYES.
    const unsigned buttons = flags & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void MessageLog::StartRecording()
{
    State().recording = true;
}
void MessageLog::StopRecording()
{
    State().recording = false;
}
bool MessageLog::IsRecording()
{
    return State().recording;
}
const QStringList& MessageLog::Messages()
{
    return State().messages;
}
void MessageLog::Clear()
{
    State().messages.clear();
    State().answers.clear();
}
void MessageLog::QueueAnswer(int answer)
{
    State().answers.push_back(answer);
}

} // namespace qv
