#include "platform/ui/WrappedLabel.h"

#include "platform/text/TextMeasure.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace norvalis::ui {

WrappedLabel::WrappedLabel(QWidget* parent) : Label(parent)
{
    setWordWrap(true);
}

WrappedLabel::~WrappedLabel() = default;

const QTextLayout& WrappedLabel::laidOut(const QRectF& area)
{
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (layout_ && layout_->text() == text() && layout_->font() == font() && laidArea_ == area.size()
        && laidAlignment_ == horizontal)
        return *layout_;
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_ = std::make_unique<QTextLayout>(text(), font());
    layout_->setTextOption(option);
    // Keeps the shaped glyphs after laying out, so a repaint only draws them.
    layout_->setCacheEnabled(true);
    laidHeight_ = TextMeasure::layOut(*layout_, area.width(), area.height()).height();
    // Its glyphs, run by run, drawn as the layout draws them without its per-line work; a font
    // with lines through or under its text is drawn by the layout.
    const QFont& shown = font();
    runs_ = shown.underline() || shown.overline() || shown.strikeOut() ? QList<QGlyphRun>() : layout_->glyphRuns();
    laidArea_ = area.size();
    laidAlignment_ = horizontal;
    return *layout_;
}

bool WrappedLabel::paintsNothing() const
{
    if (autoFillBackground())
        return false;
    // A text that starts with a letter draws it: asked of every cell on every paint.
    const QString& shown = text();
    return (shown.isEmpty() || shown.front().isSpace()) && drawsNothing();
}

void WrappedLabel::paintEvent(QPaintEvent*)
{
    if (paintsNothing())
        return;
    QPainter painter(this);
    paintContents(painter);
}

void WrappedLabel::paintContents(QPainter& painter)
{
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    const QRectF area(contentsRect());
    const QTextLayout& layout = laidOut(area);
    // The row drawing its cells mostly has the pen of the cell before.
    const QColor& ink = palette().color(QPalette::WindowText);
    const QPen& pen = painter.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 1 || pen.isCosmetic() || pen.brush().style() != Qt::SolidPattern
        || pen.color() != ink)
        painter.setPen(ink);
    painter.setClipRect(area);
    const QPointF at(area.left(), area.top() + std::max(0.0, (area.height() - laidHeight_) / 2));
    if (runs_.isEmpty()) {
        layout.draw(&painter, at);
        return;
    }
    for (const QGlyphRun& run : runs_)
        painter.drawGlyphRun(at, run);
}

} // namespace norvalis::ui
