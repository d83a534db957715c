#pragma once

#include <QRectF>
#include <QSizeF>

#include <string_view>

namespace norvalis::ui {

// The main screen's bounds in points (Qt logical pixels): 320 x 568 unless set from
// `--screen WxH` before the window is made. Origin top left, y downwards.
class MainScreen {
public:
    static QRectF bounds();
    static QSizeF size();
    static void setSize(QSizeF size);
    // Parses "WxH" (positive whole or decimal points, e.g. "375x667"); on bad text logs the
    // cause, keeps the current size and returns false.
    static bool setFromText(std::string_view text);
};

} // namespace norvalis::ui
