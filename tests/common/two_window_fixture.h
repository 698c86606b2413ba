#pragma once
// For pages that keep state: two windows, each with its own sound, and a third sound that File >
// Open can put into the first window. A page test enters its page, switches windows with the
// window area (as a click on a window does), opens the other sound through the menu command, leaves
// the page, and checks that each document holds what it held.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "app/ui/app_commands.h"
#include "app/ui/main_frame.h"
#include "app/ui/quavelon_doc.h"
#include "app/ui/split_frame.h"
#include "tests/common/frame_fixture.h"
#include "tests/common/signal_kit.h"

class TwoWindowTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        OpenFrame(QRect(0, 0, 1600, 1000));
        if (HasFatalFailure())
            return;
        AnswerFileDialogsFromQueue();
        ShowFrame(FrameSize());
        m_first = m_split;
        m_soundA = MakeSound(QStringLiteral("first.wav"), 180.0, 1.5);
        m_soundB = MakeSound(QStringLiteral("second.wav"), 240.0, 2.0);
        m_soundC = MakeSound(QStringLiteral("third.wav"), 300.0, 1.0);
        OpenByMenu(m_soundA);
        m_second = m_frame->OpenSplitFrame();
        ASSERT_NE(m_second, nullptr);
        OpenByMenu(m_soundB);
        Settle();
        ASSERT_EQ(DocOf(m_first).m_strWaveFile, m_soundA);
        ASSERT_EQ(DocOf(m_second).m_strWaveFile, m_soundB);
    }

    // The main window's size. Each repaint of the panes costs in proportion to their width: a test
    // that looks at no pane's drawing can take a smaller window.
    virtual QSize FrameSize() const { return QSize(1400, 900); }

    // A mono 16-bit sine of the given frequency at 22,050 Hz, written into the test's folder.
    QString MakeSound(const QString& name, double hz, double seconds, int rate = 22050)
    {
        const QString path = QDir(m_dir).filePath(name);
        EXPECT_TRUE(testkit::WriteWave16(path.toStdString(), testkit::Sine(hz, seconds, rate), rate));
        return path;
    }

    // File > Open (the menu's action) into the window in front, its dialog answered with path.
    void OpenByMenu(const QString& path)
    {
        m_answers.push_back(path);
        TriggerCommand(ID_FILE_OPEN);
        Settle();
    }

    // Runs a registered command as its menu or toolbar action does.
    void TriggerCommand(int id)
    {
        auto* action = m_frame->findChild<QAction*>(QStringLiteral("ID_%1").arg(id));
        if (action)
            action->trigger();
        else
            m_frame->OnCommand(id);
        Settle();
    }

    // Brings a window to the front through the window area, as a click on it does.
    void Activate(CSplitFrame* frame)
    {
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        Settle();
        ASSERT_EQ(m_frame->MDIGetActive(), frame);
    }

    static CQuavelonDoc& DocOf(CSplitFrame* frame) { return *frame->GetDocument(); }

    static void Settle()
    {
        for (int k = 0; k < 5; ++k) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    CSplitFrame* m_first = nullptr;
    CSplitFrame* m_second = nullptr;
    QString m_soundA, m_soundB, m_soundC;
};
