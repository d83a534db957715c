#pragma once

#include <QColor>
#include <QRectF>

class QWidget;

namespace norvalis {

namespace ui {
class Table;
class TableDataSource;
class TableDelegate;
} // namespace ui

// The table of the report and of the detail screen: dark row texts on a light ground. (Our
// "background" artwork has the live screen's navy strip at its top; these rows need its light
// part only.)
class PaperTable {
public:
    static const QColor kPaper;

    // A plain table at `frame` on `screen`, answered by `source` and `delegate`.
    static ui::Table* add(QWidget& screen, const QRectF& frame, ui::TableDataSource* source,
                          ui::TableDelegate* delegate);
};

} // namespace norvalis
