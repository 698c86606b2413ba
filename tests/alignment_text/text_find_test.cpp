// The text window's Find command: occurrences searched down from a position or up to one, with the
// match-case and whole-word options.
#include <gtest/gtest.h>

#include "alignment/concordance_search.h"

TEST(TextFind, DownUpCaseAndWholeWord)
{
    // "le" at 0, 9, 14 (inside "soleil"), 20 (start of "lequel") and 28.
    const QString text = QStringLiteral("Le vent$ le soleil$ lequel$ le");
    struct Case {
        const char* needle;
        int from, to;
        bool down, matchCase, wholeWord;
        int expected;
    };
    const Case cases[] = {
        {"le", 0, 100, true, false, false, 0},   // case ignored: "Le"
        {"le", 0, 100, true, true, false, 9},    // exact case
        {"le", 1, 100, true, false, false, 9},   // the next one after the first
        {"le", 10, 100, true, false, true, 28},  // "soleil" and "lequel" are not whole words
        {"le", 10, 100, true, false, false, 14}, // inside "soleil"
        {"le", 0, 8, false, false, false, 0},    // up: the last in [0, 8)
        {"le", 0, 27, false, false, false, 20},  // up: "lequel"
        {"le", 0, 27, false, false, true, 9},    // up, whole words only
        {"le", 0, 10, false, false, false, 0},   // an occurrence crossing the range's end is not taken
        {"xyz", 0, 100, true, false, false, -1}, {"", 0, 100, true, false, false, -1},
        {"le", 40, 100, true, false, false, -1}, // past the end
        {"le", -5, 2, true, false, false, 0},    // clipped
        {"le", 5, 3, false, false, false, -1},   // empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needle << " [" << c.from << ", " << c.to << ") down " << c.down
                                        << " case " << c.matchCase << " word " << c.wholeWord);
        EXPECT_EQ(CConcordanceSearch::FindOccurrence(text, QString::fromLatin1(c.needle), c.from, c.to,
                                                     c.down, c.matchCase, c.wholeWord),
                  c.expected);
    }
}
