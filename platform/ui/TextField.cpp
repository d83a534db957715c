#include "platform/ui/TextField.h"

#include "platform/ui/TextFieldDelegate.h"

namespace norvalis::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (delegate_)
            delegate_->textFieldShouldReturn(*this);
    });
}

} // namespace norvalis::ui
