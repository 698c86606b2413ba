#pragma once
// What the segment label editor computes without its window: the Unicode block list and the
// character table's paging, the on-screen keyboard (its four rows, the keys' places in the PC scan
// code order and on a US layout, the key map of a layer with the key being defined), inserting a
// clicked character, and the moves of the selection to the next quiet spot of the sound.
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace labeledit {

struct UnicodeBlock {
    const char* name;
    char16_t start;
};
constexpr int kBlockCount = 79;
// The blocks of the block list, in list order (not sorted).
const std::array<UnicodeBlock, kBlockCount>& UnicodeBlocks();
// Choosing a block switches right-to-left insertion on exactly for Arabic and Hebrew blocks.
bool IsRightToLeftBlock(const QString& name);

// The character table: 8 rows of 16 cells; its scroll bar moves one row of 16 characters per unit,
// so every block start (a multiple of 16) is a scroll position and the last page ends at U+FFFF.
constexpr int kTableRows = 8;
constexpr int kTableColumns = 16;
constexpr int kTableScrollUnit = kTableColumns;
constexpr int kTableScrollMax = (0x10000 - kTableRows * kTableColumns) / kTableScrollUnit;
constexpr int kTablePageStep = kTableRows;
int TableBaseOfPosition(int position);
int TablePositionOfBase(int base);
// The code shown in cell (row, column) for a table starting at base; -1 outside the table.
int TableCellCode(int base, int row, int column);

// The keyboard: 46 keys in four rows of 13, 12, 11 and 10; the map's slots 46..91 are the same keys
// with the Shift box checked, 92..95 are unused.
constexpr int kKeyCount = 46;
constexpr int kMapSlots = 96;
constexpr int kKeyRows = 4;
constexpr std::array<int, kKeyRows> kKeysInRow{13, 12, 11, 10};
constexpr std::array<int, kKeyRows> kFirstKeyOfRow{0, 13, 25, 36};
// The key at (row, column) of the keyboard, -1 when there is none.
int KeyAt(int row, int column);
// The row (0..3) of key index 0..45, -1 otherwise.
int RowOfKey(int key);
// The key index of a PC scan code (0x29, 0x02..0x0D, 0x10..0x1B, 0x1E..0x28, 0x2C..0x35), or -1.
int KeyOfScanCode(int scanCode);
// The key index of a Qt key code on a US layout (the same keys as the scan codes), or -1.
int KeyOfQtKey(int qtKey);
// The key's own character on a US layout, capital for a letter (what an unmapped key types).
QChar PlainKeyCharacter(int key);

// One layer's key map with the key being defined. A blank is an unmapped key; "?" marks the key
// being defined. With lock set nothing changes the map.
class CKeyboardMap {
public:
    explicit CKeyboardMap(QString* map) : m_map(map) { Normalise(); }
    QChar At(int slot) const;
    // Ctrl+click on a slot: the key being defined (if any) becomes blank and the slot becomes "?".
    // Returns the old key being defined (-1 none) so both can be repainted.
    int BeginDefine(int slot);
    // A table character clicked while a key is being defined: that key takes it. False when no key
    // is being defined (the character goes to the text instead).
    bool AssignDefined(QChar c);
    void EraseDefined();
    void EraseAll();
    // "?" becomes a blank and no key is being defined (after a load, and before the map is stored).
    void ClearMarks();
    int Defining() const { return m_nDefining; }
    bool m_bLock = false;
    // The character a typed key inserts with mapping on: its slot's character (the Shift box plays
    // no part), else the key's own character.
    QChar TypedCharacter(int key) const;

private:
    void Normalise();
    QString* m_map;
    int m_nDefining = -1;
};

// A character put at the end of a text, or in front of it right to left.
QString InsertClicked(const QString& text, QChar c, bool rightToLeft);

// The buttons that move the selection [begin, end) to quiet spots.
enum QuietMove {
    MoveBeginBack = 9,
    MoveBeginForward = 12,
    MoveEndBack = 8,
    MoveEndForward = 13,
    MoveNext = 11,
};
// snap(position, step) finds the next quiet window's centre in the step's direction (the position
// itself when there is none). Returns the new begin and end.
std::pair<uint32_t, uint32_t> MoveToQuietSpot(int button, uint32_t begin, uint32_t end, uint32_t rate,
                                              const std::function<uint32_t(uint32_t, int)>& snap);

} // namespace labeledit
