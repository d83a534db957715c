/*
 * Works out from the screen's available height how far a window is enlarged. choose() calls
 * fitting() for the given layout and, when that comes out too small, again for the shorter one;
 * line() words the resulting Choice, and parse() reads a factor from text.
 */
#include "shell/WindowScale.h"

#include "frame/NumberText.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace norvalis {

double WindowScale::fitting(double availableHeight, double windowHeight)
{
    if (!(availableHeight > 0) || !(windowHeight > 0))
        return 1.0;
    // With 800 points available, a 600-point window gives 680 / 600 = 1.133, which is 9.07 steps
    // and so 1.125.
    const double fits = kShareOfScreen * availableHeight / windowHeight;
    // A hair of tolerance, so a factor that fits exactly is not lost to rounding.
    return std::max(1.0, std::floor(fits / kStep + 1e-9) * kStep);
}

WindowScale::Choice WindowScale::choose(double availableHeight, QSizeF layout, bool layoutAsked)
{
    const double factor = fitting(availableHeight, layout.height());
    if (layoutAsked || factor >= kLegibleFactor || !(availableHeight > 0))
        return {layout, factor, std::nullopt, layout};
    // In that example 1.125 is under 1.25, so 480 points are tried: 680 / 480 = 1.417 steps down
    // to 1.375, and 1.125 is kept as defaultFactor.
    const QSizeF shortLayout(layout.width(), kShortHeight);
    return {shortLayout, fitting(availableHeight, shortLayout.height()), factor, layout};
}

namespace {

std::string sizeText(QSizeF size)
{
    return QByteArray::number(size.width()).toStdString() + "x" + QByteArray::number(size.height()).toStdString();
}

std::string factorText(double factor)
{
    return QByteArray::number(factor).toStdString();
}

} // namespace

std::string WindowScale::Choice::line() const
{
    std::string text = "window " + sizeText(layout) + " at " + factorText(factor);
    if (defaultFactor)
        text += ": " + sizeText(defaultLayout) + " would open at " + factorText(*defaultFactor);
    return text;
}

std::optional<double> WindowScale::parse(std::string_view text)
{
    return NumberText::within(text, kMinFactor, kMaxFactor, std::chars_format::fixed);
}

} // namespace norvalis
