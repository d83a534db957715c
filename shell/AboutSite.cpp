#include "shell/AboutSite.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "shell/WebAddress.h"

namespace norvalis {

namespace {
QString setting(const char* key, const char* fallback)
{
    // SEAM: text values of the user defaults are on their way; until then the defaults hold.
    (void)key;
    return QString::fromUtf8(fallback);
}
} // namespace

QString AboutSite::host()
{
    return setting(kHostKey, kDefaultHost);
}

// Only web addresses: a setting must not make the visit button run a local file or program.
QUrl AboutSite::url()
{
    const QUrl url(setting(kUrlKey, kDefaultUrl), QUrl::StrictMode);
    if (WebAddress::accepts(url))
        return url;
    Log::line("aboutURL is not a web address; opening the default");
    return QUrl(QString::fromLatin1(kDefaultUrl));
}

} // namespace norvalis
