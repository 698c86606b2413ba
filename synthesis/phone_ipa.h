#pragma once
// Phone labels of the text-to-speech phone layer: a phone id, with the id of the phone after it,
// gives a short IPA-style label by the table of the voice's language, and says whether the next
// phone is joined into this one (a length mark, a tie bar, a nasal tilde, a tone).
#include <QString>
#include <cstdint>

#include "synthesis/phone_ipa_data.h"

// The table of a voice language string ("language=" and the hexadecimal language id, e.g.
// "language=40c"), compared exactly; null when no table serves it.
const qv::phones::PhoneTableData* PhoneTableForLanguage(const QString& language);

// The label of phone id followed by phone next. joinsNext is cleared on entry and set when a join
// row matched. An id the table does not list gives its decimal value.
QString PhoneToIpa(const qv::phones::PhoneTableData& table, uint32_t id, int next, bool& joinsNext);
// The same for the Chinese syllable table.
QString PhoneToPinyin(const qv::phones::PhoneTableData& table, uint32_t id, int next, bool& joinsNext);
// Whichever of the two the table is for.
QString PhoneLabel(const qv::phones::PhoneTableData& table, uint32_t id, int next, bool& joinsNext);

// Whether the table's ids are code points of IPA symbols (a voice that reports its phones as IPA
// text can then be looked up in it); false for tables of a voice's own small phone numbers and for
// the syllable table.
bool PhoneTableUsesCodePoints(const qv::phones::PhoneTableData& table);

// Whether the table has a row or a join for id.
bool PhoneTableLists(const qv::phones::PhoneTableData& table, uint32_t id);
