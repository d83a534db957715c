/*
 * Opens libcurl at run time and fills a table of function pointers from it, all or nothing.
 */
#include "platform/mail/CurlLibrary.h"

#include <dlfcn.h>

namespace norvalis {

namespace {

template <typename Function>
bool bind(void* library, const char* name, Function& function)
{
    // Function is deduced from the table's field, so the cast gives the symbol the signature
    // curl.h declares.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CurlLibrary* CurlLibrary::load()
{
    // A function-local static is initialised once even when threads race here; a failure is kept
    // too, so later calls do not search again.
    static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static CurlLibrary curl;
        const bool complete = bind(library, "curl_global_init", curl.global_init)
            && bind(library, "curl_easy_init", curl.easy_init) && bind(library, "curl_easy_setopt", curl.easy_setopt)
            && bind(library, "curl_easy_perform", curl.easy_perform)
            && bind(library, "curl_easy_cleanup", curl.easy_cleanup)
            && bind(library, "curl_easy_strerror", curl.easy_strerror)
            && bind(library, "curl_slist_append", curl.slist_append)
            && bind(library, "curl_slist_free_all", curl.slist_free_all) && bind(library, "curl_url", curl.url)
            && bind(library, "curl_url_set", curl.url_set) && bind(library, "curl_url_get", curl.url_get)
            && bind(library, "curl_url_cleanup", curl.url_cleanup) && bind(library, "curl_free", curl.free);
        // The chain stops at the first missing symbol, and a half-filled table is not handed out.
        return complete ? &curl : nullptr;
    }();
    return loaded;
}

} // namespace norvalis
