/*
 * Makes fonts with sizes set in whole pixels and shrinks a font until a line of text fits. named()
 * and system() register the family substitutions before they build a font, and both finish in
 * sized(); boldSystem() builds on system().
 */
#include "platform/ui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>

#include <cmath>

namespace norvalis::ui {

namespace {
// The static initializer runs on the first call only, so later calls add no duplicate
// substitutions.
void installSubstitutions()
{
    static const bool installed = [] {
        for (const char* family : {"Arial", "helvetica", "Helvetica"})
            QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)installed;
}

QFont sized(QFont font, double points)
{
    // Pixel sizes are whole numbers; sizes of the screens are whole points anyway.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    return font;
}
} // namespace

QFont Fonts::named(const QString& family, double points)
{
    installSubstitutions();
    QFont font(family);
    return sized(font, points);
}

QFont Fonts::system(double points)
{
    installSubstitutions();
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), points);
}

QFont Fonts::boldSystem(double points)
{
    QFont font = system(points);
    font.setBold(true);
    return font;
}

QFont Fonts::shrunkToFit(const QFont& font, const QString& text, double width, int smallestPixels)
{
    const auto fits = [&](const QFont& candidate) {
        return QFontMetricsF(candidate).horizontalAdvance(text) <= width;
    };
    if (text.isEmpty() || width <= 0 || fits(font))
        return font;
    const int nominalPixels = QFontInfo(font).pixelSize();
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // The first guess assumes that width grows in step with size: 20 pixels with an advance of 200
    // in a width of 150 gives 15.
    int pixels = std::clamp(static_cast<int>(std::floor(nominalPixels * width / advance)), smallestPixels, nominalPixels);
    QFont fitted = font;
    fitted.setPixelSize(pixels);
    // Real advances do not scale exactly, so the guess may still be too wide. At smallestPixels
    // the loop stops even if the text does not fit.
    while (pixels > smallestPixels && !fits(fitted))
        fitted.setPixelSize(--pixels);
    return fitted;
}

} // namespace norvalis::ui
