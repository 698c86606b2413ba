#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "datafiles/text_arena.h"
#include "datafiles/xml_entities.h"

namespace df = qv::datafile;

namespace {

// Zero after the last character, as Qt's own strings have it (utf16() is handed to C interfaces).
bool ZeroTerminated(const QString& s)
{
    return s.utf16()[s.size()] == 0;
}

} // namespace

// Decoding in the arena gives what xml::Decoded gives, for the references and the malformed cases.
TEST(TextArena, DecodeGivesWhatDecodedGives)
{
    const QString cases[] = {
        QStringLiteral("plain"),
        QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"),
        QStringLiteral("&#945;&#x3b1;&#X3B1; &#x1F600; &#128512;"),
        QStringLiteral("Tom & Jerry &; &#; &#x; &#12 &#xD800; &#99999999; &unknown;"),
        QStringLiteral("&"),
        QStringLiteral("&amp"),
        QStringLiteral("\u0283\u00E9 \U0001F600 tail&"),
        QString(3000, u'x') + QStringLiteral("&lt;"), // longer than a quarter of the first block
    };
    df::CTextArena arena;
    std::vector<QString> made;
    for (const QString& c : cases)
        made.push_back(arena.Decode(c));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(made[i], qv::xml::Decoded(cases[i])) << i;
        EXPECT_TRUE(ZeroTerminated(made[i])) << i;
    }
    EXPECT_TRUE(arena.Decode(QStringView()).isEmpty());
    EXPECT_TRUE(arena.Copy(QStringView()).isEmpty());
}

// Strings that share a block behave as separate values: changing one leaves its neighbours as they
// were, and they outlive the arena, across many blocks.
TEST(TextArena, StringsSharingABlockAreIndependentValues)
{
    std::vector<QString> made, expected;
    {
        df::CTextArena arena;
        for (int i = 0; i < 50000; ++i) {
            expected.push_back(QStringLiteral("unit %1 \u03B1").arg(i));
            made.push_back(i % 2 ? arena.Copy(expected.back()) : arena.Decode(expected.back()));
        }
    }
    made[10] += QStringLiteral(" grown past its neighbours' characters");
    expected[10] += QStringLiteral(" grown past its neighbours' characters");
    made[11][0] = u'U';
    expected[11][0] = u'U';
    made[12].truncate(2);
    expected[12].truncate(2);
    made[13].replace(QStringLiteral("unit"), QStringLiteral("segment"));
    expected[13].replace(QStringLiteral("unit"), QStringLiteral("segment"));
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(made[i], expected[i]) << i;
        ASSERT_TRUE(ZeroTerminated(made[i])) << i;
    }

    // The last string left of its block grows in place over the room of the others.
    QString last = made[49999];
    made.clear();
    for (int i = 0; i < 1000; ++i)
        last += QStringLiteral("more ");
    EXPECT_TRUE(last.startsWith(expected[49999]));
    EXPECT_EQ(last.size(), expected[49999].size() + 5000);
    EXPECT_TRUE(ZeroTerminated(last));
}
