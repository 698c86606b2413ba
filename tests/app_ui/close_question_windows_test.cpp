// The question asked before a changed document closes names that document's own sound, whichever
// window is in front: the window closed from behind the other, the one in front, and a new window
// that holds no file, whose question names it by its title. Cancel keeps each window and its change.
#include <QApplication>

#include "app/ui/app_commands.h"
#include "platform/message_box.h"
#include "tests/common/two_window_fixture.h"

namespace {

class CloseQuestionWindows : public TwoWindowTest {};

TEST_F(CloseQuestionWindows, EachWindowsQuestionNamesItsOwnSound)
{
    // A third window made by File > New: a sound no file holds.
    TriggerCommand(ID_FILE_NEW);
    CSplitFrame* third = m_frame->MDIGetActive();
    ASSERT_TRUE(third && third != m_first && third != m_second);
    const QString untitled = third->windowTitle();
    ASSERT_FALSE(untitled.isEmpty());
    Activate(m_first);
    for (CSplitFrame* frame : {m_first, m_second, third}) {
        DocOf(frame).m_audio.Samples()[100] ^= 0x55;
        DocOf(frame).m_audio.NoteSamplesChanged();
        DocOf(frame).SetModifiedFlag(TRUE);
    }
    const struct {
        CSplitFrame* frame;
        QString named;
    } cases[] = {{m_second, m_soundB}, {m_first, m_soundA}, {third, untitled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        qv::MessageLog::Clear();
        qv::MessageLog::QueueAnswer(qv::IDCANCEL);
        EXPECT_FALSE(c.frame->close());
        Settle();
        ASSERT_EQ(qv::MessageLog::Messages().size(), 1) << qPrintable(qv::MessageLog::Messages().join(u'|'));
        const QString question = qv::MessageLog::Messages().front();
        EXPECT_TRUE(question.contains(c.named + u' ')) << qPrintable(question);
        for (const QString& other : {m_soundA, m_soundB})
            if (other != c.named)
                EXPECT_FALSE(question.contains(other)) << qPrintable(question);
        // Cancel: the window and its change stay.
        EXPECT_EQ(m_frame->SplitFrames().size(), 3u);
        EXPECT_TRUE(DocOf(c.frame).IsModified());
    }
    for (CSplitFrame* frame : {m_first, m_second, third})
        DocOf(frame).SetModifiedFlag(FALSE);
}

} // namespace
