/*
 * Computes the label editor's lookups and edits without touching a window. Character table
 * positions turn into base codes and cell codes, and key events of either kind turn into one key
 * index from 0 to 45. That index selects a slot in CKeyboardMap, which edits a string held by its
 * caller and remembers which slot is being defined. A slot is opened with BeginDefine and closed
 * by AssignDefined or one of the erasing methods. MoveToQuietSpot is separate and leaves the
 * search in the sound to a callback.
 */
#include "layers/label_editor_model.h"

#include <Qt>
#include <algorithm>

namespace labeledit {

const std::array<UnicodeBlock, kBlockCount>& UnicodeBlocks()
{
    // Built once, on the first call. A name does not identify a block: "Combining Diacritical
    // Marks" stands here at both 0x0300 and 0x20D0.
    static const std::array<UnicodeBlock, kBlockCount> blocks{{
        {"Basic Latin", 0x0000},
        {"Latin-1 Supplement", 0x00A0},
        {"Latin Extended-A", 0x0100},
        {"Latin Extended-B", 0x0180},
        {"IPA Extensions", 0x0250},
        {"Spacing Modifier Letters", 0x02B0},
        {"Combining Diacritical Marks", 0x0300},
        {"Basic Greek", 0x0370},
        {"Cyrillic", 0x0400},
        {"Armenian", 0x0530},
        {"Basic Hebrew", 0x0590},
        {"Basic Arabic", 0x0600},
        {"Devanagari", 0x0900},
        {"Bengali", 0x0980},
        {"Gurmukhi", 0x0A00},
        {"Gujarati", 0x0A80},
        {"Oriya", 0x0B00},
        {"Tamil", 0x0B80},
        {"Telugu", 0x0C00},
        {"Kannada", 0x0C80},
        {"Malayalam", 0x0D00},
        {"Thai", 0x0E00},
        {"Lao", 0x0E80},
        {"Basic Georgian", 0x10A0},
        {"Hangul Jamo", 0x1100},
        {"Latin Extended Additional", 0x1E00},
        {"Greek Extended", 0x1F00},
        {"General Punctuation", 0x2000},
        {"Subscripts and Superscripts", 0x2070},
        {"Currency Symbols", 0x20A0},
        {"Combining Diacritical Marks", 0x20D0},
        {"Letter-like Symbols", 0x2100},
        {"Number Forms", 0x2150},
        {"Arrows", 0x2190},
        {"Mathematical Operators", 0x2200},
        {"Miscellaneous Technical", 0x2300},
        {"Control Pictures", 0x2400},
        {"Optical Character Recognition", 0x2440},
        {"Enclosed Alphanumerics", 0x2460},
        {"Box Drawing", 0x2500},
        {"Block Elements", 0x2580},
        {"Geometric Shapes", 0x25A0},
        {"Miscellaneous Symbols", 0x2600},
        {"Dingbats", 0x2700},
        {"Chinese, Japanese, and Korean (CJK) Symbols and Punctuation", 0x3000},
        {"Hiragana", 0x3040},
        {"Katakana", 0x30A0},
        {"Bopomofo", 0x3100},
        {"Extended Bopomofo", 0x31A0},
        {"Hangul Compatibility Jamo", 0x3130},
        {"CJK Miscellaneous", 0x3190},
        {"Enclosed CJK Letters and Months", 0x3200},
        {"CJK Compatibility", 0x3300},
        {"Hangul", 0xAC00},
        {"CJK Unified Ideographs", 0x4E00},
        {"Private Use Area", 0xE000},
        {"CJK Compatibility Ideographs", 0xF900},
        {"Alphabetic Presentation Forms", 0xFB00},
        {"Arabic Presentation Forms-A", 0xFB50},
        {"Combining Half Marks", 0xFE20},
        {"CJK Compatibility Forms", 0xFE30},
        {"Small Form Variants", 0xFE50},
        {"Arabic Presentation Forms-B", 0xFE70},
        {"Halfwidth and Fullwidth Forms", 0xFF00},
        {"Specials", 0xFF80},
        {"Tibetan", 0x0F00},
        {"Syriac", 0x0700},
        {"Thaana", 0x0780},
        {"Sinhala", 0x0D80},
        {"Myanmar", 0x1000},
        {"Ethiopic", 0x1200},
        {"Cherokee", 0x13A0},
        {"Canadian Aboriginal Syllabics", 0x1400},
        {"Ogham", 0x1680},
        {"Runic", 0x16A0},
        {"Khmer", 0x1780},
        {"Mongolian", 0x1800},
        {"Braille", 0x2800},
        {"Yi", 0xA000},
    }};
    return blocks;
}

bool IsRightToLeftBlock(const QString& name)
{
    // A substring test, so "Arabic Presentation Forms-A" and "Basic Hebrew" both match.
    return name.contains(QLatin1String("Arabic")) || name.contains(QLatin1String("Hebrew"));
}

int TableBaseOfPosition(int position)
{
    // The highest position is (65536 - 128) / 16 = 4088, which gives base 0xFF80 and so a full
    // last page.
    return std::clamp(position, 0, kTableScrollMax) * kTableScrollUnit;
}

int TablePositionOfBase(int base)
{
    // Division rounds down to the row that holds the code: 0x0259 gives position 37, whose base is
    // 0x0250.
    return std::clamp(base / kTableScrollUnit, 0, kTableScrollMax);
}

int TableCellCode(int base, int row, int column)
{
    if (row < 0 || row >= kTableRows || column < 0 || column >= kTableColumns)
        return -1;
    // Cells run row by row: base 0x0250, row 1, column 9 gives 0x0269.
    const int code = base + kTableColumns * row + column;
    return code >= 0 && code <= 0xFFFF ? code : -1;
}

int KeyAt(int row, int column)
{
    if (row < 0 || row >= kKeyRows || column < 0 || column >= kKeysInRow[size_t(row)])
        return -1;
    // Keys are numbered through the rows, so row 2, column 3 is key 25 + 3 = 28.
    return kFirstKeyOfRow[size_t(row)] + column;
}

int RowOfKey(int key)
{
    // Going from the last row up, the first row that starts at or before the key is its row: key
    // 20 fails at 36 and 25 and matches 13, row 1. A negative key matches none.
    for (int row = kKeyRows - 1; row >= 0; --row)
        if (key >= kFirstKeyOfRow[size_t(row)] && key < kKeyCount)
            return row;
    return -1;
}

int KeyOfScanCode(int scanCode)
{
    // The first key's code lies apart from its row. The ranges below are unbroken runs, offset to
    // the index where the run starts: 0x10 gives 13 and 0x28 gives 35.
    if (scanCode == 0x29)
        return 0;
    if (scanCode >= 0x02 && scanCode <= 0x0D)
        return 1 + scanCode - 0x02;
    if (scanCode >= 0x10 && scanCode <= 0x1B)
        return 13 + scanCode - 0x10;
    if (scanCode >= 0x1E && scanCode <= 0x28)
        return 25 + scanCode - 0x1E;
    if (scanCode >= 0x2C && scanCode <= 0x35)
        return 36 + scanCode - 0x2C;
    return -1;
}

namespace {
// The US layout in key order, unshifted and shifted.
constexpr char16_t kPlain[kKeyCount + 1] = u"`1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./";
// Must stay aligned with kPlain index by index; the extra element holds the terminating zero.
constexpr char16_t kShifted[kKeyCount + 1] = u"~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?";
} // namespace

int KeyOfQtKey(int qtKey)
{
    // Qt's key codes of printable ASCII keys are their (capital) characters.
    if (qtKey < 0x20 || qtKey > 0x7E)
        return -1;
    // Letter codes arrive as capitals while kPlain holds small letters. Shifted signs match
    // through kShifted, so "!" and "1" both give key 1; a space is in neither table and gives -1.
    const QChar c = QChar(char16_t(qtKey)).toLower();
    for (int i = 0; i < kKeyCount; ++i)
        if (kPlain[i] == c.unicode() || kShifted[i] == char16_t(qtKey))
            return i;
    return -1;
}

QChar PlainKeyCharacter(int key)
{
    if (key < 0 || key >= kKeyCount)
        return QChar();
    return QChar(kPlain[key]).toUpper();
}

QChar CKeyboardMap::At(int slot) const
{
    return slot >= 0 && slot < m_map->size() ? m_map->at(slot) : QChar(u' ');
}

void CKeyboardMap::Normalise()
{
    // Pads or cuts the caller's own string, so that slots 0..95 can be indexed directly
    // afterwards. A "?" already in it is taken up as the key being defined.
    if (m_map->size() != kMapSlots) {
        *m_map = m_map->left(kMapSlots);
        m_map->resize(kMapSlots, QLatin1Char(' '));
    }
    m_nDefining = int(m_map->indexOf(QLatin1Char('?')));
}

int CKeyboardMap::BeginDefine(int slot)
{
    if (m_bLock || slot < 0 || slot >= kMapSlots)
        return -1;
    const int old = m_nDefining;
    if (old >= 0)
        (*m_map)[old] = QLatin1Char(' ');
    // Clears stray marks as well, so exactly one "?" is left once the slot is set. Choosing the
    // slot already being defined keeps it marked and returns it as the old one.
    m_map->replace(QLatin1Char('?'), QLatin1Char(' '));
    (*m_map)[slot] = QLatin1Char('?');
    m_nDefining = slot;
    return old;
}

bool CKeyboardMap::AssignDefined(QChar c)
{
    if (m_bLock || m_nDefining < 0)
        return false;
    (*m_map)[m_nDefining] = c;
    // Ends the definition, so the next clicked character is refused here until BeginDefine is
    // called again.
    m_nDefining = -1;
    return true;
}

void CKeyboardMap::EraseDefined()
{
    if (m_bLock || m_nDefining < 0)
        return;
    (*m_map)[m_nDefining] = QLatin1Char(' ');
    m_nDefining = -1;
}

void CKeyboardMap::EraseAll()
{
    if (m_bLock)
        return;
    m_map->fill(QLatin1Char(' '));
    m_nDefining = -1;
}

void CKeyboardMap::ClearMarks()
{
    // Does not consult m_bLock, unlike the other editing methods, and touches no mapped character.
    m_map->replace(QLatin1Char('?'), QLatin1Char(' '));
    m_nDefining = -1;
}

QChar CKeyboardMap::TypedCharacter(int key) const
{
    if (key < 0 || key >= kKeyCount)
        return QChar();
    const QChar mapped = At(key);
    // A key index is below 46, so this reads the unshifted half of the map. A key still being
    // defined types its own character, not "?".
    return mapped == QLatin1Char(' ') || mapped == QLatin1Char('?') ? PlainKeyCharacter(key) : mapped;
}

QString InsertClicked(const QString& text, QChar c, bool rightToLeft)
{
    return rightToLeft ? QString(c) + text : text + c;
}

std::pair<uint32_t, uint32_t> MoveToQuietSpot(int button, uint32_t begin, uint32_t end, uint32_t rate,
                                              const std::function<uint32_t(uint32_t, int)>& snap)
{
    // An eighth of a second in samples, 2756 at 22050 Hz. It is made signed here because negating
    // the unsigned value would wrap.
    const int eighth = int(rate / 8);
    std::pair<uint32_t, uint32_t> moved{begin, end};
    switch (button) {
    case MoveBeginBack:
        moved.first = snap(begin, -eighth);
        break;
    case MoveBeginForward:
        moved.first = snap(begin, eighth);
        break;
    case MoveEndBack:
        moved.second = snap(end, -eighth);
        break;
    case MoveEndForward:
        moved.second = snap(end, eighth);
        break;
    case MoveNext:
        // The old end becomes the begin and the search covers a quarter of a second. If snap finds
        // nothing it returns end, the range is empty and the old selection is kept below.
        moved = {end, snap(end, int(rate / 4))};
        break;
    default:
        break;
    }
    // A move that would leave no range (a begin past the end) keeps the selection.
    return moved.first < moved.second ? moved : std::pair<uint32_t, uint32_t>{begin, end};
}

} // namespace labeledit
