#pragma once

namespace norvalis {

// libpq, loaded with dlopen when the team database is first used, not at start: libpq brings
// its TLS, Kerberos and LDAP chain, which would cost every start of the window while most users
// never set a team database. PqLibrary.cpp also holds the libpq functions the team code calls,
// as stand-ins that call the loaded library's own, so the team code calls libpq as documented.
class PqLibrary {
public:
    // Whether libpq.so.5 is loaded (it is loaded, once, on the first call).
    static bool load();
    // The loaded library's function of that name, or nullptr when libpq or the function is missing.
    static void* function(const char* name);
    // The reason given when load() is false.
    static constexpr const char* kMissing = "libpq (libpq.so.5) cannot be loaded";
};

} // namespace norvalis
