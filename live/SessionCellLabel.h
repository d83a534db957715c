#pragma once

#include "platform/ui/Label.h"

namespace norvalis {

// A text label of a session table row: draws its text wrapped as the row height was measured
// (SessionTableLayout::cellTextOption), so long capture texts break inside the column
// instead of running out of it.
class SessionCellLabel : public ui::Label {
    Q_OBJECT
public:
    explicit SessionCellLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvalis
