/*
 * Checks how the cursor time and the block duration are written into the text property of named
 * controls. The controls are plain QObjects whose object name is "IDC_" plus the number passed to
 * the call. The cursor test passes the same `last` to each call, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QVariant>

#include "app/clock_format.h"

namespace {
// A window with one control, IDC_1258, whose text the services set.
struct Window {
    QObject window;
    // The window is the parent, so it deletes the control and offers it as a child to search.
    QObject* control = new QObject(&window);
    Window() { control->setObjectName(QStringLiteral("IDC_1258")); }
    QString Text() const { return control->property("text").toString(); }
};
} // namespace

TEST(ClockDisplay, CursorTimeIsSetOnlyWhenItChanges)
{
    Window w;
    int last = 0; // a new document
    // Sample 0 is 0 ms, equal to `last`, so nothing is written.
    EXPECT_FALSE(ShowCursorTimeIfChanged(0, 44100, 0, false, last, &w.window, 1258));
    EXPECT_TRUE(w.Text().isEmpty());
    EXPECT_TRUE(ShowCursorTimeIfChanged(44100, 44100, 0, false, last, &w.window, 1258));
    EXPECT_EQ(w.Text(), QStringLiteral("1.000 s"));
    EXPECT_EQ(last, 1000);
    // A foreign text makes an unwanted second write visible.
    w.control->setProperty("text", QStringLiteral("other"));
    EXPECT_FALSE(ShowCursorTimeIfChanged(44100, 44100, 0, false, last, &w.window, 1258));
    EXPECT_EQ(w.Text(), QStringLiteral("other"));
    // The minutes display changes the form; a section start moves the time.
    EXPECT_TRUE(ShowCursorTimeIfChanged(44100, 44100, 64, true, last, &w.window, 1258));
    // 1 s at the cursor plus the start of 64 s makes 65 s.
    EXPECT_EQ(w.Text(), QStringLiteral("1:05"));
}

TEST(ClockDisplay, BlockDurationGoesToThePagesToo)
{
    Window w;
    QObject annotation, bandPass;
    auto* a = new QObject(&annotation);
    a->setObjectName(QStringLiteral("IDC_2257"));
    auto* b = new QObject(&bandPass);
    b->setObjectName(QStringLiteral("IDC_2270"));
    // 3723045 samples at 1000 Hz are 3723.045 s: 1 h, 2 min and 3.045 s, shown with two decimals.
    EXPECT_EQ(ShowBlockDuration(3723045, 1000, true, &w.window, 1258, &annotation, &bandPass),
              QStringLiteral("1:02:03.04"));
    EXPECT_EQ(w.Text(), QStringLiteral("1:02:03.04"));
    EXPECT_EQ(a->property("text").toString(), QStringLiteral("Block duration: 1:02:03.04"));
    EXPECT_EQ(b->property("text").toString(), QStringLiteral("Block duration: 1:02:03.04"));
    EXPECT_EQ(ShowBlockDuration(1500, 1000, false, &w.window, 1258), QStringLiteral("1.500 s"));
}
