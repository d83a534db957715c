#pragma once

#include <QLineEdit>

namespace norvalis::ui {

class TextFieldDelegate;

// A one-line text field with a placeholder (hint) text; the return key goes to the delegate.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text) { setPlaceholderText(text); }
    QString placeholder() const { return placeholderText(); }
    void setTextFieldDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    // Gives up the keyboard focus (closes the keyboard).
    void resignFirstResponder() { clearFocus(); }

private:
    TextFieldDelegate* delegate_ = nullptr;
};

} // namespace norvalis::ui
