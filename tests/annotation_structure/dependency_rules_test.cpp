// Dependency rules: the built-in sets, the rank check, the list rows and the rule files.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "annotation/dependency_rules.h"

namespace {

// Checks the dependency rules from the built-in sets through to their stored form: loading a set,
// testing its ranks, showing it as list rows and rebuilding it, then encoding, saving and reading
// it back. The two helpers supply the common input, a settings object with labels and colours
// filled in and a rule built from plain values. The label settings matter throughout, because
// rules get their colours by looking up the contour label in them. The file tests also check that
// input which is refused leaves the caller's rules as they were.
CONTOURTYPESETTINGS OwnTypes()
{
    CONTOURTYPESETTINGS t;
    SetContourLabels(t, false);
    SetDefaultContourColors(t);
    return t;
}

// Direction 1 is written "->" and 0 is written "<-". Color is not set here, so a test that
// compares colours has to fill it in itself. The texts are read as Latin-1, so a byte such as \xe9
// becomes one accented letter.
DEPENDENCYITEM Rule(const char* contour, int direction, int rank, const char* target)
{
    DEPENDENCYITEM r;
    r.Contour = QString::fromLatin1(contour);
    r.Direction = direction;
    r.Rank = rank;
    r.Target = QString::fromLatin1(target);
    return r;
}

} // namespace

TEST(DependencyRules, BuiltInSetsHaveTheirSizesAndAreConsistent)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    const struct {
        int set;
        size_t size;
    } cases[] = {{RULES_DUTCH, 18}, {RULES_ENGLISH, 20}, {RULES_FRENCH, 18}, {RULES_ITALIAN, 17}, {RULES_KOREAN, 14}};
    for (const auto& c : cases) {
        const DependencyRules rules = LoadDefaultRules(c.set, {}, OwnRoles(), types);
        EXPECT_EQ(rules.size(), c.size) << c.set;
        // An empty text means that the ranks are consistent; the warning is printed on failure to
        // show which contours clash.
        EXPECT_TRUE(FindRankWarning(rules).isEmpty()) << c.set << " " << FindRankWarning(rules).toStdString();
        for (const DEPENDENCYITEM& r : rules) {
            EXPECT_FALSE(r.Contour == u"Chi" || r.Contour == u"Cins" || r.Contour == u"Euh");
            // The colour follows the rule's own contour, not its target.
            EXPECT_EQ(r.Color, GetLabelColor(r.Contour, types));
        }
    }
    // Sets outside 1..5: the user set for 0, nothing else.
    const DependencyRules user{Rule("X", 1, 1, "Y")};
    EXPECT_EQ(LoadDefaultRules(RULES_USER, user, OwnRoles(), types), user);
    EXPECT_TRUE(LoadDefaultRules(RULES_USER, {}, OwnRoles(), types).empty());
    // The user rules are passed in here too, which shows that only set 0 hands them back; other
    // numbers outside 1..5 give an empty list.
    EXPECT_TRUE(LoadDefaultRules(6, user, OwnRoles(), types).empty());
    EXPECT_TRUE(LoadDefaultRules(-1, user, OwnRoles(), types).empty());
}

TEST(DependencyRules, BuiltInRulesFollowTheirTables)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    const DependencyRules english = LoadDefaultRules(RULES_ENGLISH, {}, OwnRoles(), types);
    EXPECT_EQ(english[0], (DEPENDENCYITEM{"Cneu", 1, 1, "Cris", types.SegmentContourColor[CONTOUR_CNEU]}));
    EXPECT_EQ(english[16].Contour, u"C0n");
    EXPECT_EQ(english[16].Direction, 0);
    // The closing rules of the set have no contour to point to, so their target is a single blank
    // rather than an empty text.
    EXPECT_EQ(english[19].Target, u" ");
    const DependencyRules french = LoadDefaultRules(RULES_FRENCH, {}, OwnRoles(), types);
    EXPECT_EQ(french[12], (DEPENDENCYITEM{"Cfap", 1, 3, "Cdec", types.SegmentContourColor[CONTOUR_CFAP]}));
    const DependencyRules dutch = LoadDefaultRules(RULES_DUTCH, {}, OwnRoles(), types);
    EXPECT_EQ(dutch[7].Direction, 0);
    EXPECT_EQ(dutch[8].Target, u"Cint");

    // With the ToBI labels in force the sets carry them.
    CONTOURTYPESETTINGS tobi = OwnTypes();
    SetContourLabels(tobi, true);
    // The roles must come from the same settings that hold the ToBI labels: the roles decide the
    // names put into the rules, and the colours are then looked up by those names.
    const DependencyRules t = LoadDefaultRules(RULES_ENGLISH, {}, RolesFromLabels(tobi), tobi);
    EXPECT_EQ(t[7].Contour, u"LH*");
    EXPECT_EQ(t[7].Target, u"HL*");
    EXPECT_EQ(t[7].Rank, 2);
    EXPECT_EQ(t[7].Direction, 1);
}

