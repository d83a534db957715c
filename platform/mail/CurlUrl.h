#pragma once

#include <optional>
#include <string>

namespace norvalis {

// libcurl's own URL parser, so that a mail server is checked the way it is later reached. The
// library is loaded when a URL is first checked, not at start: norvalis-cli checks a mailServer
// setting but sends no mail, and the listing commands should not pay for libcurl's TLS chain.
class CurlUrl {
public:
    struct Parts {
        std::string scheme;
        std::string host;
    };
    // The scheme and host of text; nothing with problem set when it is no URL or libcurl cannot
    // be loaded.
    static std::optional<Parts> parse(const std::string& text, std::string& problem);
};

} // namespace norvalis
