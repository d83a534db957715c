/*
 * Takes its font and alignment from SessionTableLayout, so a change there reaches these labels
 * too.
 */
#include "live/SessionCellLabel.h"

#include "live/model/SessionTableLayout.h"

namespace norvalis {

SessionCellLabel::SessionCellLabel(QWidget* parent) : ui::WrappedLabel(parent)
{
    setFont(SessionTableLayout::cellFont());
    setAlignment(SessionTableLayout::cellTextOption().alignment());
}

} // namespace norvalis
