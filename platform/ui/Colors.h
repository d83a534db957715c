#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

namespace norvalis::ui {

// Colours as the screens give them: components 0-255 divided by 255, with alpha.
class Colors {
public:
    static QColor rgb(int red, int green, int blue, double alpha = 1.0);
    // A grey of the given whiteness 0.0 (black) .. 1.0 (white).
    static QColor white(double whiteness, double alpha = 1.0);
    static QColor clear();
    // The data tables' header background and their rules, alike on every screen with a table.
    static QColor tableHeader();
    static QColor tableRule();
    // The named image (see Images) repeated as a pattern.
    static QBrush pattern(const QString& imageName);
};

} // namespace norvalis::ui
