// The time arithmetic of transcription on the fly and the search of the segment heard in the
// aligned text.
#include <gtest/gtest.h>

#include "alignment/karaoke.h"
#include "alignment/on_the_fly.h"

#include <QString>

TEST(OnTheFly, WordsClosedByOneClickShareTheElapsedTime)
{
    struct Case {
        int64_t s, position;
        int n;
        std::vector<int64_t> ends;
    };
    const Case cases[] = {
        {1000, 1300, 3, {1100, 1233, 1300}}, // each word's end is the next one's start
        {1000, 1300, 1, {1300}},
        {0, 900, 2, {450, 900}},
        {1000, 1002, 3, {1000 + 0, 1001, 1002}}, // too little time: the first word ends where it starts
        {1000, 1000, 2, {}},                     // the position has not passed the boundary
        {1000, 900, 1, {}},
        {1000, 1300, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ".." << c.position << " / " << c.n);
        EXPECT_EQ(OnTheFlyWordEnds(c.s, c.position, c.n), c.ends);
    }
}

TEST(OnTheFly, SegmentsFollowTheBoundaryAndTheFirstStartsAt50ms)
{
    const uint32_t rate = 16000;
    int64_t boundary = 0;
    OnTheFlySegment segment;
    // The first segment starts at 50 ms, not at 0.
    ASSERT_TRUE(NextOnTheFlySegment(boundary, 8000, 1, 1, rate, segment));
    EXPECT_EQ(segment.start, 800);
    EXPECT_EQ(segment.end, 8000);
    EXPECT_EQ(boundary, 8000);
    // Three words closed at 8300 after a boundary at 8000 (the project's 1000/1300 case, shifted).
    std::vector<int64_t> ends;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(NextOnTheFlySegment(boundary, 8300, k, 3, rate, segment));
        EXPECT_EQ(segment.start, k == 1 ? 8000 : ends.back());
        ends.push_back(segment.end);
    }
    EXPECT_EQ(ends, (std::vector<int64_t>{8100, 8233, 8300}));
    // Nothing more until the position moves on; the boundary stays.
    EXPECT_FALSE(NextOnTheFlySegment(boundary, 8300, 1, 1, rate, segment));
    EXPECT_EQ(boundary, 8300);
    // A first segment closed inside its first 50 ms would run backwards: none is made.
    int64_t fresh = 0;
    EXPECT_FALSE(NextOnTheFlySegment(fresh, 500, 1, 1, rate, segment));
    EXPECT_EQ(fresh, 0);
}

TEST(OnTheFly, KeyMadeSegmentsAreNumbered)
{
    EXPECT_EQ(OnTheFlyLabel(1), QStringLiteral("T0001"));
    EXPECT_EQ(OnTheFlyLabel(42), QStringLiteral("T0042"));
    EXPECT_EQ(OnTheFlyLabel(12345), QStringLiteral("T12345"));
}

