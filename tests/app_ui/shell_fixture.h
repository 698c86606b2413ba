#pragma once
// A main frame for widget tests: no splash, a desktop of a chosen size, torn down after each test.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/ui/main_frame.h"
#include "app/ui/setup_page.h"
#include "app/ui/splash.h"
#include "platform/message_box.h"
#include "platform/profile.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplash(false);
        qv::MessageLog::Clear();
    }
    void TearDown() override
    {
        m_frame.reset();
        QApplication::processEvents();
    }
    CMainFrame& Frame(const QRect& desktop = QRect(0, 0, 1600, 1000))
    {
        m_frame = std::make_unique<CMainFrame>(desktop);
        return *m_frame;
    }
    std::unique_ptr<CMainFrame> m_frame;
};
