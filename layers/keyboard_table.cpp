/*
 * Converts a key map to and from a fixed-size file of 16-bit characters, low byte first. Both
 * directions report failure through the optional error text.
 */
#include "layers/keyboard_table.h"

#include <QFile>
#include <QSaveFile>

bool CKeyboardTable::Save(const QString& path, const QString& map, QString* error)
{
    QString keys = map.left(kSlots);
    keys.resize(kSlots, QLatin1Char(' '));
    QByteArray bytes;
    bytes.reserve(kSlots * 2);
    for (const QChar c : keys) {
        // Splitting by hand fixes the byte order on any machine: U+0259 is written as 59 02.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    QSaveFile file(path);
    // Without a successful commit the temporary file is dropped and the old table stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool CKeyboardTable::Load(const QString& path, QString& map, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Asking for one byte more than a table holds exposes a longer file without reading it all.
    const QByteArray bytes = file.read(kSlots * 2 + 1);
    if (bytes.size() != kSlots * 2) {
        if (error)
            *error = QStringLiteral("Not a keyboard table (192 bytes expected): %1").arg(path);
        return false;
    }
    QString out(kSlots, QLatin1Char(' '));
    for (int i = 0; i < kSlots; ++i) {
        // The uchar casts stop bytes from 0x80 up from being sign-extended into the other half.
        const char16_t c = char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8));
        out[i] = c == u'?' ? QChar(u' ') : QChar(c);
    }
    map = out;
    return true;
}