// The next key-made label follows the provisional labels a layer holds already; other labels
// ("Tom", "T12", a word) do not count.
TEST(OnTheFly, KeyMadeLabelsFollowTheLayersLabels)
{
    struct Case {
        int count;
        QStringList labels;
        int expected;
    };
    const Case cases[] = {
        {0, {}, 0},
        {0, {QStringLiteral("T0001")}, 1},
        {2, {QStringLiteral("T0001")}, 2},
        {0, {QStringLiteral("T0003"), QStringLiteral(" T0007 "), QStringLiteral("T0002")}, 7},
        {0, {QStringLiteral("Tom"), QStringLiteral("T12"), QStringLiteral("T00x1"), QStringLiteral("hello")}, 0},
        {1, {QStringLiteral("T+0005"), QStringLiteral("T-0005")}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastOnTheFlyCount(c.count, c.labels), c.expected) << c.labels.join(u',').toStdString();
}

TEST(OnTheFly, AClickSelectsTheWordUpToTheSeparatorThatClosesIt)
{
    const QString longWord(400, u'x');
    struct Case {
        QString text;
        int at;
        int start, end;
    };
    const Case cases[] = {
        {QStringLiteral("one two$ three"), 5, 4, 7},     // back to the blank, on to the separator
        {QStringLiteral("one two$ three"), 10, 9, 13},   // no separator after: the last character
        {QStringLiteral("word$"), 2, 0, 4},              // no blank before: the text's start
        {longWord + QStringLiteral(" a$"), 150, 150, 150}, // neither found within 132 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        int start = c.at, end = c.at;
        ExpandSelectionToWord(c.text, u'$', start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(OnTheFly, AHeaderTypedSinceTheLastSeparatorClosesTheGroupBeforeIt)
{
    struct Case {
        const char* text;
        int from, p;
        const char* closed;
        std::vector<int> placed;
    };
    // The text as the model reads it: "*D-NL:" stands as "*D NL:", "*W-FR-w:" as "*W FR w:".
    const Case cases[] = {
        // The words before the new header get a separator of their own.
        {"one$ two\n\n*L 2: three four", 4, 22, "one$ two$\n*L 2: three four", {8}},
        // A header already closed by a separator is left alone.
        {"one$ two$ \n\n*L 2: three", 4, 20, "one$ two$ \n\n*L 2: three", {}},
        // A header before the last separator is not looked at.
        {"*L 1: one$ two", 10, 13, "*L 1: one$ two", {}},
        // Two headers: each closes its group.
        {"a b\n*L 2: c\n*L 3: d", 0, 19, "a b$*L 2: c$*L 3: d", {3, 11}},
        // Headers of any length in the group list: a translation's and a word-mode transcription's.
        {"one two\n\n*D NL: een twee", 0, 20, "one two$\n*D NL: een twee", {7}},
        {"a\n*W FR w: b c", 0, 13, "a$*W FR w: b c", {1}},
        // A colon in the words after a long header does not make a header of its own.
        {"x$ *W FR w: y: z", 2, 15, "x$ *W FR w: y: z", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        QString attributes(text.size(), u' ');
        CAlignedTextModel model(&text, &attributes);
        model.BuildGroupList({QStringLiteral("L 1"), QStringLiteral("L 2"), QStringLiteral("L 3"),
                              QStringLiteral("D-NL"), QStringLiteral("W-FR-w")});
        EXPECT_EQ(CloseGroupsBeforeHeaders(model, c.from, c.p), c.placed);
        EXPECT_EQ(text, QString::fromLatin1(c.closed));
    }
    // Comments between the words and the header are passed over.
    QString text = QStringLiteral("w [c]\n*L 2: x");
    QString attributes = QStringLiteral("  CCC        ");
    CAlignedTextModel model(&text, &attributes);
    model.BuildGroupList({QStringLiteral("L 1"), QStringLiteral("L 2")});
    EXPECT_EQ(CloseGroupsBeforeHeaders(model, 0, 12), std::vector<int>{1});
    EXPECT_EQ(text, QStringLiteral("w$[c]\n*L 2: x"));
}

TEST(KaraokeText, TheRangeOfASegmentIsTheTextBeforeItsSeparator)
{
    //                     0         1         2         3         4         5
    //                     0123456789012345678901234567890123456789012345678901234
    const QString text = QStringLiteral("\n\n*L 1: one$ two$ three$\n\n*L 2: alpha$ beta$");
    const QStringList headers = {QStringLiteral("*L 1:"), QStringLiteral("*L 2:")};
    struct Case {
        int g, n;
        TextRange range;
    };
    const Case cases[] = {
        {0, 0, {8, 11}},  // after the header and its blank
        {0, 1, {12, 16}},
        {0, 2, {17, 23}},
        {1, 0, {32, 37}},
        {1, 1, {38, 43}},
        {1, 2, {38, 44}}, // no such segment: the last separator's range
        {5, 0, {38, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g << "/" << c.n);
        EXPECT_EQ(FindSegmentTextRange(text, headers, c.g, c.n), c.range);
    }
    EXPECT_EQ(FindSegmentTextRange(QStringLiteral("no separator"), headers, 0, 0), TextRange{});
    EXPECT_EQ(FindSegmentTextRange(QString(), headers, 0, 0), TextRange{});
    EXPECT_EQ(GroupBeforePosition(text, headers, 20), 0);
    EXPECT_EQ(GroupBeforePosition(text, headers, 40), 1);
    EXPECT_EQ(GroupBeforePosition(text, headers, 1), -1);
    EXPECT_EQ(GroupBeforePosition(text, headers, int(text.size())), -1);
}

TEST(KaraokeText, EachSegmentIsFoundOnceFirstRowFirst)
{
    std::vector<KaraokeRow> rows(3);
    rows[0].items = {{0.0, 1.0}, {1.0, 2.0}};
    // Row 1 does not take part; row 2 overlaps row 0.
    rows[2].items = {{0.5, 1.5}, {2.0, 3.0}};
    struct Case {
        double t, lastShownEnd;
        bool found;
        int row, item;
    };
    const Case cases[] = {
        {0.5, 0.0, true, 0, 0},
        {1.0, 0.0, true, 0, 0},  // an end belongs to its segment
        {1.2, 0.0, true, 0, 1},  // the first row holding the time wins
        {1.2, 1.2, false, -1, -1}, // already shown
        {0.7, 1.0, false, -1, -1},
        {2.5, 2.0, true, 2, 1},
        {3.5, 0.0, false, -1, -1},
        {0.0, -1.0, false, -1, -1}, // a start does not belong to its segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " after " << c.lastShownEnd);
        int row = -1, item = -1;
        EXPECT_EQ(FindHeardSegment(rows, c.t, c.lastShownEnd, row, item), c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(item, c.item);
    }
}
