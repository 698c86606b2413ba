#pragma once
// Remembers the modifiers held when a button was last pressed with the mouse or the keyboard, so that
// the command the button starts can tell a Ctrl or Shift click by the click itself, not by whatever the
// keyboard holds when the handler runs.
#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

class CClickModifiers final : public QObject {
public:
    explicit CClickModifiers(QAbstractButton* button) : QObject(button) { button->installEventFilter(this); }
    // The modifiers of the click being handled (taken once: a later click without the mouse or the
    // keyboard, as a macro's, has none of them).
    Qt::KeyboardModifiers Take()
    {
        const Qt::KeyboardModifiers held = m_held;
        m_held = {};
        return held | QGuiApplication::queryKeyboardModifiers();
    }
    // The modifiers of the click on button: those its watcher saw, or the keyboard's without one.
    static Qt::KeyboardModifiers Of(QAbstractButton* button)
    {
        for (QObject* child : button->children())
            if (auto* watch = dynamic_cast<CClickModifiers*>(child))
                return watch->Take();
        return QGuiApplication::queryKeyboardModifiers();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_held = static_cast<QMouseEvent*>(event)->modifiers();
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            m_held = static_cast<QKeyEvent*>(event)->modifiers();
        return false;
    }

private:
    Qt::KeyboardModifiers m_held;
};
