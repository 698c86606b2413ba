// Text conversions of imported transcriptions: the repair and phone tables, references, UTF-8 both ways
// and the small text tests.
#include <gtest/gtest.h>

#include "corpus/corpus_dialect.h"
#include "corpus/text_conversions.h"
#include "platform/message_box.h"

namespace {

// Runs the text conversions over tables of input and expected output, with UTF-16 literals turned
// into QString by a small helper. The tables cover the repair of wrongly decoded accents, phone
// codes to IPA, character references and UTF-8 in both directions, including malformed input.
// Separate checks cover the vowel, bracket and span helpers, and the last test derives the corpus
// flags from file paths. The conversions are called as static functions, so the cases are
// independent, except that the message log is shared and has to be cleared before it is compared.
QString U(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Both pointers refer to zero-terminated literals, so a case cannot contain a zero character.
struct TextCase {
    const char16_t* input;
    const char16_t* expected;
};

TEST(TextConversions, RepairImportedTextTable)
{
    const TextCase cases[] = {
        {u"\u00C3\u00A9t\u00C3\u00A9", u"\u00E9t\u00E9"}, // été
        {u"a\tb", u"a b"},                                // tab
        {u"a0xdb", u"a b"},                               // the three characters 0, x, d
        {u"&lt;b&gt;", u"b"},                             // deleted, not decoded
        {u"&amp;", u"&"},
        {u"\u00E0\u00C2\u00A3", u"\u00E3"}, // step 22 joins a pair step 30 repairs
        {u"O\u00E0\u2122", u"O\u00D9"},
        {u"\u00E2\u20AC\u00A6", u""},
        {u"\u00C3\u2021a", u"\u00C7a"},
        {u"\u00C3", u"\u00E0"},
        {u"plain text", u"plain text"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CTextConversions::RepairImportedText(U(c.input)), U(c.expected))
            << QString::fromUtf16(c.input).toStdString();
}

TEST(TextConversions, RepairFrenchAccentsTable)
{
    const TextCase cases[] = {
        {u"\u00C3\u00B4", u"\u00C3\u00B4"}, // not in this table
        {u"\u00C3\u00A9t\u00C3\u00A9", u"\u00E9t\u00E9"},
        {u"\u00C3 la", u"\u00E0la"},
        {u"\u00C5\u201Cuvre", u"\u0153uvre"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CTextConversions::RepairFrenchAccents(U(c.input)), U(c.expected));
}

TEST(TextConversions, PhoneTablesByTheSwitches)
{
    PHONECODESWITCHES ipa;
    ipa.m_bIpa = true;
    // cgn and pinyin are copies of ipa with m_bIpa still on, so their rows also show that the more
    // specific switch decides.
    PHONECODESWITCHES cgn = ipa;
    cgn.m_bCgn = true;
    PHONECODESWITCHES pinyin = ipa;
    pinyin.m_bPinyinPhones = true;
    PHONECODESWITCHES decoda;
    decoda.m_bDecodaPhones = true;
    PHONECODESWITCHES json;
    json.m_bJsonPhones = true;
    const PHONECODESWITCHES none;
    struct Case {
        PHONECODESWITCHES switches;
        const char16_t* input;
        const char16_t* expected;
    } cases[] = {
        {ipa, u"O~", u"\u0153\u0303"}, // by way of ɶ~
        {ipa, u"c~", u"\u00F5"},       // by way of ɔ~
        {ipa, u"S5", u"\u0283\u0259"},
        {cgn, u"E", u"e:"},
        {cgn, u"i", u"i:"},
        {cgn, u"I", u"i"},
        {cgn, u"@", u"\u0259"},
        {pinyin, u"a2", u"\u0259"},
        {pinyin, u"a3", u"a3"},
        {pinyin, u"zh", u"\u0290"},
        {decoda, u"ch", u"\u0283"},
        {decoda, u"un", u"\u0153\u0303~"},
        {json, u"<p:>", u" "},
        {json, u"au", u"a\u028A\u032F"},
        {none, u"S@", u"S@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextConversions::ConvertPhoneCodesToIpa(U(c.input), c.switches), U(c.expected))
            << QString::fromUtf16(c.input).toStdString();
    EXPECT_EQ(CTextConversions::SelectPhoneTable(pinyin), PhoneTable::Pinyin) << "pinyin comes first";
}

TEST(TextConversions, CharacterReferences)
{
    // Only a lowercase x, at least one hex digit and a closing semicolon make a reference; decimal
    // ones stay as text. U+1F600 lies beyond 16 bits and becomes two QChars.
    const TextCase hex[] = {
        {u"caf&#xe9;", u"caf\u00E9"},   {u"caf&#XE9;", u"caf&#XE9;"},
        {u"caf&#233;", u"caf&#233;"},   {u"a&#x1F600;b", u"a\U0001F600b"},
        {u"a&#x;b", u"a&#x;b"},     // no digit
        {u"a&#xzz;b", u"a&#xzz;b"}, // not hex
        {u"tail &#xe9", u"tail &#xe9"}, {u"&#xe9;&#xe8;", u"\u00E9\u00E8"},
    };
    for (const TextCase& c : hex)
        EXPECT_EQ(CTextConversions::DecodeHexEntities(U(c.input)), U(c.expected));

    // The match need not be a whole reference: in "a 9;b" the space, the 9 and the semicolon
    // together give one apostrophe.
    const TextCase two[] = {
        {u"l&#x27;eau", u"l'eau"},
        {u"a 9;b", u"a'b"},
        {u"end&#", u"end&#"}, // too close to the end: kept
        {u"x&#x2", u"x&#x2"},
    };
    for (const TextCase& c : two)
        EXPECT_EQ(CTextConversions::DecodeTwoDigitEntities(U(c.input)), U(c.expected));
}

TEST(TextConversions, Utf8ToWideValidatesItsInput)
{
    struct Case {
        QByteArray bytes;
        const char16_t* expected;
    } cases[] = {
        {QByteArray("caf\xC3\xA9"), u"caf\u00E9"},
        {QByteArray("\\u00e9"), u"\u00E9"},
        {QByteArray("\\x"), u"\\x"},
        {QByteArray("\\u12"), u"\\u12"},                 // too short: kept as written
        {QByteArray("\xF0\x9F\x98\x80"), u"\U0001F600"}, // four bytes give their character
        {QByteArray("\xE2\x82\xAC"), u"\u20AC"},
        {QByteArray("a\x80z"), u"a\uFFFDz"},                 // stray continuation byte
        {QByteArray("\xC0\xAF"), u"\uFFFD\uFFFD"},           // overlong
        {QByteArray("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {QByteArray("\xE2\x82"), u"\uFFFD"},                 // cut by the end
        {QByteArray("\xC3"
                    "a"),
         u"\uFFFDa"}, // continuation byte missing
    };
    // Bytes are shown in hex on failure, since many of these inputs are not printable text.
    for (const Case& c : cases)
        EXPECT_EQ(CTextConversions::Utf8ToWide(c.bytes), U(c.expected)) << c.bytes.toHex().toStdString();
}

TEST(TextConversions, WideToUtf8)
{
    EXPECT_EQ(CTextConversions::WideToUtf8(U(u"\u00E9")), QByteArray("\xC3\xA9"));
    EXPECT_EQ(CTextConversions::WideToUtf8(U(u"\u20AC")), QByteArray("\xE2\x82\xAC"));
    EXPECT_EQ(CTextConversions::WideToUtf8(U(u"\U0001F600")), QByteArray("\xF0\x9F\x98\x80"));
    // Half a surrogate pair has no UTF-8 form, so the replacement character U+FFFD is written, as
    // EF BF BD.
    EXPECT_EQ(CTextConversions::WideToUtf8(QString(QChar(char16_t(0xD800)))), QByteArray("\xEF\xBF\xBD"));
    // The characters take one, two, three, four and three bytes, so every length makes the round
    // trip. The text has no backslash, which Utf8ToWide could read as an escape.
    const QString mixed = U(u"a\u00E9\u20AC\U0001F600\u4E2D");
    EXPECT_EQ(CTextConversions::Utf8ToWide(CTextConversions::WideToUtf8(mixed)), mixed);

    // The log is shared, and the comparison below is with the entire list, so messages from
    // earlier tests must go first.
    qv::MessageLog::Clear();
    EXPECT_TRUE(CTextConversions::WideToUtf8(QString()).isEmpty());
    EXPECT_EQ(qv::MessageLog::Messages(), QStringList{QStringLiteral("Text line is empty!")});
}

TEST(TextConversions, SmallTextTests)
{
    EXPECT_TRUE(CTextConversions::IsIpaVowel(U(u"~\u025B")));
    EXPECT_TRUE(CTextConversions::IsIpaVowel(U(u"\u0259n")));
    EXPECT_FALSE(CTextConversions::IsIpaVowel(QStringLiteral("A")));
    EXPECT_FALSE(CTextConversions::IsIpaVowel(QString()));
    EXPECT_FALSE(CTextConversions::IsIpaVowel(QStringLiteral("~~")));
    EXPECT_FALSE(CTextConversions::IsIpaVowel(QStringLiteral("pa")));

    EXPECT_TRUE(CTextConversions::IsBracketedPair(QStringLiteral("[0.5,1.2]")));
    EXPECT_FALSE(CTextConversions::IsBracketedPair(QStringLiteral("[0.5]1.2")));
    EXPECT_FALSE(CTextConversions::IsBracketedPair(QString()));

    EXPECT_FALSE(CTextConversions::HasVisibleCharacter(QStringLiteral("  \t \t")));
    EXPECT_TRUE(CTextConversions::HasVisibleCharacter(QStringLiteral(" x ")));

    QString dest = QStringLiteral("old");
    // Ten characters from index 2 run past the end, so the copy stops at the last one and gives
    // four. The old contents are replaced, not added to.
    CTextConversions::CopyBufferSpan(dest, QStringLiteral("abcdef"), 2, 10);
    EXPECT_EQ(dest, QStringLiteral("cdef"));
    // A length of zero still writes the destination and leaves it empty.
    CTextConversions::CopyBufferSpan(dest, QStringLiteral("abcdef"), 1, 0);
    EXPECT_TRUE(dest.isEmpty());
    CTextConversions::CopyBufferSpan(dest, QStringLiteral("abcdef"), -1, 3);
    EXPECT_TRUE(dest.isEmpty());
}

TEST(CorpusDialect, FlagsFromThePath)
{
    // The flag is a pointer to member, so a single loop can set whichever field a row names. The
    // rows show that directory names count as well as file names, that .AWD and .awd match but
    // .Awd does not, and that A00 inside a CTS-CN name sets no flag of its own.
    struct Case {
        const char* path;
        int CCorpusDialect::*flag; // null: none set
    } cases[] = {
        {"/data/ctb/talk.TextGrid", &CCorpusDialect::m_bCtb}, {"/data/file.AWD", &CCorpusDialect::m_bCgn},
        {"/data/file.awd", &CCorpusDialect::m_bCgn},          {"/data/file.Awd", nullptr},
        {"/data/CTS-CN_A00.txt", &CCorpusDialect::m_bCtsCn},  {"/data/x.json.txt", &CCorpusDialect::m_bJson},
        {"/data/unifr/x.txt", &CCorpusDialect::m_bUnine},     {"", nullptr},
    };
    for (const Case& c : cases) {
        CCorpusDialect d;
        // A flag left over from an earlier path would make the comparison fail, because expected
        // starts from a new object.
        d.m_bA00 = 1; // cleared by the detection
        d.SetCorpusFlavourFromName(QString::fromUtf8(c.path));
        CCorpusDialect expected;
        if (c.flag)
            expected.*c.flag = 1;
        // Comparing whole objects also proves that no second flag was set along with the expected
        // one.
        EXPECT_EQ(d, expected) << c.path;
    }
    EXPECT_EQ(CopyStringSpan(QStringLiteral("abcdef"), 2, 10), QStringLiteral("cdef"));
    // Index 6 is just past the last character, so nothing is left to copy. A negative start gives
    // an empty string too and is not counted from the end.
    EXPECT_TRUE(CopyStringSpan(QStringLiteral("abcdef"), 6, 2).isEmpty());
    EXPECT_TRUE(CopyStringSpan(QStringLiteral("abcdef"), -1, 2).isEmpty());
}

} // namespace
