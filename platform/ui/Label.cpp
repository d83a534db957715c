/*
 * Draws label text with an optional highlight colour and a font that can shrink to the width.
 * Text, font and size changes lead to applyFit, which derives the font from nominal_; colour
 * changes lead to applyColor, which writes the palette. Painting takes one of three ways: nothing
 * for a blank label, a kept QTextLayout for simple one-line text, or QLabel's or the style's own
 * drawing for the rest. paintEvent and paintText make the same choice, so a label looks alike
 * whether it or a panel paints it.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QEvent>
#include <QMovie>
#include <QPainter>
#include <QPicture>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>

namespace norvalis::ui {

Label::Label(QWidget* parent) : Label(QString(), parent) {}

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    nominal_ = font();
    textColor_ = palette().color(QPalette::WindowText);
    // Stays at the palette's initial text colour until setHighlightedTextColor is called;
    // setTextColor does not move it.
    highlightedColor_ = textColor_;
}

// Defined here because the header only declares QTextLayout, and destroying layout_ needs the
// complete type.
Label::~Label() = default;

void Label::setText(const QString& text)
{
    // A reading sets every label many times a second, mostly to the text it holds.
    if (text == this->text())
        return;
    QLabel::setText(text);
    applyFit();
}

void Label::setOptionalText(const std::optional<std::string>& text)
{
    setText(text ? QString::fromStdString(*text) : QString());
}

std::string Label::utf8Text() const
{
    return text().toStdString();
}

void Label::setTextColor(const QColor& color)
{
    textColor_ = color;
    applyColor();
}

QColor Label::textColor() const
{
    return textColor_;
}

void Label::setShrinkToFit(bool on)
{
    shrinkToFit_ = on;
    applyFit();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    highlightedColor_ = color;
    applyColor();
}

void Label::setHighlighted(bool on)
{
    highlighted_ = on;
    applyColor();
}

void Label::changeEvent(QEvent* event)
{
    // The setFont in applyFit also arrives here as a font change. Without the fitting_ check the
    // shrunk font would become the nominal one, and the text could not grow back when the label
    // widens.
    if (event->type() == QEvent::FontChange && !fitting_) {
        nominal_ = font();
        applyFit();
    }
    QLabel::changeEvent(event);
}

void Label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    applyFit();
}

// Setting a palette repolishes and repaints the label: only a new colour does.
void Label::applyColor()
{
    const QColor& color = highlighted_ ? highlightedColor_ : textColor_;
    // The remembered colour alone is not enough, since the palette may have been changed from
    // elsewhere in the meantime. Before the first call appliedColor_ is empty, so that call sets
    // the palette even when the inherited colour already matches.
    if (appliedColor_ && *appliedColor_ == color && palette().color(QPalette::WindowText) == color)
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    appliedColor_ = color;
}

// Shrinks the nominal font step by step until a one-line text fits the width.
void Label::applyFit()
{
    // The margin counts on both sides: a contents width of 100 with margin 4 leaves 92 for the
    // text.
    const double width = contentsRect().width() - 2 * std::max(0, margin());
    // Starts from the nominal font and not from font(), so a shorter text or a wider label gets
    // its full size back. Wrapped text keeps the nominal font.
    const QFont fitted = shrinkToFit_ && !wordWrap() ? Fonts::shrunkToFit(nominal_, text(), width) : nominal_;
    // Setting an equal font again would only cause needless change events and layout work.
    if (fitted == font())
        return;
    fitting_ = true;
    setFont(fitted);
    fitting_ = false;
}


// The texts QLabel draws with nothing but a line of glyphs: no mnemonics, tabs, line breaks,
// length variants, right-to-left runs, edge spaces or decorations, no frame, margin or indent.
bool Label::drawsKeptLayout() const
{
    const QString& shown = text();
    // A negative indent, QLabel's default, passes: without a frame it amounts to no indent.
    // Disabled labels are left to QLabel, as the style may draw their text differently.
    if (shown.isEmpty() || wordWrap() || !pixmap().isNull() || frameShape() != QFrame::NoFrame || margin() != 0
        || indent() > 0 || textInteractionFlags() != Qt::LinksAccessibleByMouse || !isEnabled())
        return false;
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return false;
    if (shown.front().isSpace() || shown.back().isSpace() || shown.isRightToLeft())
        return false;
    for (const QChar c : shown) {
        if (c == u'&' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x9c) || c == QChar::LineSeparator)
            return false;
    }
    const QFont& shownFont = font();
    return !shownFont.underline() && !shownFont.overline() && !shownFont.strikeOut();
}

// One line laid out as QPainter::drawText lays out an unwrapped text: left aligned in an
// endless line (the alignment is applied when drawing), at y 0.
const QTextLayout& Label::keptLayout()
{
    // The font is resolved for this widget's resolution, so the comparison below also notices a
    // move to a screen with another one.
    const QFont deviceFont(font(), this);
    if (layout_ && layout_->text() == text() && layout_->font() == deviceFont && laidSize_ == contentsRect().size())
        return *layout_;
    layout_ = std::make_unique<QTextLayout>(text(), deviceFont);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    laidHeight_ = 0;
    laidWidth_ = 0;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(0x01000000);
        // Rounded up before each line is placed, so that a line starts on a whole coordinate; a
        // first line of height 14.3 would put the next at 15.
        laidHeight_ = std::ceil(laidHeight_);
        line.setPosition(QPointF(0, laidHeight_));
        laidHeight_ += line.ascent() + line.descent();
        // The widest line sets the width that drawKeptLayout uses to decide on clipping.
        laidWidth_ = std::max(laidWidth_, line.naturalTextWidth());
    }
    layout_->endLayout();
    laidSize_ = contentsRect().size();
    return *layout_;
}

bool Label::drawsNothing() const
{
    const QFont& shownFont = font();
    return text().trimmed().isEmpty() && pixmap().isNull() && !movie() && picture().isNull()
           && frameShape() == QFrame::NoFrame && !shownFont.underline() && !shownFont.overline()
           && !shownFont.strikeOut();
}

void Label::paintEvent(QPaintEvent* event)
{
    if (drawsNothing())
        return;
    if (!drawsKeptLayout()) {
        // The kept layout no longer matches what is shown, so it is dropped and not held in memory
        // while QLabel does the drawing.
        layout_.reset();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawKeptLayout(painter);
}

bool Label::paintsPlainText() const
{
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    return !rich && pixmap().isNull() && !movie() && picture().isNull() && frameShape() == QFrame::NoFrame
           && margin() == 0 && indent() <= 0 && !buddy();
}

// QLabel's own drawing of a plain text: the style's item text in the contents rectangle.
void Label::paintText(QPainter& painter)
{
    if (drawsNothing())
        return;
    if (drawsKeptLayout()) {
        drawKeptLayout(painter);
        return;
    }
    layout_.reset();
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // The direction comes from the text itself, not from the widget, and is forced so that the
    // style does not work it out again.
    int flags = int(QStyle::visualAlignment(direction, alignment()))
                | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    // The painter belongs to another widget and may carry that widget's font. The kept layout
    // needs no such step, because it holds its own font.
    painter.setFont(font());
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(), foregroundRole());
}

void Label::drawKeptLayout(QPainter& painter)
{
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    // Must come before the positions below, since it refreshes laidWidth_ and laidHeight_.
    const QTextLayout& layout = keptLayout();
    const QRectF area(contentsRect());
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    // Stays 0 for top alignment. A text 14 high in an area of 20 starts at 6 when aligned to the
    // bottom and at 3 when centred.
    double y = 0;
    if (align & Qt::AlignBottom)
        y = area.height() - laidHeight_;
    else if (align & Qt::AlignVCenter)
        y = (area.height() - laidHeight_) / 2;
    double x = 0;
    if (align & Qt::AlignRight)
        x = area.width() - laidWidth_;
    else if (align & Qt::AlignHCenter)
        x = (area.width() - laidWidth_) / 2;
    // Clips only when the text overhangs: a centred text 120 wide in an area of 100 gets x = -10
    // and would paint outside the label. A text that fits is spared the clip.
    if (!area.contains(QRectF(area.x() + x, area.y() + y, laidWidth_, laidHeight_)))
        painter.setClipRect(area, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is placed by its own advance, while x above serves only the clipping test.
        const double advance = line.horizontalAdvance();
        double lineX = 0;
        if (align & Qt::AlignRight)
            lineX = area.width() - advance;
        else if (align & Qt::AlignHCenter)
            lineX = (area.width() - advance) / 2;
        line.draw(&painter, QPointF(area.x() + lineX, area.y() + y));
    }
}

} // namespace norvalis::ui
