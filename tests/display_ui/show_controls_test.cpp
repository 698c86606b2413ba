// Folding and unfolding a group of controls behind its toggle button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "display/ui/show_controls.h"

namespace {
QWidget* Control(QWidget* parent, int id, const QRect& r, const char* prefix = "IDC_")
{
    auto* w = new QPushButton(parent);
    w->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(id));
    w->setGeometry(r);
    return w;
}
} // namespace

TEST(ShowControlsInFrame, FoldsTheControlsCentredInTheFrame)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* frame = new QGroupBox(&dialog);
    frame->setObjectName(QStringLiteral("IDC_1000"));
    frame->setGeometry(10, 10, 200, 100); // x 10 .. 209, y 10 .. 109
    auto* toggle = static_cast<QPushButton*>(Control(&dialog, 1010, QRect(10, 10, 20, 20)));
    struct Case {
        QWidget* control;
        bool folds;
        const char* what;
    };
    // A control nested in a group inside the frame counts by its place in the dialog.
    auto* inner = new QWidget(&dialog);
    inner->setGeometry(100, 40, 80, 40);
    const Case cases[] = {
        {Control(&dialog, 1001, QRect(50, 50, 20, 20)), true, "inside"},
        {Control(&dialog, 1002, QRect(199, 60, 20, 20)), true, "centre one pixel left of the right edge"},
        {Control(&dialog, 1003, QRect(200, 60, 20, 20)), false, "centre on the right edge"},
        {Control(&dialog, 1004, QRect(60, 100, 20, 20)), false, "centre on the bottom edge"},
        {Control(&dialog, 1005, QRect(0, 0, 19, 19)), false, "centre left of and above the frame"},
        {Control(&dialog, 1006, QRect(300, 200, 20, 20)), false, "outside"},
        {Control(&dialog, 99, QRect(50, 50, 20, 20)), false, "an id below 100"},
        {Control(&dialog, 1007, QRect(50, 70, 20, 20), ""), true, "named by its number alone"},
        {Control(inner, 1008, QRect(0, 0, 20, 20)), true, "inside a nested group"},
    };
    const QIcon folded(QPixmap(8, 8)), unfolded(QPixmap(16, 16));

    ASSERT_TRUE(ShowControlsInFrame(&dialog, 1000, 1010, false, folded));
    for (const Case& c : cases)
        EXPECT_EQ(c.control->isHidden(), c.folds) << c.what;
    EXPECT_FALSE(frame->isHidden());
    EXPECT_FALSE(toggle->isHidden());
    EXPECT_EQ(toggle->geometry(), QRect(10, 10, 200, 100)) << "folded, the toggle covers the frame";
    EXPECT_EQ(toggle->icon().cacheKey(), folded.cacheKey());

    ASSERT_TRUE(ShowControlsInFrame(&dialog, 1000, 1010, true, unfolded));
    for (const Case& c : cases)
        EXPECT_FALSE(c.control->isHidden()) << c.what;
    EXPECT_EQ(toggle->geometry(), QRect(10, 10, 20, 20)) << "unfolded, the toggle sits at the corner";
    EXPECT_EQ(toggle->icon().cacheKey(), unfolded.cacheKey());

    // Without the frame nothing changes.
    EXPECT_FALSE(ShowControlsInFrame(&dialog, 4242, 1010, false, folded));
    EXPECT_FALSE(cases[0].control->isHidden());
    EXPECT_EQ(toggle->geometry(), QRect(10, 10, 20, 20));
}
