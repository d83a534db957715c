#pragma once

#include <QBrush>
#include <QRect>
#include <QRectF>

class QObject;
class QWidget;

namespace norvalis::ui {

// Helpers that apply to any view (QWidget): frames in points, background, tags, touch handling.
// A view's own hidden flag is QWidget::isHidden(); isVisible() also depends on its ancestors
// and on the window being shown, so screen logic should ask isHidden().
class View {
public:
    // The frame rounded to whole points so that neighbouring frames tile without gaps
    // (edges are rounded, not the width).
    static QRect rectFor(const QRectF& frame);
    static void setFrame(QWidget& view, double x, double y, double width, double height);
    static void setFrame(QWidget& view, const QRectF& frame);
    static QRectF frame(const QWidget& view);

    // Fills the view's background with a colour or pattern; a fully transparent colour (or
    // Qt::NoBrush) turns filling off, so what lies behind shows through.
    static void setBackground(QWidget& view, const QBrush& brush);

    // The tool tip and the accessible description, set only when they change (each set sends
    // events, and the live screen sets them on every reading).
    static void setDescription(QWidget& view, const QString& text);

    // A plain filled view (rules, separators, areas) added to `parent` at `frame`.
    static QWidget* filled(QWidget& parent, const QRectF& frame, const QBrush& brush);

    // Reparents `child` into `parent`, shows it and puts it in front of its siblings.
    static void addSubview(QWidget& parent, QWidget& child);

    // Tags identify subviews of a row or screen; 0 means untagged.
    static void setTag(QWidget& view, int tag);
    static int tag(const QWidget& view);
    // `root` itself or the first descendant (depth first) carrying `tag`; nullptr when none.
    static QWidget* viewWithTag(const QWidget& root, int tag);

    // Whether `object` is the view or one of its subviews.
    static bool isWithin(const QWidget& view, const QObject* object);

    // false: the view and its subviews get no mouse events (they reach the view behind).
    static void setUserInteractionEnabled(QWidget& view, bool enabled);
    static bool isUserInteractionEnabled(const QWidget& view);
};

} // namespace norvalis::ui
