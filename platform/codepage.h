#pragma once
// Windows-1252, the 8-bit code page of the program's older text files, and the hexadecimal digits
// that escapes in text files (RTF's \'hh, character entities) are written with.
#include <QByteArray>
#include <QString>

namespace qv {
QString FromWindows1252(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray ToWindows1252(const QString& text);
// The value of a hexadecimal digit (either case), -1 for any other character.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace qv
