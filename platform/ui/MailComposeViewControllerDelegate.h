#pragma once

#include "platform/ui/MailComposeResult.h"

#include <string>

namespace norvalis::ui {

class MailComposeViewController;

// Told once the user has left the composer with Send, Save or Cancel. The composer stays
// presented: closing it is the delegate's call. `error` is the reason of a failed result.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeController(MailComposeViewController& composer, MailComposeResult result,
                                       const std::string& error) = 0;
};

} // namespace norvalis::ui
