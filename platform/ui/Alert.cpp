/*
 * Builds a box with a title, a message and one button, and reports its tap at most once. Both
 * show() overloads create the alert, store the receiver and only then call appear(). A click and
 * cancel() both end in tapButton(), which closes the alert before calling the receiver with index
 * 0.
 */
#include "platform/ui/Alert.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace norvalis::ui {

namespace {
Label* textLabel(QWidget& box, const QString& text, const QFont& font)
{
    auto* label = new Label(text, &box);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextColor(Qt::black);
    return label;
}
} // namespace

Alert::Alert(const QString& title, const QString& message, const QString& buttonTitle)
    : title_(textLabel(box(), title, Fonts::boldSystem(17))),
      message_(textLabel(box(), message, Fonts::system(13))),
      button_(boxButton(buttonTitle, true))
{
    connect(button_, &QPushButton::clicked, this, &Alert::tapButton);

    auto* layout = new QVBoxLayout(&box());
    layout->setContentsMargins(16, 18, 16, 4);
    layout->setSpacing(6);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(button_);
    // A hidden widget takes no room in the layout, so an empty title or message leaves no gap in
    // the box.
    title_->setHidden(title.isEmpty());
    message_->setHidden(message.isEmpty());
}

Alert* Alert::show(const QString& title, const QString& message, AlertDelegate* delegate,
                   const QString& buttonTitle)
{
    auto* alert = new Alert(title, message, buttonTitle);
    // Stored before appear(), so the receiver is in place by the time the button can be tapped.
    alert->delegate_ = GuardedDelegate<AlertDelegate>(delegate);
    alert->appear(alert->button_);
    return alert;
}

Alert* Alert::show(const QString& title, const QString& message, Callback callback,
                   const QString& buttonTitle)
{
    auto* alert = new Alert(title, message, buttonTitle);
    alert->callback_ = std::move(callback);
    alert->appear(alert->button_);
    return alert;
}

Alert* Alert::current()
{
    return static_cast<Alert*>(Overlay::front(Alert::staticMetaObject));
}

QString Alert::title() const
{
    return title_->text();
}

QString Alert::message() const
{
    return message_->text();
}

QString Alert::buttonTitle() const
{
    return button_->text();
}

// Closes first, then tells the delegate; a second tap does nothing.
void Alert::tapButton()
{
    // The disabled button marks the tap as handled, so Escape after a click cannot report twice.
    if (!button_->isEnabled())
        return;
    button_->setEnabled(false);
    close();
    // An alert shown with a delegate has an empty callback and falls through to it. Both receivers
    // are members, read here after close(), so the alert must still exist when close() returns.
    if (callback_) {
        callback_(0);
        return;
    }
    if (AlertDelegate* delegate = delegate_.get())
        delegate->alertView(*this, 0);
}

} // namespace norvalis::ui
