#pragma once

namespace norvalis::ui {

// How the user left the mail composer.
enum class MailComposeResult {
    Cancelled,
    Saved,
    Sent,
    Failed,
};

} // namespace norvalis::ui
