#pragma once

namespace norvalis::ui {

class TextField;

// Told when the return key is pressed in a text field.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // The return value is the field's answer to the key; the field does nothing more itself.
    virtual bool textFieldShouldReturn(TextField& field) = 0;
};

} // namespace norvalis::ui
