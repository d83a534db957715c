#pragma once

#include "live/model/CaptureRow.h"

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace norvalis {

// The session table's row heights, kept between reloads. A row's height depends only on its
// parameters and result texts (and the cell font), so a row whose texts have not changed keeps
// the height it had and a capture lays out only its new row. Needs a QGuiApplication.
class SessionRowHeights {
public:
    // The height of row `index` showing `row` (SessionTableLayout::getCellHeight).
    float heightOf(std::size_t index, const CaptureRow& row);
    // Drops heights beyond the first `count` rows (after the table was emptied or shortened).
    void keepFirst(std::size_t count);

private:
    struct Known {
        std::string parameters;
        std::string result;
        float height = 0;
    };
    std::vector<Known> known_;
    // The last text measured and its height: captures in a row mostly share their parameters.
    QString lastMeasured_;
    float lastHeight_ = 0;
};

} // namespace norvalis
