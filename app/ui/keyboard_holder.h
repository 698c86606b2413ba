#pragma once
// Where the keyboard goes in the main window: the document window that holds a control, and the
// control of the window in front that takes the keyboard when the one that had it cannot keep it.
// The main window (when it becomes active again) and the setup bar (Tab and Shift+Tab) both use it,
// so that neither brings a document window other than the one in front forward.
#include <QMdiSubWindow>
#include <QWidget>

// The document window that holds a widget of the window `top` (null: none).
inline QMdiSubWindow* KeyboardHolderWindow(QWidget* widget, const QWidget* top)
{
    for (; widget && widget != top; widget = widget->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget))
            return sub;
    return nullptr;
}

// Whether a control can have the keyboard: shown and enabled.
inline bool CanHoldKeyboard(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

// The control of the window in front that takes the keyboard: the one that last had it there, else
// the window itself.
inline QWidget* FrontKeyboardTarget(QMdiSubWindow* front)
{
    QWidget* target = front ? front->focusWidget() : nullptr;
    return CanHoldKeyboard(target) ? target : front;
}
