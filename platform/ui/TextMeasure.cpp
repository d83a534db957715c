/*
 * Measures by laying the text out line by line without painting: line heights add up, the widest
 * line gives the width, and layout ends with the text or at the height cap.
 */
#include "platform/ui/TextMeasure.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace norvalis::ui {

QSizeF TextMeasure::size(const QString& text, const QFont& font, double maxWidth, double maxHeight)
{
    if (text.isEmpty() || maxWidth <= 0.0 || maxHeight <= 0.0)
        return QSizeF(0.0, 0.0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0.0;
    double width = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0.0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        // Further lines cannot change the capped height: with 16-point lines and a cap of 30, the
        // second reaches 32 and 30 is returned.
        if (height >= maxHeight)
            break;
    }
    layout.endLayout();
    return QSizeF(std::ceil(std::min(width, maxWidth)), std::ceil(std::min(height, maxHeight)));
}

} // namespace norvalis::ui
