#include "platform/ui/View.h"

#include <QPalette>
#include <QWidget>

#include <cmath>
#include <unordered_map>

namespace norvalis::ui {

namespace {
// Tags by view, looked up as a number: a dynamic property is found by comparing its name. Never
// freed, so views destroyed at exit still find it.
std::unordered_map<const QObject*, int>& tags()
{
    static auto* byView = new std::unordered_map<const QObject*, int>();
    return *byView;
}

bool hasBackground(const QWidget& view, const QBrush& brush, bool fill)
{
    const QPalette& palette = view.palette();
    if (view.autoFillBackground() != fill || view.backgroundRole() != QPalette::Window)
        return false;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (!palette.isBrushSet(group, QPalette::Window) || palette.brush(group, QPalette::Window) != brush)
            return false;
    }
    return true;
}

int roundPoints(double value)
{
    return static_cast<int>(std::lround(value));
}
} // namespace

QRect View::rectFor(const QRectF& frame)
{
    const int left = roundPoints(frame.x());
    const int top = roundPoints(frame.y());
    const int right = roundPoints(frame.x() + frame.width());
    const int bottom = roundPoints(frame.y() + frame.height());
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void View::setFrame(QWidget& view, double x, double y, double width, double height)
{
    setFrame(view, QRectF(x, y, width, height));
}

void View::setFrame(QWidget& view, const QRectF& frame)
{
    view.setGeometry(rectFor(frame));
}

QRectF View::frame(const QWidget& view)
{
    return QRectF(view.geometry());
}

void View::setBackground(QWidget& view, const QBrush& brush)
{
    const bool fill = brush.style() != Qt::NoBrush
                      && (brush.style() != Qt::SolidPattern || brush.color().alpha() > 0);
    const QBrush shown = fill ? brush : QBrush(Qt::transparent);
    // A new palette repolishes and repaints the view: the live screen sets its backgrounds on
    // every reading, mostly to the ones they have.
    if (hasBackground(view, shown, fill))
        return;
    QPalette palette = view.palette();
    palette.setBrush(QPalette::Window, shown);
    view.setPalette(palette);
    // Views inherit their parent's background role, and a scroll area's viewport (a table's)
    // paints Base: without this a view inside a table would fill with Base, not its colour.
    view.setBackgroundRole(QPalette::Window);
    view.setAutoFillBackground(fill);
}

void View::setDescription(QWidget& view, const QString& text)
{
    if (view.toolTip() != text)
        view.setToolTip(text);
    if (view.accessibleDescription() != text)
        view.setAccessibleDescription(text);
}

QWidget* View::filled(QWidget& parent, const QRectF& frame, const QBrush& brush)
{
    auto* view = new QWidget(&parent);
    setFrame(*view, frame);
    setBackground(*view, brush);
    view->show();
    return view;
}

void View::addSubview(QWidget& parent, QWidget& child)
{
    if (child.parentWidget() != &parent)
        child.setParent(&parent);
    child.show();
    child.raise();
}

void View::setTag(QWidget& view, int value)
{
    const auto [place, added] = tags().insert_or_assign(&view, value);
    if (added)
        QObject::connect(&view, &QObject::destroyed, [](QObject* gone) { tags().erase(gone); });
}

int View::tag(const QWidget& view)
{
    const auto found = tags().find(&view);
    return found == tags().end() ? 0 : found->second;
}

QWidget* View::viewWithTag(const QWidget& root, int wanted)
{
    if (View::tag(root) == wanted)
        return const_cast<QWidget*>(&root);
    for (QObject* child : root.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = viewWithTag(*widget, wanted))
                return found;
        }
    }
    return nullptr;
}

bool View::isWithin(const QWidget& view, const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget == &view || view.isAncestorOf(widget));
}

void View::setUserInteractionEnabled(QWidget& view, bool enabled)
{
    view.setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool View::isUserInteractionEnabled(const QWidget& view)
{
    return !view.testAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace norvalis::ui
