#include "live/ReadingPanel.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPaintEvent>
#include <QPainter>

namespace norvalis {

ReadingPanel::ReadingPanel(QWidget& screen, const QRect& frame) : QWidget(&screen), holder_(new QWidget(this))
{
    setGeometry(frame);
    // The holder sits at the screen's origin, so the labels keep the screen's coordinates;
    // having no size, it clips them away: their own paints and updates never reach the window.
    holder_->setGeometry(-frame.x(), -frame.y(), 0, 0);
    ui::View::setUserInteractionEnabled(*this, false);
    ui::View::addSubview(screen, *this);
}

ReadingPanel::~ReadingPanel() = default;

void ReadingPanel::hold(ui::Label& label)
{
    const bool hidden = label.isHidden();
    const QRect area = label.geometry().translated(-pos());
    label.setParent(holder_);
    label.move(area.topLeft() + pos());
    label.setVisible(!hidden);
    held_.push_back({&label, area, label.text(), label.textColor(), hidden});
    update(area);
}

ReadingPanel::Held* ReadingPanel::find(const ui::Label& label)
{
    for (Held& held : held_) {
        if (held.label == &label)
            return &held;
    }
    return nullptr;
}

void ReadingPanel::refresh(const ui::Label& label)
{
    Held* held = find(label);
    if (!held)
        return;
    const bool hidden = label.isHidden();
    if (held->hidden == hidden && (hidden || (held->text == label.text() && held->color == label.textColor())))
        return;
    held->hidden = hidden;
    held->text = label.text();
    held->color = label.textColor();
    update(held->area);
}

void ReadingPanel::paintEvent(QPaintEvent* event)
{
    const QRegion& dirty = event->region();
    QPainter painter(this);
    for (const Held& held : held_) {
        if (held.hidden || !dirty.intersects(held.area))
            continue;
        painter.save();
        // As a label's own painting is clipped to it; the integer rectangle is rounded to
        // device pixels as Qt rounds a widget's clip.
        painter.setClipRect(held.area);
        painter.translate(held.area.topLeft());
        held.label->paintText(painter);
        painter.restore();
    }
}

} // namespace norvalis
