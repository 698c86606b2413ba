#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <deque>

namespace qv {
namespace {
struct LogState {
    bool recording = false;
    QStringList messages;
    std::deque<int> answers;
};
LogState& State()
{
    static LogState state;
    return state;
}
} // namespace

int QvMessageBox(const QString& text, unsigned flags, const QString& caption)
{
    LogState& st = State();
    const unsigned buttons = flags & 0xF;
    if (st.recording || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        st.messages.append(text);
        if (!st.answers.empty()) {
            int a = st.answers.front();
            st.answers.pop_front();
            return a;
        }
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
    }

    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Quavelon") : caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (buttons) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

void MessageLog::StartRecording() { State().recording = true; }
void MessageLog::StopRecording() { State().recording = false; }
bool MessageLog::IsRecording() { return State().recording; }
const QStringList& MessageLog::Messages() { return State().messages; }
void MessageLog::Clear()
{
    State().messages.clear();
    State().answers.clear();
}
void MessageLog::QueueAnswer(int answer) { State().answers.push_back(answer); }

} // namespace qv
