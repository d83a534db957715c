#pragma once

#include <string>
#include <string_view>

namespace norvalis {

// SHA-256 of bytes as lower-case hex. OpenSSL's libcrypto does it where it can be loaded (with
// dlopen on first use, as libpq is: it uses the processor's SHA instructions, some ten times
// quicker than Qt's portable code); Qt's gives the same digest otherwise.
class Sha256 {
public:
    static std::string hex(std::string_view bytes);
};

} // namespace norvalis
