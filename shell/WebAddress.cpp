#include "shell/WebAddress.h"

namespace norvalis {

bool WebAddress::accepts(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
           && !url.host().isEmpty();
}

} // namespace norvalis
