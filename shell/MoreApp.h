#pragma once

#include <QString>
#include <QUrl>

#include <vector>

namespace norvalis {

// One companion application of the more-apps screen.
struct MoreApp {
    QString name;
    QString description;
    QString icon; // image name
    QUrl address;

    // The list of the resource ":/data/more_apps.json" (or `path`): an array of objects with
    // "name", "description", "icon" and "address". Entries without a name or a web address are
    // left out; a missing or malformed file gives an empty list and a log line.
    static std::vector<MoreApp> load(const QString& path = QStringLiteral(":/data/more_apps.json"));
};

} // namespace norvalis
