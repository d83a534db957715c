#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

class QTextLayout;

namespace norvalis {

// The one way texts are wrapped and measured: lines broken at word boundaries (a word wider
// than the width breaks anywhere), laid out until a maximum height is reached.
class TextMeasure {
public:
    // Lays out the text of `layout` (its font and text option set by the caller) in lines of
    // `width`, stopping once `maxHeight` is reached. Returns the widest line and the height of
    // the lines laid out, unrounded; the caller may draw the same layout.
    static QSizeF layOut(QTextLayout& layout, double width, double maxHeight);
    // Size of a text in `font` within `maxWidth` × `maxHeight`, both rounded up to whole points.
    static QSizeF size(const QString& text, const QFont& font, double maxWidth, double maxHeight);
};

} // namespace norvalis
