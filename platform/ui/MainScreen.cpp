/*
 * Holds one size for the whole program, which bounds() and size() read afresh on each call.
 * setFromText() parses both halves before it calls setSize(), so half a valid text changes
 * nothing.
 */
#include "platform/ui/MainScreen.h"

#include "frame/NumberText.h"
#include "platform/Log.h"

#include <string>

namespace norvalis::ui {

namespace {
QSizeF& current()
{
    static QSizeF size(320.0, 568.0);
    return size;
}

// A positive number of points, whole or decimal; false for anything else.
bool parsePoints(std::string_view text, double& value)
{
    const std::optional<double> parsed = NumberText::whole<double>(text);
    // The negated range also refuses NaN, which fails both comparisons.
    if (!parsed || !(*parsed > 0.0 && *parsed < 100000.0))
        return false;
    value = *parsed;
    return true;
}
} // namespace

QRectF MainScreen::bounds()
{
    return QRectF(QPointF(0.0, 0.0), current());
}

QSizeF MainScreen::size()
{
    return current();
}

void MainScreen::setSize(QSizeF size)
{
    current() = size;
}

bool MainScreen::setFromText(std::string_view text)
{
    const auto x = text.find_first_of("xX");
    double width = 0.0;
    double height = 0.0;
    // The missing x is tested first because npos + 1 wraps to 0. "375x667" splits into "375" and
    // "667".
    if (x == std::string_view::npos || !parsePoints(text.substr(0, x), width)
        || !parsePoints(text.substr(x + 1), height)) {
        Log::line("screen size \"" + std::string(text) + "\" is not WIDTHxHEIGHT in points");
        return false;
    }
    setSize(QSizeF(width, height));
    return true;
}

} // namespace norvalis::ui
