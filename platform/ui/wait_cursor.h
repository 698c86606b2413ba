#pragma once
// The wait cursor over the whole program while an object of this class lives. Without a widget
// application (engine tests, command-line tools) it does nothing.
#include <QApplication>

class CWaitCursor {
public:
    CWaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_bSet = true;
        }
    }
    ~CWaitCursor()
    {
        if (m_bSet)
            QApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bSet = false;
};
