#pragma once

#include <curl/curl.h>

namespace norvalis {

// The libcurl functions the mail transport calls, loaded with dlopen when a mail is first sent
// or a mail server first checked, not at start: libcurl brings its TLS, Kerberos and LDAP chain,
// which costs every start of the window and of norvalis-cli while most never send a mail.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;

    // The loaded library (loaded once, kept for the life of the process), or nullptr when
    // libcurl.so.4 or one of its functions is missing.
    static const CurlLibrary* load();
    // The reason given when load() returns nullptr.
    static constexpr const char* kMissing = "libcurl (libcurl.so.4) cannot be loaded";
};

} // namespace norvalis