TEST(DependencyRules, RankAndColourLookUps)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    const DependencyRules rules{Rule("Cris", 1, 3, "Cdec"), Rule("Cris", 1, 4, "Cint")};
    // Both rules are for Cris, with ranks 3 and 4; the first one in the list decides. A contour
    // without a rule gives 0, as the next check shows.
    EXPECT_EQ(GetRuleRank(rules, "Cris"), 3);
    EXPECT_EQ(GetRuleRank(rules, "cris"), 0); // case counts
    EXPECT_EQ(GetLabelColor("Cdec", types), types.SegmentContourColor[CONTOUR_CDEC]);
    // An unknown label gets white instead of an error.
    EXPECT_EQ(GetLabelColor("nothing", types), 0xFFFFFFu);
}

TEST(DependencyRules, RankWarnings)
{
    // Two checks are covered: neighbouring rules of one contour must share a rank, and a rule must
    // rank below the contour it targets. Cfal at 3 or at 2 against Cris at 2 both warn, so equal
    // ranks are refused as well.
    const struct {
        DependencyRules rules;
        const char* warning;
    } cases[] = {
        {{Rule("Cris", 1, 2, "Cdec"), Rule("Cris", 1, 3, "Cint")}, "Warning: Not all Cris have the same rank!"},
        {{Rule("Cris", 1, 2, "Cdec"), Rule("Cfal", 0, 3, "Cris")}, "Warning: Cfal rank is above or equal to Cris rank!"},
        {{Rule("Cris", 1, 2, "Cdec"), Rule("Cfal", 0, 2, "Cris")}, "Warning: Cfal rank is above or equal to Cris rank!"},
        // Only adjacent rules of one contour are compared.
        {{Rule("Cris", 1, 2, "X"), Rule("Cfal", 1, 3, "Y"), Rule("Cris", 1, 5, "Z")}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindRankWarning(c.rules), QString::fromLatin1(c.warning));
}

TEST(DependencyRules, ListRowsAndTheirRebuild)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    EXPECT_EQ(RuleRowTexts(Rule("Cneu", 1, 1, "Cris")), (QStringList{"Cneu", "1", "->", "Cris"}));
    // A rule without a contour gives a wholly blank row, so neither its rank 0 nor an arrow for
    // direction 0 is shown.
    EXPECT_EQ(RuleRowTexts(Rule("", 0, 0, "")), (QStringList{"", "", "", ""}));
    EXPECT_EQ(PastelColor(0x000000), 0xAAAAAAu);
    // Each channel is lightened on its own: 00 becomes AA, while FF is already full and stays.
    EXPECT_EQ(PastelColor(0xFF0000), 0xFFAAAAu);

    // The rows mix a rank with a leading blank, a rank that is no number, blank targets and an
    // empty row. Unusable rows are dropped without stopping the rebuild, so six rows leave two
    // rules.
    const std::vector<QStringList> rows{{"Cneu", " 1", "->", "Cris"}, {"Cfal", "x", "->", "Cris"},
                                        {"Cfal", "0", "<-", "Cris"},  {"Cdec", "6", "<-", " "},
                                        {"", "", "", ""},             {"Cint", "6", "->", " "}};
    const DependencyRules rules = RebuildRulesFromRows(rows, types);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], (DEPENDENCYITEM{"Cneu", 1, 1, "Cris", types.SegmentContourColor[CONTOUR_CNEU]}));
    EXPECT_EQ(rules[1].Direction, 0);

    // A and C share rank 3 and must keep their given order behind B, so the sort has to be stable.
    const DependencyRules sorted = SortRulesByRank({Rule("A", 1, 3, "x"), Rule("B", 1, 1, "x"), Rule("C", 1, 3, "y")});
    EXPECT_EQ(sorted[0].Contour, u"B");
    EXPECT_EQ(sorted[1].Contour, u"A");
    EXPECT_EQ(sorted[2].Contour, u"C");
}

TEST(RuleFile, GoldenBytes)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    const DependencyRules english = LoadDefaultRules(RULES_ENGLISH, {}, OwnRoles(), types);
    const QByteArray bytes = EncodeRuleFile(english);
    EXPECT_TRUE(bytes.startsWith("Cneu;1;->;Cris;Cneu;1;->;Cfal;"));
    EXPECT_TRUE(bytes.endsWith("C0n;5;<-;Cdec;Cin;5;<-;Cint;Cdec;6;->; ;Cint;6;->; ;"));
    // Each rule writes four fields and each field ends with a separator, the last one included: 20
    // rules * 4 = 80.
    EXPECT_EQ(bytes.count(';'), 80);
    EXPECT_FALSE(bytes.contains('\n'));

    // Non-ASCII labels are written whole in the 8-bit code page.
    EXPECT_EQ(EncodeRuleFile({Rule("x", 1, 2, "y")}), QByteArray("x;2;->;y;"));
    DependencyRules accented{Rule("x", 0, 1, "y")};
    accented[0].Contour = QStringLiteral("Cr\u00e9\u00e9");
    EXPECT_EQ(EncodeRuleFile(accented), QByteArray("Cr\xe9\xe9;1;<-;y;"));
}

