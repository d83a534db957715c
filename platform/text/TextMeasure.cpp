/*
 * Measures the space a text takes when wrapped to a width, by laying it out line by line and
 * stopping once the height limit is reached.
 */
#include "platform/text/TextMeasure.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace norvalis {

QSizeF TextMeasure::layOut(QTextLayout& layout, double width, double maxHeight)
{
    layout.beginLayout();
    double height = 0.0;
    double widest = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line starts where the previous ones end, so `height` is both the next position and
        // the running total.
        line.setPosition(QPointF(0.0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        if (height >= maxHeight)
            break;
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QSizeF TextMeasure::size(const QString& text, const QFont& font, double maxWidth, double maxHeight)
{
    if (text.isEmpty() || maxWidth <= 0.0 || maxHeight <= 0.0)
        return QSizeF(0.0, 0.0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QSizeF laid = layOut(layout, maxWidth, maxHeight);
    // The last line may pass the limit: lines of 15 against a maximum of 40 stop at 45 and are cut
    // to 40. Rounding up keeps a fraction from being lost.
    return QSizeF(std::ceil(std::min(laid.width(), maxWidth)), std::ceil(std::min(laid.height(), maxHeight)));
}

} // namespace norvalis
