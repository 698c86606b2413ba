/*
 * Builds export file names and chooses an encoder from a name's ending. The image name is derived
 * from the sound name, so both carry the same sample range.
 */
#include "display/image_export_names.h"

#include <QByteArray>

#include "app/time_format.h"

QString ImageFormatExtension(int format)
{
    switch (format) {
    case 0:
        return QStringLiteral(".bmp");
    case 1:
        return QStringLiteral(".png");
    case 2:
        return QStringLiteral(".gif");
    // Any other number, negative ones included, means JPEG.
    default:
        return QStringLiteral(".jpg");
    }
}

QByteArray ImageEncoderForName(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".bmp")))
        return "BMP";
    if (lower.endsWith(QLatin1String(".png")))
        return "PNG";
    if (lower.endsWith(QLatin1String(".gif")))
        return "GIF";
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "JPEG";
    // An unknown ending gives an empty array, which callers can test for.
    return {};
}

QString ScreenImageFileName(const QString& name, int format)
{
    QString stem = name;
    if (stem.contains(QLatin1String(".wav")))
        stem.chop(4);
    return stem + ImageFormatExtension(format);
}

// The last four characters of base are dropped whatever they are; a shorter base leaves just the
// range text.
ImageExportNames MakeImageExportNames(const QString& base, uint32_t first, uint32_t last, uint32_t rate, int format)
{
    // The range text starts with its own blank: "take 1.250 s 2.500 s.wav".
    const QString stem = base.left(std::max<qsizetype>(0, base.size() - 4)) +
                         CQuavelonDocFormats::FormatSampleRange(first, last, rate);
    ImageExportNames n;
    n.data = stem + QStringLiteral(".qv2");
    n.sound = stem + QStringLiteral(".wav");
    // The sound name ends in ".wav", which is swapped for the format's extension.
    n.image = ScreenImageFileName(n.sound, format);
    return n;
}
