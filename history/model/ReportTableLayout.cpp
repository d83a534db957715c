#include "history/model/ReportTableLayout.h"

#include "live/model/SessionTableLayout.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>

namespace norvalis {

float ReportTableLayout::getCellHeight(const std::string& parameters, const std::string& result)
{
    const QString p = QString::fromStdString(parameters);
    const QString r = QString::fromStdString(result);
    QTextLayout layout(p.size() > r.size() ? p : r);
    const double height = SessionTableLayout::layOutCellText(layout, SessionTableLayout::kMeasureWidth, kMaxRowHeight);
    return std::max(std::min(static_cast<float>(height), kMaxRowHeight), SessionTableLayout::kMinRowHeight);
}

} // namespace norvalis
