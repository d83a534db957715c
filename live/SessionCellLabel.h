#pragma once

#include "platform/ui/WrappedLabel.h"

namespace norvalis {

// A text label of a session table row: its text wrapped and centred in the cell font, as the
// row height was measured (SessionTableLayout), so long capture texts break inside the column
// instead of running out of it.
class SessionCellLabel : public ui::WrappedLabel {
    Q_OBJECT
public:
    explicit SessionCellLabel(QWidget* parent = nullptr);
};

} // namespace norvalis
