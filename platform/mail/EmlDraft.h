#pragma once

#include "platform/mail/MailMessage.h"

#include <filesystem>
#include <optional>

namespace norvalis {

// Saves a mail as an RFC 5322 .eml draft under `folder`/Drafts (created when missing), named
// after the local time ("yyyyMMddHHmmss.eml", "-2", "-3" ... when that name is taken); an
// existing draft is never replaced. Returns the draft's path, or nothing (and a log line).
class EmlDraft {
public:
    static std::optional<std::filesystem::path> save(const MailMessage& message, const std::filesystem::path& folder);
};

} // namespace norvalis
