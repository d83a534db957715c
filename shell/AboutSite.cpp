#include "shell/AboutSite.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "shell/WebAddress.h"

namespace norvalis {

namespace {
// An absent or empty setting gives our default.
QString setting(const char* key, const char* fallback)
{
    const std::optional<std::string> value = UserDefaults::standardUserDefaults().stringForKey(key);
    return value && !value->empty() ? QString::fromStdString(*value) : QString::fromUtf8(fallback);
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
