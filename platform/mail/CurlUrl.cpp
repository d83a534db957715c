#include "platform/mail/CurlUrl.h"

#include <curl/curl.h>
#include <dlfcn.h>

namespace norvalis {

namespace {

struct UrlApi {
    decltype(&curl_url) create = nullptr;
    decltype(&curl_url_set) set = nullptr;
    decltype(&curl_url_get) get = nullptr;
    decltype(&curl_url_cleanup) cleanup = nullptr;
    decltype(&curl_free) free = nullptr;

    bool loaded() const { return create && set && get && cleanup && free; }
};

template <typename Function>
void bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

const UrlApi& api()
{
    static const UrlApi loaded = [] {
        UrlApi functions;
        // The library stays loaded for the life of the process.
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return functions;
        bind(library, "curl_url", functions.create);
        bind(library, "curl_url_set", functions.set);
        bind(library, "curl_url_get", functions.get);
        bind(library, "curl_url_cleanup", functions.cleanup);
        bind(library, "curl_free", functions.free);
        return functions;
    }();
    return loaded;
}

std::string urlPart(const UrlApi& curl, CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl.get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string out = text;
    curl.free(text);
    return out;
}

} // namespace

std::optional<CurlUrl::Parts> CurlUrl::parse(const std::string& text, std::string& problem)
{
    const UrlApi& curl = api();
    if (!curl.loaded()) {
        problem = "libcurl (libcurl.so.4) cannot be loaded to check the URL";
        return std::nullopt;
    }
    CURLU* url = curl.create();
    if (!url) {
        problem = "out of memory";
        return std::nullopt;
    }
    std::optional<Parts> parts;
    if (curl.set(url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        problem = "not a URL";
    else
        parts = Parts{urlPart(curl, url, CURLUPART_SCHEME), urlPart(curl, url, CURLUPART_HOST)};
    curl.cleanup(url);
    return parts;
}

} // namespace norvalis
