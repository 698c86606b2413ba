/*
 * Fills exactly the rectangle the caller passes, choosing the colour from the context's printing
 * flag on each call.
 */
#include "display/ui/render_background.h"

#include <QPainter>

void FillCurveBackground(QPainter& painter, const PanePaintContext& context, const QRect& rect)
{
    painter.fillRect(rect, context.printing ? QColor(Qt::white)
                                            : ColorRefToQColor(context.settings->BackgroundColor));
}
