/*
 * Folds a frame's controls away or brings them back, and gives the toggle its new image. The
 * public entry resolves ids to widgets and then takes one of two ways: a frame held by its
 * parent's layout is folded through widget parentage, a frame placed by hand through geometry, by
 * testing where the centre of each control lies. No record of the fold is kept here, so the caller
 * passes the wanted state with each call.
 */
#include "app/ui/show_controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {
// The id of a control named "IDC_<id>" or "<id>", 0 for any other name.
int ControlId(const QWidget* w)
{
    QString name = w->objectName();
    if (name.startsWith(QLatin1String("IDC_")))
        name = name.mid(4);
    // A name whose rest is not a number gives 0, which lies below the 100 that FoldPlacedFrame
    // asks for, so such a control is not folded by position.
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

bool LayoutHolds(const QLayout* layout, const QWidget* w)
{
    if (!layout)
        return false;
    // Nested layouts are searched as well; item->layout() is null for a widget or a spacer, and
    // the check above ends the recursion there.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || LayoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// The frame is placed by its parent's layout.
bool LaidOut(const QWidget* frame)
{
    const QWidget* parent = frame->parentWidget();
    return parent && LayoutHolds(parent->layout(), frame);
}

// The frame shows a caption of its own while folded.
bool HasOwnCaption(const QWidget* frame)
{
    const auto* group = qobject_cast<const QGroupBox*>(frame);
    return group && !group->title().isEmpty();
}

void SetToggleImage(QWidget* toggle, const QIcon& icon)
{
    auto* button = qobject_cast<QAbstractButton*>(toggle);
    if (button && !icon.isNull())
        button->setIcon(icon);
}

void FoldLaidOutFrame(QWidget* frame, QWidget* toggle, bool show, const QIcon& icon)
{
    if (HasOwnCaption(frame)) {
        // Direct children are enough, since deeper widgets disappear and return with their parent.
        // Child windows, such as a dialog owned by the frame, are passed over.
        for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != toggle && !w->isWindow())
                w->setVisible(show);
    } else {
        // Hidden whole, the frame takes its controls with it and gives them back as they were
        // (a control the page keeps hidden stays hidden).
        frame->setVisible(show);
    }
    if (toggle == frame) {
        if (auto* group = qobject_cast<QGroupBox*>(frame); group && group->isCheckable()) {
            // Without the blocker, a page that folds from the toggled signal would be called again
            // from here.
            const QSignalBlocker quiet(group);
            group->setChecked(show);
        }
        return;
    }
    if (toggle) {
        SetToggleImage(toggle, icon);
        toggle->raise();
        toggle->update();
    }
}

void FoldPlacedFrame(QWidget* dialog, QWidget* frame, QWidget* toggle, bool show, const QIcon& icon)
{
    const Edges f = EdgesIn(dialog, frame);
    // The search goes through all levels, so a control nested in another container is found too;
    // that is why rectangles are compared in the dialog's coordinates.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const int id = ControlId(w);
        if (id < 100 || id > 63999 || w == frame || w == toggle)
            continue;
        const Edges r = EdgesIn(dialog, w);
        // A control from x = 10 to 90 has its centre at 50: a frame spanning 0 to 50 leaves it
        // out, while one starting at 50 takes it, so neighbours sharing an edge do not both claim
        // it.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (cx >= f.left && cx < f.right && cy >= f.top && cy < f.bottom)
            w->setVisible(show);
    }
    if (!toggle)
        return;
    // Only the toggle changes size; the frame keeps its rectangle, so the next call measures the
    // same area.
    const QRect place =
        show ? QRect(f.left, f.top, 20, 20) : QRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
    // The toggle is placed in its parent's coordinates.
    QWidget* parent = toggle->parentWidget();
    // With the frame at (50, 60) in the dialog and the toggle's parent at (30, 40), the toggle
    // goes to (20, 20).
    const QPoint origin =
        parent && parent != dialog ? parent->mapFrom(dialog, place.topLeft()) : place.topLeft();
    toggle->setGeometry(QRect(origin, place.size()));
    toggle->raise();
    SetToggleImage(toggle, icon);
    toggle->update();
}
} // namespace

QIcon FoldArrowIcon(const QWidget* toggle, bool open)
{
    if (!toggle)
        return QIcon();
    const int side = toggle->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, toggle);
    const qreal ratio = toggle->devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones: a side of 16 at ratio 1.5
    // gives 24 x 24 pixels, still painted as 16 x 16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(toggle);
    option.rect = QRect(0, 0, side, side);
    toggle->style()->drawPrimitive(open ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                                   &option, &painter, toggle);
    painter.end();
    return QIcon(pixmap);
}

QWidget* DialogControl(QWidget* dialog, int id)
{
    if (!dialog)
        return nullptr;
    // The prefixed name wins when both forms exist.
    if (auto* w = dialog->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id)))
        return w;
    return dialog->findChild<QWidget*>(QString::number(id));
}

bool ShowControlsInFrame(QWidget* dialog, int frameId, int toggleId, bool show, const QIcon& icon)
{
    return ShowControlsInFrame(dialog, DialogControl(dialog, frameId), DialogControl(dialog, toggleId), show,
                               icon);
}

bool ShowControlsInFrame(QWidget* dialog, QWidget* frame, QWidget* toggle, bool show, const QIcon& icon)
{
    if (!dialog || !frame)
        return false;
    if (LaidOut(frame))
        FoldLaidOutFrame(frame, toggle, show, icon);
    else
        FoldPlacedFrame(dialog, frame, toggle, show, icon);
    return true;
}
