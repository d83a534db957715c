/*
 * Reads the companion applications from a JSON file, keeping the file's order. A bad entry costs
 * only itself, while a file that cannot be read or is no array gives an empty list.
 */
#include "shell/MoreApp.h"

#include "platform/Log.h"
#include "shell/WebAddress.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace norvalis {

std::vector<MoreApp> MoreApp::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line("more apps: cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Covers text that does not parse as well as valid JSON of another kind, such as a single
    // object.
    if (!document.isArray()) {
        Log::line("more apps: " + path.toStdString() + " is not a list: " + error.errorString().toStdString());
        return {};
    }
    std::vector<MoreApp> apps;
    for (const QJsonValue& value : document.array()) {
        // A value that is no object becomes an empty one, so its name is empty and it is dropped
        // below.
        const QJsonObject entry = value.toObject();
        // Filled by position, so the order must follow the fields of MoreApp.
        MoreApp app{entry.value(QLatin1String("name")).toString(), entry.value(QLatin1String("description")).toString(),
                    entry.value(QLatin1String("icon")).toString(),
                    QUrl(entry.value(QLatin1String("address")).toString(), QUrl::StrictMode)};
        if (app.name.isEmpty() || !WebAddress::accepts(app.address)) {
            Log::line("more apps: an entry without a name or web address is left out");
            continue;
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

} // namespace norvalis
