/*
 * Cuts label text to a length or a pixel width and sets a font's stretch; metrics passed to
 * FitLabel must be built after ApplyFontWidth, since QFontMetrics keeps the font it was made from.
 */
#include "layers/ui/label_fitting.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

const QString kMsgLabelTooLong =
    QStringLiteral("Text size is too large (> 16192 characters)\nand will be truncated!");

QString CapLabelLength(const QString& label, bool* truncated)
{
    const bool cut = label.size() > kMaxLabelLength;
    if (truncated)
        *truncated = cut;
    return cut ? label.left(kMaxLabelLength) : label;
}

QString FitLabel(const QString& label, const QFontMetrics& metrics, int width)
{
    if (width <= 0 || label.isEmpty())
        return QString();
    if (metrics.horizontalAdvance(label) <= width)
        return label;
    if (metrics.horizontalAdvance(QChar(0x2026)) > width)
        return QString();
    return metrics.elidedText(label, Qt::ElideRight, width);
}

void ApplyFontWidth(QFont& font, int width)
{
    // Clears an earlier stretch, so that a repeated call measures the unstretched face.
    font.setStretch(QFont::AnyStretch);
    if (width <= 0)
        return;
    // With natural 8 and width 10, (1000 + 4) / 8 gives 125 percent.
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural <= 0)
        return;
    // Qt stretches in percent of the face's own width, within 1..4000.
    font.setStretch(std::clamp((width * 100 + natural / 2) / natural, 1, 4000));
}
