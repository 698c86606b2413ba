#pragma once
// Points of a text edit's viewport for mouse events on its characters. The text is scrolled first so
// that the character's line lies inside the viewport: with another font (a face that fontconfig picks
// for "Times New Roman" or "Arial" on another machine, taller lines), a line visible on one machine can
// lie below a small window's viewport on another, and a press there would make the edit scroll and
// select to the end of the text.
#include <QPointF>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace testkit {

// The viewport point at the middle of the caret placed before the character at `position`, the text
// scrolled to show it; `dx` moves the point sideways (into the character after the caret with dx > 0).
inline QPointF VisibleTextPoint(QTextEdit* edit, int position, qreal dx = 0)
{
    QTextCursor at(edit->document());
    at.setPosition(std::clamp(position, 0, std::max(0, edit->document()->characterCount() - 1)));
    const QRect view = edit->viewport()->rect();
    QRect caret = edit->cursorRect(at);
    if (!view.contains(caret.center())) {
        QScrollBar* vertical = edit->verticalScrollBar();
        vertical->setValue(vertical->value() + caret.center().y() - view.center().y());
        QScrollBar* horizontal = edit->horizontalScrollBar();
        if (caret.center().x() < view.left() || caret.center().x() > view.right())
            horizontal->setValue(horizontal->value() + caret.center().x() - view.center().x());
        caret = edit->cursorRect(at);
    }
    const QPointF point = QPointF(caret.center()) + QPointF(dx, 0);
    EXPECT_TRUE(view.contains(point.toPoint()))
        << "position " << position << " lies outside the text window's viewport (" << view.width() << "x"
        << view.height() << ")";
    return point;
}

} // namespace testkit
