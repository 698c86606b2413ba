/*
 * Shows or hides the dialog controls that lie inside a frame control and resizes the toggle to
 * match. ShowControlsInFrame finds the frame and the toggle through DialogControl, reads the ids
 * of the other widgets back from their object names, and compares rectangles after mapping them
 * all into dialog coordinates, so controls with different parents can be compared.
 */
#include "display/ui/show_controls.h"

#include <QAbstractButton>
#include <QIcon>
#include <QRect>
#include <QWidget>

namespace {
// The id of a control named "IDC_<id>" or "<id>", 0 for any other name.
int ControlId(const QWidget* w)
{
    QString name = w->objectName();
    if (name.startsWith(QLatin1String("IDC_")))
        name = name.mid(4);
    // Names that are not numbers give 0, which the range test in ShowControlsInFrame rejects, so
    // unnamed helper widgets are left alone.
    bool ok = false;
    const int id = name.toInt(&ok);
    return ok ? id : 0;
}

// A control's rectangle in the dialog's coordinates, with exclusive right and bottom edges.
struct Edges {
    int left, top, right, bottom;
};
Edges EdgesIn(QWidget* dialog, QWidget* w)
{
    const QPoint topLeft = w->mapTo(dialog, QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}
} // namespace

// The "IDC_" form is tried first and wins if both names exist.
QWidget* DialogControl(QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    if (auto* w = dialog->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id)))
        return w;
    return dialog->findChild<QWidget*>(QString::number(id));
}

bool ShowControlsInFrame(QWidget* dialog, int frameId, int toggleId, bool show, const QIcon& icon)
{
    QWidget* frame = DialogControl(dialog, frameId);
    if (!frame)
        return false;
    const Edges f = EdgesIn(dialog, frame);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const int id = ControlId(w);
        if (id < 100 || id > 63999 || id == frameId || id == toggleId)
            continue;
        const Edges r = EdgesIn(dialog, w);
        // In a frame from 10 to 110, a label from 90 to 130 has its centre at 110 and is therefore
        // not touched, though it overlaps the frame.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (cx >= f.left && cx < f.right && cy >= f.top && cy < f.bottom)
            w->setVisible(show);
    }
    if (QWidget* toggle = DialogControl(dialog, toggleId)) {
        const QRect place = show ? QRect(f.left, f.top, 20, 20)
                                 : QRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
        // The toggle is placed in its parent's coordinates.
        QWidget* parent = toggle->parentWidget();
        const QPoint origin = parent && parent != dialog ? parent->mapFrom(dialog, place.topLeft()) : place.topLeft();
        toggle->setGeometry(QRect(origin, place.size()));
        // The unfolded toggle shares the frame's corner and the folded one covers the whole frame,
        // so it must be on top to be seen and clicked.
        toggle->raise();
        if (auto* button = qobject_cast<QAbstractButton*>(toggle))
            button->setIcon(icon);
        toggle->update();
    }
    return true;
}
