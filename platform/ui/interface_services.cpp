/*
 * Connects dialogs and the Escape key to the platform services. One install call registers
 * ShowMessageBox as the presenter and puts a filter on the application object, which turns Escape
 * key presses into SignalEscape calls. ShowMessageBox maps the icon and button groups of the flags
 * to Qt's, runs the box and maps the answer back to an ID code.
 */
#include "platform/ui/interface_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "platform/long_operation.h"
#include "platform/message_box.h"

namespace qv {
namespace {

class EscapeFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            SignalEscape();
        // The event is not consumed, so Escape still reaches the focused widget, for instance to
        // close a dialog.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int ShowMessageBox(const QString& text, unsigned flags, const QString& caption)
{
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Quavelon") : caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    // Ok lands here, also when a box whose only button is Ok is closed with Escape.
    default:
        return IDOK;
    }
}

void InstallInterfaceServices()
{
    static QObject* filter = nullptr;
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A call made before the application exists leaves filter null, so a later call can still
    // install both.
    if (!app || filter)
        return;
    SetMessagePresenter(&ShowMessageBox);
    // The application is the filter's parent and deletes it.
    filter = new EscapeFilter(app);
    app->installEventFilter(filter);
}

} // namespace qv
