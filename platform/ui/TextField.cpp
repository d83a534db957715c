/*
 * Looks the delegate up at each press of return, so it may be set, swapped or cleared at any time.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/FocusFrame.h"
#include "platform/ui/TextFieldDelegate.h"

namespace norvalis::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    FocusFrame::install(*this);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (delegate_)
            delegate_->textFieldShouldReturn(*this);
    });
}

} // namespace norvalis::ui
