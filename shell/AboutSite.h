#pragma once

#include <QString>
#include <QUrl>

namespace norvalis {

// The maker's web site of the about screen: the host name on its visit button and the address
// that button opens. Settings "aboutHost" and "aboutURL", with defaults of ours.
class AboutSite {
public:
    static constexpr const char* kHostKey = "aboutHost";
    static constexpr const char* kUrlKey = "aboutURL";
    static constexpr const char* kDefaultHost = "www.norvalis.example";
    static constexpr const char* kDefaultUrl = "https://www.norvalis.example/";

    static QString host();
    // The address to open; the default when the setting is not an absolute http(s) address.
    static QUrl url();
};

} // namespace norvalis
