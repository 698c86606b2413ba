// The interface's side of the platform services: Escape pressed anywhere in the application stops
// a long operation, and outside a test recording a message is a real box whose button is the
// answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/long_operation.h"
#include "platform/message_box.h"
#include "platform/ui/interface_services.h"

// The key event goes to a bare QObject that handles no keys, so only something watching events for
// the whole application can turn it into a stop request. Each case has its own operation, which
// ends with the loop body, so the Escape of the first case does not make the second one report a
// stop.
TEST(InterfaceServices, EscapeKeyStopsTheRunningOperation)
{
    const struct {
        const char* name;
        int key;
        bool stops;
    } cases[] = {
        {"Escape", Qt::Key_Escape, true},
        {"another key", Qt::Key_A, false},
    };
    for (const auto& c : cases) {
        qv::LongOperation op;
        ASSERT_TRUE(op.Started()) << c.name;
        QObject target;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
        EXPECT_EQ(op.Pump(), c.stops) << c.name;
    }
}

TEST(InterfaceServices, MessageBoxAnswersWithTheButtonPressed)
{
    const struct {
        unsigned flags;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {qv::MB_YESNOCANCEL | qv::MB_ICONQUESTION, QMessageBox::No, qv::IDNO},
        {qv::MB_YESNOCANCEL, QMessageBox::Cancel, qv::IDCANCEL},
        {qv::MB_OKCANCEL, QMessageBox::Ok, qv::IDOK},
        {qv::MB_YESNO, QMessageBox::Yes, qv::IDYES},
    };
    for (const auto& c : cases) {
        QString caption, text;
        // QvMessageBox blocks until the box closes, so the press has to be queued before the call;
        // the timer then fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            // A box without the expected button is rejected, because otherwise its loop would keep
            // running and the test would hang instead of failing.
            if (QAbstractButton* button = box->button(c.press))
                button->click();
            else
                box->reject();
        });
        qv::MessageLog::Clear();
        qv::MessageLog::StopRecording();
        const int answer = qv::QvMessageBox(QStringLiteral("Save the changes?"), c.flags);
        // Recording resumes before the checks, so later tests get scripted answers again and not
        // real boxes. The empty log below shows that a text put on screen is not logged as well.
        qv::MessageLog::StartRecording();
        EXPECT_EQ(answer, c.answer) << c.flags;
        EXPECT_EQ(caption, QStringLiteral("Quavelon"));
        EXPECT_EQ(text, QStringLiteral("Save the changes?"));
        EXPECT_TRUE(qv::MessageLog::Messages().isEmpty());
    }
}
