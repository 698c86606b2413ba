// The phone-to-label tables: rows typed from the published tables, checked against the code, and the
// lookup rules (decimal text for unlisted ids, joins, the Japanese and Chinese suffix joins).
#include <gtest/gtest.h>

#include <QSet>

#include "synthesis/phone_ipa.h"

namespace {

struct Row {
    const char* language;
    uint32_t id;
    int next;
    const char* label; // UTF-8
    bool joins;
};

QString Look(const char* language, uint32_t id, int next, bool& joins)
{
    const auto* table = PhoneTableForLanguage(QString::fromLatin1(language));
    EXPECT_NE(table, nullptr) << language;
    return table ? PhoneLabel(*table, id, next, joins) : QString();
}

} // namespace

TEST(PhoneTables, RowsAndJoinsAsPublished)
{
    const Row rows[] = {
        // English (United States), small ids.
        {"language=409", 0, 0, " ", false},
        {"language=409", 7, 0, "_", false},
        {"language=409", 14, 0, "æʊ", false},
        {"language=409", 28, 0, "iː", false},
        {"language=409", 49, 0, "ʒ", false},
        {"language=409", 700, 0, "700", false},
        // Arabic: a + length mark joins; the length mark alone is not listed.
        {"language=401", U'a', 0x2D0, "a:", true},
        {"language=c01", U'a', U'b', "a", false},
        {"language=401", 0x2D0, 0, "720", false},
        {"language=401", U'd', 0x2E4, "dˤ", true},
        // A join whose label equals the ordinary label still joins.
        {"language=c0c", U'd', 0x32A, "d", true},
        {"language=c0c", U'ɛ', 0x303, "~ɛ", true},
        {"language=100c", U'ɛ', 0x303, "ẽ", true},
        {"language=c0c", U'ə', 0, "œ", false},
        // German (Germany): small ids with its oddities; the glottal stop among the control ids.
        {"language=407", 28, 0, "xxxx", false},
        {"language=407", 8, 0, "ʔ", false},
        {"language=407", 52, 0, "ç", false},
        {"language=407", 4, 0, "_", false},
        {"language=807", U't', 0x361, "ts", true},
        {"language=c07", U'ʏ', 0, "ɪ", false},
        // French (France): small ids, the nasal joins on id 9.
        {"language=40c", 10, 9, "ã", true},
        {"language=40c", 16, 9, "ȇ", true},
        {"language=40c", 33, 0, "ʁ", false},
        {"language=40c", 9, 0, " ", false},
        // Dutch: pauses among the control ids; the d + ʒ join only in the Netherlands table.
        {"language=413", 1, 0, "_", false},
        {"language=413", 26, 0, "_", false},
        {"language=413", U'd', U'ʒ', "ɟ", true},
        {"language=813", U'd', U'ʒ', "d", false},
        // English (United Kingdom) and the others sharing its style.
        {"language=809", U'ɪ', 0, "ı", false},
        {"language=809", U'a', 0x361, "aI", true},
        {"language=1009", U'ɻ', 0, "ɹ", false},
        {"language=4009", U't', 0x32A, "tʰ", true},
        // Italian: a join to an empty label, a join on a small id, and rows of both schemes.
        {"language=410", U'r', 0x2D0, "", true},
        {"language=410", U'r', 46, "r", true},
        {"language=410", 0x361, U'i', "i", true},
        {"language=410", 0x361, U'x', "", false},
        {"language=410", 29, 0, "ɶ", false},
        // Spanish (Spain), Indonesian (control ids only), Portuguese (Brazil)'s odd label.
        {"language=c0a", 35, 0, "θ", false},
        {"language=421", 4, 0, "_", false},
        {"language=421", U'a', 0, "97", false},
        {"language=416", 0x303, 0, "771", false},
        // Japanese: katakana rows, then the apostrophe and plus joins for every id.
        {"language=411", U'カ', 0, "ka", false},
        {"language=411", U'カ', 39, "'ka", true},
        {"language=411", U'カ', 43, "ka'", true},
        {"language=411", 700, 43, "700'", true},
        {"language=411", 4, 0, "4", false},
        {"language=411", U'ョ', 0, "so", false},
        // Chinese: pinyin syllables from id 15, tone phones append their digit to any id.
        {"language=804", 15, 0, "a", false},
        {"language=804", 128, 0, "huang", false},
        {"language=804", 140, 0, "huang", false},
        {"language=404", 315, 0, "shaun", false},
        {"language=804", 422, 0, "zuo", false},
        {"language=804", 12, 0, "3", false},
        {"language=804", 700, 10, "7001", true},
        {"language=804", 7, 0, "_", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.language << " id " << r.id << " next " << r.next);
        bool joins = !r.joins; // the flag is cleared on entry
        EXPECT_EQ(Look(r.language, r.id, r.next, joins), QString::fromUtf8(r.label));
        EXPECT_EQ(joins, r.joins);
    }
    // The syllable "ma" followed by tone 3.
    const auto* chinese = PhoneTableForLanguage(QStringLiteral("language=804"));
    ASSERT_NE(chinese, nullptr);
    uint32_t ma = 0;
    for (uint32_t id = 15; id <= 422; ++id) {
        bool j = false;
        if (PhoneToPinyin(*chinese, id, 0, j) == QLatin1String("ma"))
            ma = id;
    }
    ASSERT_NE(ma, 0u);
    bool joins = false;
    EXPECT_EQ(PhoneToPinyin(*chinese, ma, 12, joins), QStringLiteral("ma3"));
    EXPECT_TRUE(joins);
}

