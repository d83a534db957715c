#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QStringList>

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
    // Starts drawing the named images, in their order, on a thread of its own (the screens about
    // to be built need them): named() and naturalSize() then wait for that drawing, if it is not
    // done yet, instead of drawing the image again. Call on the main thread once the application
    // exists; a name that cannot be drawn there is drawn (and logged) as any other.
    static void prepare(const QStringList& names);
    // Drops the cache (after the resources or the pixel ratio changed).
    static void clearCache();
};

} // namespace norvalis::ui
