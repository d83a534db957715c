#pragma once

#include <QPointF>

#include <functional>

class QWidget;

namespace norvalis::ui {

// Translation animations of a view. A translation moves the view from its resting position
// (where it was before the first translation) by an offset; translating back to (0, 0) makes
// the resting position plain again. The completion runs later on the main loop: with true when
// the animation ran to its end, with false when a new translation of the same view cut it
// short; it does not run once the view is destroyed.
// While animations are disabled (the default on the offscreen platform, as in tests) the end
// state is set at once and the completion still runs later.
class ViewAnimation {
public:
    using Completion = std::function<void(bool finished)>;

    static void translate(QWidget& view, QPointF translation, double seconds,
                          Completion completion = {});
    static QPointF translation(const QWidget& view);
    static bool isAnimating(const QWidget& view);

    static bool enabled();
    static void setEnabled(bool on);
};

} // namespace norvalis::ui
