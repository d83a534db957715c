#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QEvent>

namespace norvalis::ui {

Label::Label(QWidget* parent) : Label(QString(), parent) {}

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    nominal_ = font();
    textColor_ = palette().color(QPalette::WindowText);
    highlightedColor_ = textColor_;
}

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
    const double width = contentsRect().width() - 2 * std::max(0, margin());
    const QFont fitted = shrinkToFit_ && !wordWrap() ? Fonts::shrunkToFit(nominal_, text(), width) : nominal_;
    if (fitted == font())
        return;
    fitting_ = true;
    setFont(fitted);
    fitting_ = false;
}

} // namespace norvalis::ui
