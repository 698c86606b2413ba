#pragma once
// Windows-1252, the 8-bit code page of the program's older text files.
#include <QByteArray>
#include <QString>

namespace qv {
QString FromWindows1252(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray ToWindows1252(const QString& text);
} // namespace qv
