#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace norvalis::ui {

// Size of a text wrapped at word boundaries (a word wider than the width breaks anywhere)
// within `maxWidth`, its height capped at `maxHeight`; both rounded up to whole points.
class TextMeasure {
public:
    static QSizeF size(const QString& text, const QFont& font, double maxWidth, double maxHeight);
};

} // namespace norvalis::ui
