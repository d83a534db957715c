#pragma once

#include <string>

namespace norvalis {

// A typed team URI with the password it may hold taken out, for showing a refused URI again:
// user:PASSWORD@ and a password or sslpassword parameter (its name percent-encoded or not), in
// the URI form and in libpq's keyword form. Where libpq cannot parse the URI a password may hold
// a / too, so the user part is cut up to the last @ before the query.
class TeamUriPassword {
public:
    // The text without the password; empty when libpq would still find one in it.
    static std::string cut(const std::string& text);
};

} // namespace norvalis
