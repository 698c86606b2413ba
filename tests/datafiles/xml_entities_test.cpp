// XML entity escaping and decoding shared by the data file and the alignment XML: the entities, numeric
// references in both bases, what stays as written, and the two ways of reading surrogate references.
#include <gtest/gtest.h>

#include "datafiles/xml_entities.h"

namespace xml = qv::xml;
using namespace Qt::StringLiterals;

namespace {

const xml::ReferenceRules kDataFile{};         // up to 7 digits, surrogates stay as written
const xml::ReferenceRules kAlignment{8, true}; // up to 8 digits, surrogate pairs joined

TEST(XmlEntities, DecodingTable)
{
    const QString longDigits = QStringLiteral("&#") + QString(5000, u'0') + QStringLiteral("65;");
    const QString manyAmpersands(100000, u'&');
    struct Case {
        QString in;
        QString dataFile;  // decoded with the data file's rules
        QString alignment; // decoded with the alignment's rules
    } cases[] = {
        {u"&amp;"_s, u"&"_s, u"&"_s},
        {u"&lt;b&gt; &quot;q&quot; &apos;"_s, u"<b> \"q\" '"_s, u"<b> \"q\" '"_s},
        {u"&amp;lt;"_s, u"&lt;"_s, u"&lt;"_s}, // decoded once
        {u"&#65;&#x42;&#X43;&#x3b1;"_s, u"ABC\u03B1"_s, u"ABC\u03B1"_s},
        {u"&#x1F600;!"_s, u"\U0001F600!"_s, u"\U0001F600!"_s},
        {u"&#00000065;"_s, u"&#00000065;"_s, u"A"_s}, // eight digits
        {u"&#000000065;"_s, u"&#000000065;"_s, u"&#000000065;"_s},
        {longDigits, longDigits, longDigits},
        {manyAmpersands, manyAmpersands, manyAmpersands},
        {u"&#x110000;"_s, u"&#x110000;"_s, u"&#x110000;"_s},
        {u"&#; &#x; &#xZZ; &#65 &nbsp; a &b; c &"_s, u"&#; &#x; &#xZZ; &#65 &nbsp; a &b; c &"_s,
         u"&#; &#x; &#xZZ; &#65 &nbsp; a &b; c &"_s},
        {u"&#xD83D;&#xDE00;"_s, u"&#xD83D;&#xDE00;"_s, u"\U0001F600"_s},
        {u"&#xD800;x"_s, u"&#xD800;x"_s, u"\uFFFDx"_s},
        {u"a&#0;b"_s, u"a"_s + QChar(0) + u"b"_s, u"a\uFFFDb"_s},
        {u"Tom & Jerry"_s, u"Tom & Jerry"_s, u"Tom & Jerry"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.left(40).toStdString());
        EXPECT_EQ(xml::Decoded(c.in, kDataFile), c.dataFile);
        EXPECT_EQ(xml::Decoded(c.in, kAlignment), c.alignment);
    }
}

TEST(XmlEntities, EscapingAndItsRoundTrip)
{
    struct Case {
        QString in;
        QString kept;       // control characters as they are
        QString referenced; // control characters as references
    } cases[] = {
        {u"a&b<c>\"d'"_s, u"a&amp;b&lt;c&gt;&quot;d'"_s, u"a&amp;b&lt;c&gt;&quot;d'"_s},
        {u"\x01\t\n\x1f"_s, u"\x01\t\n\x1f"_s, u"&#1;\t&#10;&#31;"_s},
        {u"</UNIT> \u03B1\U0001F600"_s, u"&lt;/UNIT&gt; \u03B1\U0001F600"_s,
         u"&lt;/UNIT&gt; \u03B1\U0001F600"_s},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(xml::Escaped(c.in), c.kept);
        EXPECT_EQ(xml::Escaped(c.in, xml::ControlCharacters::References), c.referenced);
        EXPECT_EQ(xml::Decoded(c.referenced, kDataFile), c.in);
    }
    QString withNul = QStringLiteral("x");
    withNul += QChar(0);
    EXPECT_EQ(xml::Decoded(xml::Escaped(withNul, xml::ControlCharacters::References), kDataFile), withNul);

    QString refs;
    for (const char32_t code : {char32_t(0), char32_t(0x3B1), char32_t(0x10FFFF)})
        xml::AppendHexReference(refs, code);
    EXPECT_EQ(refs, u"&#x0;&#x3b1;&#x10ffff;"_s);
}

} // namespace
