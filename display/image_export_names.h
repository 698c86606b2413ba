#pragma once
// The names under which the pane's image is saved, alone or with the sound range and the data file
// it shows: built from the sound's name and the shown range.
#include <QString>
#include <cstdint>

// The extension of an image format index: 0 ".bmp", 1 ".png", 2 ".gif", 3 ".jpg" (others: ".jpg").
QString ImageFormatExtension(int format);
// The encoder's format name for an extension (".png" -> "PNG"), empty for an unknown one.
QByteArray ImageEncoderForName(const QString& fileName);

// The image name of a name given to the pane image save: a name holding ".wav" loses its last four
// characters, then the extension of the format is appended.
QString ScreenImageFileName(const QString& name, int format);

struct ImageExportNames {
    QString data;  // stem + range + ".qv2"
    QString sound; // stem + range + ".wav"
    QString image; // stem + range + image extension
};
// The three names of base (a sound file name; its last four characters, the extension, are dropped)
// and the shown range [first, last] at the sampling rate.
ImageExportNames MakeImageExportNames(const QString& base, uint32_t first, uint32_t last, uint32_t rate, int format);
