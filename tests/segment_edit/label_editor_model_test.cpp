#include <gtest/gtest.h>

#include <Qt>
#include <cstdlib>
#include <ios>

#include "layers/label_editor_model.h"

using namespace labeledit;

TEST(LabelEditorTable, BlocksAreReachableAndOnlyArabicAndHebrewRunRightToLeft)
{
    const auto& blocks = UnicodeBlocks();
    ASSERT_EQ(blocks.size(), 79u);
    EXPECT_STREQ(blocks[10].name, "Basic Hebrew");
    EXPECT_EQ(blocks[64].start, 0xFF80);
    for (const UnicodeBlock& block : blocks) {
        // Every block start is a scroll position, so choosing a block shows it in the top-left cell.
        EXPECT_EQ(TableBaseOfPosition(TablePositionOfBase(block.start)), block.start) << block.name;
    }
    // The last page ends at U+FFFF and nothing lies past it.
    const int lastBase = TableBaseOfPosition(kTableScrollMax);
    EXPECT_EQ(TableCellCode(lastBase, kTableRows - 1, kTableColumns - 1), 0xFFFF);
    EXPECT_EQ(TableBaseOfPosition(kTableScrollMax + 5), lastBase);
    EXPECT_EQ(TableCellCode(0x0590, 1, 2), 0x05A2);
    EXPECT_EQ(TableCellCode(0, kTableRows, 0), -1);

    const struct {
        const char* name;
        bool rightToLeft;
    } cases[] = {{"Basic Hebrew", true},
                 {"Basic Arabic", true},
                 {"Arabic Presentation Forms-B", true},
                 {"Cyrillic", false},
                 {"Syriac", false},
                 {"Basic Latin", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsRightToLeftBlock(QString::fromLatin1(c.name)), c.rightToLeft) << c.name;
}

TEST(LabelEditorKeyboard, ScanCodesQtKeysAndRowsGiveTheSameKeys)
{
    const struct {
        int scanCode;
        int qtKey;
        int key;
    } cases[] = {
        {0x29, Qt::Key_QuoteLeft, 0}, {0x02, Qt::Key_1, 1},      {0x0D, Qt::Key_Equal, 12},
        {0x10, Qt::Key_Q, 13},        {0x1B, Qt::Key_BracketRight, 24}, {0x1E, Qt::Key_A, 25},
        {0x28, Qt::Key_Apostrophe, 35}, {0x2C, Qt::Key_Z, 36},   {0x30, Qt::Key_B, 40},
        {0x35, Qt::Key_Slash, 45},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyOfScanCode(c.scanCode), c.key) << std::hex << c.scanCode;
        EXPECT_EQ(KeyOfQtKey(c.qtKey), c.key) << c.key;
    }
    // Shifted characters are the same keys; keys off the 46 are none.
    EXPECT_EQ(KeyOfQtKey(Qt::Key_Exclam), 1);
    EXPECT_EQ(KeyOfQtKey(Qt::Key_Question), 45);
    EXPECT_EQ(KeyOfQtKey(Qt::Key_Backspace), -1);
    EXPECT_EQ(KeyOfScanCode(0x01), -1);
    EXPECT_EQ(KeyOfScanCode(0x1C), -1);

    // Rows of 13, 12, 11 and 10 keys.
    EXPECT_EQ(KeyAt(0, 12), 12);
    EXPECT_EQ(KeyAt(0, 13), -1);
    EXPECT_EQ(KeyAt(1, 0), 13);
    EXPECT_EQ(KeyAt(3, 9), 45);
    EXPECT_EQ(KeyAt(3, 10), -1);
    for (int key = 0; key < kKeyCount; ++key)
        EXPECT_EQ(KeyAt(RowOfKey(key), key - kFirstKeyOfRow[size_t(RowOfKey(key))]), key);
}

