#include "live/model/SessionTableLayout.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>

namespace norvalis {

QFont SessionTableLayout::cellFont()
{
    // Liberation Sans is metric-compatible with Helvetica; one point is one logical pixel.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(8);
    return font;
}

float SessionTableLayout::getCellHeight(const std::string& parameters, const std::string& result)
{
    const QString p = QString::fromStdString(parameters);
    const QString r = QString::fromStdString(result);
    const QString& measured = p.size() > r.size() ? p : r;
    const QFontMetricsF metrics(cellFont());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, kMeasureWidth, kMeasureMaxHeight),
                                               Qt::TextWordWrap, measured);
    const float height = std::min(static_cast<float>(bounds.height()), kMeasureMaxHeight);
    return std::max(height, kMinRowHeight);
}

} // namespace norvalis
