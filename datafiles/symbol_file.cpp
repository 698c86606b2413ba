/*
 * Converts between four palettes of characters and their fixed block of bytes, and moves that
 * block to and from disk. Writing packs the palettes itself, while reading only delivers raw
 * bytes, which the caller then hands to UnpackSymbolPalettes together with the palettes they are
 * to change.
 */
#include "datafiles/symbol_file.h"

#include <QFile>
#include <QSaveFile>

namespace qv::datafile {

QByteArray PackSymbolPalettes(const SymbolPalettes& palettes)
{
    QByteArray bytes(kSymbolFileBytes, '\0');
    int at = 0;
    for (const QString& palette : palettes) {
        for (int i = 0; i < kSymbolPaletteLength; ++i) {
            const char16_t c = i < palette.size() ? palette[i].unicode() : u' ';
            bytes[at++] = static_cast<char>(c & 0xFF);
            bytes[at++] = static_cast<char>(c >> 8);
        }
    }
    return bytes;
}

void UnpackSymbolPalettes(const QByteArray& bytes, SymbolPalettes& palettes)
{
    // Packing the current palettes first supplies every byte the file does not reach: 3 bytes
    // replace the first character and the low byte of the second. Even empty input leaves each
    // palette exactly 96 characters long.
    QByteArray all = PackSymbolPalettes(palettes);
    const qsizetype n = std::min<qsizetype>(bytes.size(), kSymbolFileBytes);
    for (qsizetype i = 0; i < n; ++i)
        all[i] = bytes[i];
    for (int L = 0; L < kSymbolFileLayers; ++L) {
        QString palette(kSymbolPaletteLength, u' ');
        for (int i = 0; i < kSymbolPaletteLength; ++i) {
            // Two bytes per character, layer after layer: character 2 of layer 1 is at (96 + 2) *
            // 2 = 196.
            const int at = (L * kSymbolPaletteLength + i) * 2;
            palette[i] = QChar(char16_t(uint8_t(all[at]) | (uint8_t(all[at + 1]) << 8)));
        }
        palettes[size_t(L)] = palette;
    }
}

bool ReadSymbolFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray read = file.read(kSymbolFileBytes);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // Assigned only after the error check, so a failed read leaves the caller's bytes alone.
    bytes = read;
    return true;
}

bool WriteSymbolFile(const QString& path, const SymbolPalettes& palettes, QString& error)
{
    const QByteArray bytes = PackSymbolPalettes(palettes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        if (error.isEmpty())
            error = QStringLiteral("The file could not be written.");
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace qv::datafile
