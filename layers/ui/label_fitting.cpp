#include "layers/ui/label_fitting.h"

#include <QFontMetrics>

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
