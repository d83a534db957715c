#pragma once

#include <QFont>
#include <QString>

namespace norvalis::ui {

// Fonts by family and size in points. Sizes are set as pixel sizes: a point of the screens is
// one logical pixel, so text metrics match the point-based frames exactly at any scale factor.
// "Arial", "helvetica" and "Helvetica" resolve to Liberation Sans (metric-compatible).
class Fonts {
public:
    static QFont named(const QString& family, double points);
    static QFont system(double points);
    static QFont boldSystem(double points);
    // The font made smaller, a pixel at a time down to a legible floor (or `smallestPixels`),
    // until the one-line text fits the width; the font itself when it fits already.
    static QFont shrunkToFit(const QFont& font, const QString& text, double width, int smallestPixels = 4);
};

} // namespace norvalis::ui
