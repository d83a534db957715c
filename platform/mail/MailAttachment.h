#pragma once

#include <string>

namespace norvalis {

// A file carried by a mail: its name as the receiver sees it, its MIME type and its bytes.
struct MailAttachment {
    std::string fileName;
    std::string mimeType;
    std::string bytes;
};

} // namespace norvalis