TEST(LabelEditorKeyboard, DefiningAssigningErasingAndLock)
{
    QString map(kMapSlots, QLatin1Char(' '));
    CKeyboardMap keys(&map);
    EXPECT_FALSE(keys.AssignDefined(QChar(0x0259))) << "no key being defined: the character goes to the text";

    EXPECT_EQ(keys.BeginDefine(25), -1);
    EXPECT_EQ(map.at(25), QLatin1Char('?'));
    // A second Ctrl+click moves the definition: the first key becomes blank again.
    EXPECT_EQ(keys.BeginDefine(30), 25);
    EXPECT_EQ(map.at(25), QLatin1Char(' '));
    EXPECT_TRUE(keys.AssignDefined(QChar(0x0259)));
    EXPECT_EQ(map.at(30), QChar(0x0259));
    EXPECT_EQ(keys.Defining(), -1);

    // The typed character: the slot's character, else the key's own (capital for a letter).
    map[25] = QChar(0x0259);
    EXPECT_EQ(keys.TypedCharacter(25), QChar(0x0259));
    EXPECT_EQ(keys.TypedCharacter(40), QLatin1Char('B'));
    EXPECT_EQ(keys.TypedCharacter(1), QLatin1Char('1'));

    keys.BeginDefine(2);
    keys.EraseDefined();
    EXPECT_EQ(map.at(2), QLatin1Char(' '));

    keys.m_bLock = true;
    EXPECT_EQ(keys.BeginDefine(3), -1);
    keys.EraseAll();
    EXPECT_EQ(map.at(25), QChar(0x0259)) << "a locked map does not change";
    keys.m_bLock = false;
    keys.EraseAll();
    EXPECT_EQ(map, QString(kMapSlots, QLatin1Char(' ')));

    // A map read with a "?" in it resumes that definition; ClearMarks drops it.
    QString loaded(kMapSlots, QLatin1Char(' '));
    loaded[7] = QLatin1Char('?');
    CKeyboardMap again(&loaded);
    EXPECT_EQ(again.Defining(), 7);
    again.ClearMarks();
    EXPECT_EQ(loaded.at(7), QLatin1Char(' '));
    EXPECT_EQ(again.Defining(), -1);
}

TEST(LabelEditorKeyboard, ClickedCharactersGoAfterOrBeforeTheText)
{
    QString ltr, rtl;
    for (const QChar c : {QChar(0x05D0), QChar(0x05D1), QChar(0x05D2)}) {
        ltr = InsertClicked(ltr, c, false);
        rtl = InsertClicked(rtl, c, true);
    }
    EXPECT_EQ(ltr, QString::fromUtf16(u"\u05D0\u05D1\u05D2"));
    EXPECT_EQ(rtl, QString::fromUtf16(u"\u05D2\u05D1\u05D0"));
}

TEST(LabelEditorSelection, QuietSpotMoves)
{
    // A sound at 8000 Hz whose quiet windows lie every 1500 samples: the search goes to the next
    // multiple of 1500 in its direction when it lies within its step.
    const auto snap = [](uint32_t position, int step) -> uint32_t {
        const int64_t p = position;
        const int64_t next = step > 0 ? (p / 1500 + 1) * 1500 : (p - 1) / 1500 * 1500;
        return std::abs(next - p) <= std::abs(step) ? uint32_t(next) : position;
    };
    const struct {
        int button;
        uint32_t begin, end, newBegin, newEnd;
    } cases[] = {
        {MoveBeginBack, 2500, 4500, 1500, 4500},
        {MoveBeginForward, 2500, 4500, 3000, 4500},
        {MoveEndBack, 2500, 5000, 2500, 4500},
        {MoveEndForward, 2500, 4000, 2500, 4500},
        // Next: the begin takes the end, the end searches a quarter of a second on.
        {MoveNext, 2500, 4500, 4500, 6000},
        // Nothing quiet within an eighth of a second (1000 samples): the edge stays.
        {MoveEndBack, 2500, 4500, 2500, 4500},
        // A begin moved onto the end would leave no range: the selection is kept.
        {MoveBeginForward, 2500, 3000, 2500, 3000},
        {0, 2500, 3000, 2500, 3000},
    };
    for (const auto& c : cases) {
        const auto [b, e] = MoveToQuietSpot(c.button, c.begin, c.end, 8000, snap);
        EXPECT_EQ(b, c.newBegin) << c.button << " " << c.begin << ".." << c.end;
        EXPECT_EQ(e, c.newEnd) << c.button << " " << c.begin << ".." << c.end;
    }
}
