// Floating windows open beside the pane they work on, never over it while the screen has room.
#include <gtest/gtest.h>

#include "app/ui/floating_place.h"

TEST(FloatingPlace, BesideThePaneWhereTheScreenHasRoomElseHidingTheLeast)
{
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        QRect pane;
        QSize size;
        QRect expected;
    } cases[] = {
        // Room on the right, level with the pane's top.
        {"right", QRect(300, 100, 1000, 400), QSize(500, 300), QRect(1300, 100, 500, 300)},
        // No room on the right: the left.
        {"left", QRect(600, 100, 1300, 400), QSize(500, 300), QRect(100, 100, 500, 300)},
        // Neither side: below, level with the pane's left edge.
        {"below", QRect(100, 50, 1800, 500), QSize(600, 300), QRect(100, 550, 600, 300)},
        // A pane near the bottom: the window slides up along the side to stay on the screen.
        {"right, slid up", QRect(300, 900, 1000, 150), QSize(500, 300), QRect(1300, 780, 500, 300)},
    };
    for (const auto& c : cases) {
        const QRect r = PlaceBeside(c.pane, c.size, screen);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_FALSE(r.intersects(c.pane)) << c.name;
        EXPECT_TRUE(screen.contains(r)) << c.name;
    }
    // A pane filling the screen: the window stays on the screen, at a corner.
    const QRect full = PlaceBeside(screen, QSize(400, 200), screen);
    EXPECT_TRUE(screen.contains(full));
    EXPECT_EQ(full.size(), QSize(400, 200));
    // A pane filling all but a strip at the bottom: the window covers as little of it as it can.
    const QRect pane(0, 0, 1920, 900);
    const QRect low = PlaceBeside(pane, QSize(400, 300), screen);
    EXPECT_TRUE(screen.contains(low));
    EXPECT_EQ(low.bottom(), screen.bottom());
}
