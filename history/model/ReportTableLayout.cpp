/*
 * Finds a report row's height from whichever of its two texts has more UTF-16 units, laying each
 * distinct text out once and answering repeats from a map that lives as long as the object.
 */
#include "history/model/ReportTableLayout.h"

#include "live/model/SessionTableLayout.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>

namespace norvalis {

float ReportTableLayout::getCellHeight(const std::string& parameters, const std::string& result)
{
    // Longer by characters, as the rows count them (UTF-16 units).
    const bool byParameters = QString::fromStdString(parameters).size() > QString::fromStdString(result).size();
    const std::string& text = byParameters ? parameters : result;
    const auto known = heights_.find(text);
    if (known != heights_.end())
        return known->second;
    const float height = measure(text);
    // The text alone is key enough, because the wrapping width and the height cap are constants.
    heights_.emplace(text, height);
    return height;
}

float ReportTableLayout::measure(const std::string& text)
{
    QTextLayout layout(QString::fromStdString(text));
    const double height = SessionTableLayout::layOutCellText(layout, SessionTableLayout::kMeasureWidth, kMaxRowHeight);
    return SessionTableLayout::rowHeightFor(height, SessionTableLayout::kMinRowHeight, kMaxRowHeight);
}

} // namespace norvalis
