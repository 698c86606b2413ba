#pragma once
// The raw phone-to-label tables of the speech voices (phone_ipa_data.cpp). Labels are UTF-8.
#include <cstddef>

namespace qv::phones {

enum class PhoneTableKind {
    Ipa,      // rows and joins only
    Japanese, // then the apostrophe (39) and plus (43) joins for every id
    Pinyin,   // then a tone phone 10..14 appends its digit 1..5 for every id
};

struct PhoneRow {
    char32_t id;
    const char* label;
};
struct PhoneJoin {
    char32_t id;
    char32_t next;
    const char* label;
};
struct PhoneTableData {
    const char* name;      // the language, for reading the data
    const char* languages; // the language ids it serves, separated by blanks ("c01 401")
    PhoneTableKind kind;
    const PhoneRow* rows; // sorted by id
    size_t rowCount;
    const PhoneJoin* joins; // in the order they are tried
    size_t joinCount;
};

extern const PhoneTableData kPhoneTables[];
extern const size_t kPhoneTableCount;

} // namespace qv::phones
