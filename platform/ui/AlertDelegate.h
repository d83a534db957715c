#pragma once

namespace norvalis::ui {

class Alert;

// Told which button of an alert was tapped (0 is "OK"), after the alert has closed.
class AlertDelegate {
public:
    virtual ~AlertDelegate() = default;
    virtual void alertView(Alert& alert, int buttonIndex) = 0;
};

} // namespace norvalis::ui
