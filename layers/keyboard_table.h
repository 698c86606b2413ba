#pragma once
// Keyboard tables (".syl") of the label editor: the 96 characters of a layer's key map (46 keys,
// the same 46 with Shift, 4 unused slots) as UTF-16LE, exactly 192 bytes, no header. A blank is an
// unmapped key; "?" marks a key being defined and reads back as a blank.
#include <QString>

class CKeyboardTable {
public:
    static constexpr int kSlots = 96;
    // Writes map (padded with blanks or cut to 96 characters) through a temporary file, so an old
    // table is replaced only by a complete one. False with the reason in *error.
    static bool Save(const QString& path, const QString& map, QString* error = nullptr);
    // Reads a table; a file that is not 192 bytes long is refused and map is left unchanged.
    static bool Load(const QString& path, QString& map, QString* error = nullptr);
};