TEST(PhoneTables, LanguagesAndTheirTables)
{
    // Every language string of the listing selects a table; Chinese variants without a table and
    // strings in another form select none.
    const char* served[] = {"c01", "401", "402",  "403", "41a", "405", "406", "813", "413", "c09", "1009",
                            "809", "1809", "4009", "409", "40b", "c0c", "100c", "40c", "c07", "807", "407",
                            "408", "40d", "439",  "40e", "421", "410", "412", "43e", "414", "415", "416",
                            "816", "418", "419",  "41b", "424", "c0a", "80a", "41d", "449", "41e", "41f",
                            "42a", "411", "804",  "404"};
    QSet<const void*> tables;
    for (const char* id : served) {
        const auto* t = PhoneTableForLanguage(QStringLiteral("language=") + QLatin1String(id));
        EXPECT_NE(t, nullptr) << id;
        tables.insert(t);
    }
    EXPECT_EQ(tables.size(), 44);
    EXPECT_EQ(qv::phones::kPhoneTableCount, 44u);
    for (const char* none : {"language=c04", "language=1404", "language=40C", "409", "language=0409", ""})
        EXPECT_EQ(PhoneTableForLanguage(QString::fromLatin1(none)), nullptr) << none;

    // Code-point tables are the ones a voice reporting IPA can use.
    const auto uses = [](const char* language) {
        return PhoneTableUsesCodePoints(*PhoneTableForLanguage(QString::fromLatin1(language)));
    };
    EXPECT_TRUE(uses("language=809"));
    EXPECT_TRUE(uses("language=410"));
    EXPECT_FALSE(uses("language=409"));
    EXPECT_FALSE(uses("language=40c"));
    EXPECT_FALSE(uses("language=421"));
    EXPECT_FALSE(uses("language=804"));
    EXPECT_FALSE(uses("language=411"));

    // Every table's rows are sorted (the lookup relies on it) and list each id once.
    for (size_t i = 0; i < qv::phones::kPhoneTableCount; ++i) {
        const auto& t = qv::phones::kPhoneTables[i];
        for (size_t k = 1; k < t.rowCount; ++k)
            EXPECT_LT(t.rows[k - 1].id, t.rows[k].id) << t.name;
    }
}
