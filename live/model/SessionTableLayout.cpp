/*
 * Works out a session row's height from the longer of two texts. measuredText() picks the text,
 * heightFor() wraps it in the shared cell font and options, and rowHeightFor() adds the rules and
 * applies the limits.
 */
#include "live/model/SessionTableLayout.h"

#include "platform/text/TextMeasure.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>

namespace norvalis {

QFont SessionTableLayout::cellFont()
{
    // Liberation Sans is metric-compatible with Helvetica; one point is one logical pixel.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(8);
    return font;
}

QTextOption SessionTableLayout::cellTextOption()
{
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

double SessionTableLayout::layOutCellText(QTextLayout& layout, double width, double maxHeight)
{
    layout.setFont(cellFont());
    layout.setTextOption(cellTextOption());
    return TextMeasure::layOut(layout, width, maxHeight).height();
}

float SessionTableLayout::getCellHeight(const std::string& parameters, const std::string& result)
{
    return heightFor(measuredText(parameters, result));
}

QString SessionTableLayout::measuredText(const std::string& parameters, const std::string& result)
{
    // Converted before comparing, because std::string sizes count UTF-8 bytes: "Ω" is two there
    // but one here.
    QString p = QString::fromStdString(parameters);
    QString r = QString::fromStdString(result);
    return p.size() > r.size() ? p : r;
}

float SessionTableLayout::heightFor(const QString& measured)
{
    QTextLayout layout(measured);
    return rowHeightFor(layOutCellText(layout, kMeasureWidth, kMeasureMaxHeight), kMinRowHeight, kMeasureMaxHeight);
}

float SessionTableLayout::rowHeightFor(double textHeight, float minimum, float maximum)
{
    // The minimum is applied last, so it wins over the maximum. With limits 20 and 300, a text
    // height of 10 gives 20, 30 gives 32 and 299 gives 300.
    return std::max(std::min(static_cast<float>(textHeight) + kRulesHeight, maximum), minimum);
}

QRectF SessionTableLayout::cellFrame(const Column& column, double rowHeight)
{
    // Half the rules' space lies above the text: a row of 20 gives a frame from 1 with height 18.
    const double rule = kRulesHeight / 2;
    return QRectF(column.x, rule, column.width, std::max(0.0, rowHeight - kRulesHeight));
}

} // namespace norvalis
