#pragma once

#include "platform/ui/AlertDelegate.h"
#include "platform/ui/GuardedDelegate.h"
#include "platform/ui/Overlay.h"

#include <QString>

#include <functional>

class QPushButton;

namespace norvalis::ui {

class Label;

// An alert box inside the window: a title, a message and one button ("OK"). After the tap the
// alert closes, then its delegate (or callback) receives the button index (0). The button has
// the keyboard while the alert shows: Enter, Return, Space and Escape all tap it. A delegate that
// is a QObject and is destroyed meanwhile is not called.
class Alert : public Overlay {
    Q_OBJECT
public:
    using Callback = std::function<void(int buttonIndex)>;

    static Alert* show(const QString& title, const QString& message, AlertDelegate* delegate,
                       const QString& buttonTitle = QStringLiteral("OK"));
    static Alert* show(const QString& title, const QString& message, Callback callback,
                       const QString& buttonTitle = QStringLiteral("OK"));
    // The front-most alert showing, or nullptr.
    static Alert* current();

    QString title() const;
    QString message() const;
    QString buttonTitle() const;
    QPushButton* button() const { return button_; }
    // The same as a tap on the button; also Enter and Escape.
    void tapButton();
    void cancel() override { tapButton(); }

private:
    Alert(const QString& title, const QString& message, const QString& buttonTitle);

    Label* title_;
    Label* message_;
    QPushButton* button_;
    GuardedDelegate<AlertDelegate> delegate_;
    Callback callback_;
};

} // namespace norvalis::ui
