#pragma once

#include <optional>
#include <string>

namespace norvalis {

// libcurl's own URL parser, so that a mail server is checked the way it is later reached
// (libcurl is loaded when first needed: CurlLibrary).
class CurlUrl {
public:
    struct Parts {
        std::string scheme;
        std::string host;
    };
    // The scheme and host of text; nothing, with `error` saying why, when it is no URL or libcurl
    // cannot be loaded.
    static std::optional<Parts> parse(const std::string& text, std::string* error = nullptr);
};

} // namespace norvalis
