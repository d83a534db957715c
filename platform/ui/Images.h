#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

namespace norvalis::ui {

// Named images of the application. A name such as "izan_home_bg.png" or
// "izan_home_blue_bg.9.png" maps to the SVG resource ":/images/izan_home_bg.svg" or
// ":/images/izan_home_blue_bg.9.svg" (a name without ".png" just gets ".svg"). The SVG is drawn
// at its natural size (its width and height, in points) times the device pixel ratio and
// cached. A missing or broken image gives a null pixmap and one log line per name.
class Images {
public:
    static QPixmap named(const QString& name);
    // Natural size in points; an empty size for a missing image.
    static QSizeF naturalSize(const QString& name);
    static QString resourcePath(const QString& name);
    // Drops the cache (after the resources or the pixel ratio changed).
    static void clearCache();
};

} // namespace norvalis::ui
