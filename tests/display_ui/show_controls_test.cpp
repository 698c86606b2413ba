// Folding and unfolding a group of controls behind its toggle button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/show_controls.h"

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

// Frames placed by a layout fold what is laid out in them, however the layout has placed them
// (even before the page was ever shown): a titled group keeps its title, an untitled frame goes
// whole and gives its controls back as the page left them.
TEST(ShowControlsInFrame, FoldsFramesPlacedByALayout)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    // A titled, checkable group that is its own toggle, nested one layout deep.
    auto* titled = new QGroupBox(QStringLiteral("Image"), &page);
    titled->setObjectName(QStringLiteral("IDC_2582"));
    titled->setCheckable(true);
    auto* titledLayout = new QVBoxLayout(titled);
    auto* slider = new QPushButton(QStringLiteral("a"), titled);
    auto* caption = new QPushButton(QStringLiteral("b"), titled);
    titledLayout->addWidget(slider);
    titledLayout->addWidget(caption);
    row->addWidget(titled);

    // An untitled frame under a header toggle; one control the page keeps hidden.
    auto* header = new QToolButton(&page);
    header->setObjectName(QStringLiteral("IDC_2605"));
    auto* frame = new QWidget(&page);
    frame->setObjectName(QStringLiteral("IDC_2606"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* shown = new QPushButton(frame);
    auto* keptHidden = new QPushButton(frame);
    frameLayout->addWidget(shown);
    frameLayout->addWidget(keptHidden);
    keptHidden->hide();
    layout->addWidget(header);
    layout->addWidget(frame);
    // A control outside both frames.
    auto* outside = new QPushButton(&page);
    outside->setObjectName(QStringLiteral("IDC_1000"));
    layout->addWidget(outside);

    int toggled = 0;
    QObject::connect(titled, &QGroupBox::toggled, [&toggled] { ++toggled; });
    const QIcon arrow = FoldArrowIcon(header, false);
    ASSERT_FALSE(arrow.isNull());

    struct Step {
        int frame, toggle;
        bool show;
    };
    const Step steps[] = {{2582, 2582, false}, {2606, 2605, false}, {2582, 2582, true}, {2606, 2605, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.frame << (s.show ? " unfolded" : " folded"));
        ASSERT_TRUE(ShowControlsInFrame(&page, s.frame, s.toggle, s.show, s.frame == 2606 ? arrow : QIcon()));
        if (s.frame == 2582) {
            EXPECT_FALSE(titled->isHidden()) << "the titled group stays as its title";
            EXPECT_EQ(slider->isHidden(), !s.show);
            EXPECT_EQ(caption->isHidden(), !s.show);
            EXPECT_EQ(titled->isChecked(), s.show) << "its own check box follows the fold";
        } else {
            EXPECT_EQ(frame->isHidden(), !s.show);
            EXPECT_FALSE(shown->isHidden()) << "the controls go with their frame";
            EXPECT_TRUE(keptHidden->isHidden());
            EXPECT_FALSE(header->isHidden());
            EXPECT_EQ(header->icon().cacheKey(), arrow.cacheKey());
        }
        EXPECT_FALSE(outside->isHidden());
    }
    // The page hears of no toggle it did not make.
    EXPECT_EQ(toggled, 0);
    // Unfolded, the kept-hidden control is still hidden.
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(keptHidden->isHidden());
    // A null image leaves the toggle's image.
    ASSERT_TRUE(ShowControlsInFrame(&page, 2606, 2605, false, QIcon()));
    EXPECT_EQ(header->icon().cacheKey(), arrow.cacheKey());
}
