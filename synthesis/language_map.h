#pragma once
// One installed text-to-speech voice, as listed when a sound buffer is constructed.
#include <QString>
#include <cstdint>

struct LANGUAGEMAP {
    int32_t Index = 0;   // position of the voice in the listing
    QString DisplayName; // name shown to the user
    QString Language;    // "language=" followed by the voice's language code (hexadecimal LCID when known)
    QString Gender;      // "Gender=" followed by "Male" or "Female" (empty after "=" when unknown)
    QString Name;        // "Name=" followed by the voice's name
};
