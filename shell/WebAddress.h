#pragma once

#include <QUrl>

namespace norvalis {

// Addresses the information screens hand to the desktop's browser: absolute http or https with
// a host. Anything else (a local file, a program's scheme) is never opened from a setting or a
// resource.
class WebAddress {
public:
    static bool accepts(const QUrl& url);
};

} // namespace norvalis
