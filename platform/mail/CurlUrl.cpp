/*
 * Parses a text with libcurl's URL functions and copies out its scheme and host as strings the
 * caller owns.
 */
#include "platform/mail/CurlUrl.h"

#include "platform/mail/CurlLibrary.h"

namespace norvalis {

namespace {

std::string urlPart(const CurlLibrary& curl, CURLU* url, CURLUPart part)
{
    // url_get allocates the text, so it is copied and then released with libcurl's own free; an
    // absent part becomes an empty string.
    char* text = nullptr;
    if (curl.url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string out = text;
    curl.free(text);
    return out;
}

} // namespace

std::optional<CurlUrl::Parts> CurlUrl::parse(const std::string& text, std::string* error)
{
    const CurlLibrary* curl = CurlLibrary::load();
    CURLU* url = curl ? curl->url() : nullptr;
    if (!url) {
        // A set curl means the handle could not be made, a null one that the library did not load.
        if (error)
            *error = curl ? "out of memory" : CurlLibrary::kMissing;
        return std::nullopt;
    }
    std::optional<Parts> parts;
    if (curl->url_set(url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        if (error)
            *error = "not a URL";
    } else
        parts = Parts{urlPart(*curl, url, CURLUPART_SCHEME), urlPart(*curl, url, CURLUPART_HOST)};
    curl->url_cleanup(url);
    return parts;
}

} // namespace norvalis