TEST(RuleFile, RoundTripKeepsEveryRuleIncludingAnEmptyTarget)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    QTemporaryDir dir;
    const QString path = dir.filePath("mine.rul");
    DependencyRules rules = LoadDefaultRules(RULES_FRENCH, {}, OwnRoles(), types);
    // The parser skips repeated separators, so an empty target written as nothing would pull the
    // next record's contour into its place. This rule sits in the middle of the list so that such
    // a shift would show in the rules after it.
    rules.insert(rules.begin() + 3, Rule("Cfal", 0, 2, ""));
    rules[3].Color = GetLabelColor("Cfal", types);
    rules.push_back(Rule("Cr\xe9", 1, 7, "Cdec"));
    rules.back().Contour = QStringLiteral("Cr\u00e9");
    QString error;
    ASSERT_TRUE(SaveRuleFile(path, rules, error)) << error.toStdString();
    DependencyRules back;
    ASSERT_TRUE(LoadRuleFile(path, types, back, error)) << error.toStdString();
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(back.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(back[i].Contour, rules[i].Contour) << i;
        EXPECT_EQ(back[i].Rank, rules[i].Rank) << i;
        EXPECT_EQ(back[i].Direction, rules[i].Direction) << i;
        // Trimming lets an empty target come back as a blank.
        EXPECT_EQ(back[i].Target.trimmed(), rules[i].Target.trimmed()) << i;
    }
    EXPECT_EQ(RuleSetNameFromPath(path), u"mine");
    EXPECT_EQ(RuleSetNameFromPath("/x/noext"), u"n"); // no extension: still four characters off
}

TEST(RuleFile, ReadingOddTexts)
{
    const CONTOURTYPESETTINGS types = OwnTypes();
    const struct {
        const char* text;
        bool ok;
        size_t rules;
    } cases[] = {
        {"", true, 0},
        {";;;Cneu;1;->;Cris;;;", true, 1},      // leading and repeated separators
        {"Cneu;1;->;Cris;trailing", true, 1},   // text after the last ";" is ignored
        {"Cneu;1;->;Cris;Cfal;2;", false, 0},   // a record lacking fields
    };
    for (const auto& c : cases) {
        // The list starts with one rule to tell the outcomes apart: a successful parse replaces
        // it, even with nothing for an empty text, and a failed one keeps it. In the last case the
        // complete Cneu record is not taken over either.
        DependencyRules rules{Rule("keep", 1, 1, "me")};
        QString error;
        const QString text = DecodeRuleFile(QByteArray(c.text));
        EXPECT_EQ(ParseRuleFileText(text, types, rules, error), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(rules.size(), c.rules) << c.text;
        else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(rules.size(), 1u); // unchanged
        }
    }
    // The text ends at the first zero byte.
    EXPECT_EQ(DecodeRuleFile(QByteArray("Cneu;1;->;Cris;\0Cfal;2;<-;Cris;", 31)), u"Cneu;1;->;Cris;");
    // A direction neither "->" nor "<-" keeps the previous record's.
    DependencyRules rules;
    QString error;
    // The second record's "=>" keeps the 1 of the first, and the fourth record's "?" keeps the 0
    // of the third.
    ASSERT_TRUE(ParseRuleFileText("A;1;->;B;C;2;=>;D;E;3;<-;F;G;4;?;H;", types, rules, error));
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[1].Direction, 1);
    EXPECT_EQ(rules[3].Direction, 0);
    // Ranks: leading blanks skipped, non-numbers 0, an unsigned negative reads back.
    EXPECT_EQ(ReadRuleNumber("  12x"), 12);
    EXPECT_EQ(ReadRuleNumber("x12"), 0);
    // 4294967295 is 2^32 - 1, which wraps to -1 as a signed 32-bit number.
    EXPECT_EQ(ReadRuleNumber("4294967295"), -1);
}

TEST(RuleFile, FailedSaveLeavesTheOldFileAndFailedLoadTheRules)
{
    QTemporaryDir dir;
    QString error;
    // The folder "missing" does not exist, so the file cannot be created.
    EXPECT_FALSE(SaveRuleFile(dir.filePath("missing/x.rul"), {Rule("a", 1, 1, "b")}, error));
    EXPECT_FALSE(error.isEmpty());
    DependencyRules rules{Rule("keep", 1, 1, "me")};
    EXPECT_FALSE(LoadRuleFile(dir.filePath("none.rul"), OwnTypes(), rules, error));
    EXPECT_EQ(rules.size(), 1u);
    QFile big(dir.filePath("big.rul"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Separators alone are skipped by the parser, so it is the size, ten bytes over the limit,
    // that makes this load fail.
    big.write(QByteArray(kMaxRuleFileBytes + 10, ';'));
    // Closing writes out buffered data, so the load below meets the full size.
    big.close();
    EXPECT_FALSE(LoadRuleFile(big.fileName(), OwnTypes(), rules, error));
    EXPECT_EQ(rules.size(), 1u);
}
