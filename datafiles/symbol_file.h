#pragma once
// Symbol files (".sym"): the symbol palettes of the first four layers, 96 UTF-16 characters each in
// layer order, 768 bytes without header, terminator or byte-order mark (little-endian code units).
#include <QByteArray>
#include <QString>
#include <array>

namespace qv::datafile {

inline constexpr int kSymbolPaletteLength = 96;
inline constexpr int kSymbolFileLayers = 4;
inline constexpr int kSymbolFileBytes = kSymbolFileLayers * kSymbolPaletteLength * 2;
inline constexpr const char* kSymbolFileFilter = "Symbol Files (*.sym) |*.sym|All Files (*.*) |*.*||";

using SymbolPalettes = std::array<QString, kSymbolFileLayers>;

// The 768 bytes of four palettes; a palette shorter than 96 characters is padded with blanks, a
// longer one cut.
QByteArray PackSymbolPalettes(const SymbolPalettes& palettes);
// Overwrites the first bytes of the palettes' 768 bytes with bytes (at most 768 are taken): a short
// file changes only the characters, or the low byte of the character, it reaches.
void UnpackSymbolPalettes(const QByteArray& bytes, SymbolPalettes& palettes);

// Reads at most the first 768 bytes of a symbol file. False with the system's reason in error.
bool ReadSymbolFile(const QString& path, QByteArray& bytes, QString& error);
// Writes the 768 bytes through a temporary file that replaces path only when complete. False with
// the reason in error; an existing file is then left as it was.
bool WriteSymbolFile(const QString& path, const SymbolPalettes& palettes, QString& error);

} // namespace qv::datafile
