// Which files a C-ORAL-ROM folder conversion takes, and where their rich-text forms go.
#include <gtest/gtest.h>

#include "corpus/coral_rom_batch.h"

TEST(CoralRomBatch, EntriesWithTheChosenExtension)
{
    // The match is on the exact text after the last dot, case included, so "b.XML" is left out for
    // "xml". A bare ".xml" is not taken either.
    const QStringList folder = {".", "..", "a.xml", "b.XML", "c.xml", "bxml", "d.xml.bak", "e.xlsx", ".xml"};
    const struct {
        const char* extension;
        QStringList taken;
    } cases[] = {
        {"xml", {"a.xml", "c.xml"}},
        {"XML", {"b.XML"}},
        {"xlsx", {"e.xlsx"}},
        {"ml", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corpus::CoralRomBatchEntries(folder, QString::fromLatin1(c.extension)), c.taken) << c.extension;
}

TEST(CoralRomBatch, RichTextNameIsNeverTheSource)
{
    // An all-capital ending gives "RTF", other XML spellings "rtf". Any other name gets ".rtf"
    // appended, so x.rtf becomes x.rtf.rtf.
    const struct {
        const char* path;
        const char* rtf;
    } cases[] = {
        {"/c/B.XML", "/c/B.RTF"},     {"/c/b.xml", "/c/b.rtf"}, {"/c.d/b.Xml", "/c.d/b.rtf"},
        {"/c.d/noext", "/c.d/noext.rtf"}, {"/c/x.rtf", "/c/x.rtf.rtf"}, {"/c/x.RTF", "/c/x.RTF.rtf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corpus::CoralRomRtfPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.rtf)) << c.path;
}
