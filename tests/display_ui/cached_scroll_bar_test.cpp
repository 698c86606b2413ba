// The analysis pane's scroll bar drawn from a kept picture: the same pixels as a plain scroll bar in
// every state it is drawn in, drawn through the style again only when something it shows changed.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include "display/ui/render_scroll_bar.h"

namespace {
// A parent holding a plain and a kept-picture scroll bar with the same settings, each rendered alone.
struct Bars {
    QWidget parent;
    QScrollBar* plain = new QScrollBar(Qt::Horizontal, &parent);
    CCachedScrollBar* cached = new CCachedScrollBar(Qt::Horizontal, &parent);

    Bars()
    {
        parent.resize(900, 40);
        for (QScrollBar* b : {plain, static_cast<QScrollBar*>(cached)})
            b->setGeometry(30, 0, 860, 10);
    }
    void Set(int maximum, int page, int value, bool enabled = true)
    {
        for (QScrollBar* b : {plain, static_cast<QScrollBar*>(cached)}) {
            b->setRange(0, maximum);
            b->setPageStep(page);
            b->setValue(value);
            b->setEnabled(enabled);
        }
    }
    static QImage Render(QScrollBar* b)
    {
        QImage image(b->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 180, 160));
        b->render(&image);
        return image;
    }
};

TEST(CachedScrollBar, SamePixelsAsAPlainScrollBar)
{
    Bars bars;
    struct State {
        int maximum, page, value;
        bool enabled;
    };
    const State states[] = {{0, 1, 0, true}, {1000, 100, 0, true}, {1000, 100, 450, true},
                            {1000, 100, 1000, true}, {50000, 10, 25000, true}, {1000, 100, 450, false}};
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << "range " << s.maximum << " page " << s.page << " value " << s.value
                                        << (s.enabled ? "" : " disabled"));
        bars.Set(s.maximum, s.page, s.value, s.enabled);
        const QImage expected = Bars::Render(bars.plain);
        EXPECT_EQ(Bars::Render(bars.cached), expected);
        EXPECT_EQ(Bars::Render(bars.cached), expected); // from the kept picture
    }
}

TEST(CachedScrollBar, DrawnThroughTheStyleOnlyWhenItsStateChanges)
{
    Bars bars;
    bars.Set(1000, 100, 200);
    Bars::Render(bars.cached);
    const int first = bars.cached->StyleDraws();
    for (int k = 0; k < 5; ++k)
        Bars::Render(bars.cached);
    EXPECT_EQ(bars.cached->StyleDraws(), first);
    bars.Set(1000, 100, 300); // the thumb moves
    const QImage moved = Bars::Render(bars.cached);
    EXPECT_EQ(bars.cached->StyleDraws(), first + 1);
    EXPECT_EQ(moved, Bars::Render(bars.plain));
    bars.cached->resize(700, 10); // a new width
    bars.plain->resize(700, 10);
    EXPECT_EQ(Bars::Render(bars.cached), Bars::Render(bars.plain));
    EXPECT_EQ(bars.cached->StyleDraws(), first + 2);
}
} // namespace
