#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include <memory>
#include <optional>
#include <string>

class QPainter;
class QTextLayout;

namespace norvalis::ui {

// A text label. QLabel gives text, font, alignment and word wrap (any number of lines);
// this adds the text colour, an absent text shown blank, shrink-to-fit and the highlighted
// state. Hiding keeps the text. Default: one line, left aligned, vertically centred,
// transparent background (View::setBackground gives it one).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& text, QWidget* parent = nullptr);
    ~Label() override;

    // Use these through a Label (QLabel::setText is not virtual): they keep shrink-to-fit.
    void setText(const QString& text);
    // UTF-8 text; an absent text shows blank.
    void setOptionalText(const std::optional<std::string>& text);
    std::string utf8Text() const;

    void setTextColor(const QColor& color);
    QColor textColor() const;

    // When on, a single-line text wider than the label is drawn in a smaller font so that it
    // fits the width; font() is then the shrunk font and nominalFont() the one that was set.
    // A new frame of a hidden label takes effect when it is shown (Qt delivers it then).
    void setShrinkToFit(bool on);
    bool shrinkToFit() const { return shrinkToFit_; }
    QFont nominalFont() const { return nominal_; }

    // Highlighted: the text is drawn in the highlighted text colour.
    void setHighlightedTextColor(const QColor& color);
    void setHighlighted(bool on);

    // Whether paintText draws what this label's own paint would: a plain text (or none) with
    // no image, frame, margin, indent or buddy.
    bool paintsPlainText() const;
    // Draws the label as its own paint does, with `painter` on another widget, placed at the
    // label's top-left and clipped to its rectangle as a widget's own painting is. A panel that
    // draws many labels' texts at once uses this (one painter instead of one per label).
    void paintText(QPainter& painter);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A plain one-line text is drawn as QLabel draws it, from a layout kept until the text,
    // font, alignment or size change (QLabel lays the text out again on every paint).
    void paintEvent(QPaintEvent* event) override;
    // Nothing to draw: no text but blanks, no image, frame or line decoration. A table row's
    // empty cells are then not painted at all.
    bool drawsNothing() const;

private:
    void applyFit();
    void applyColor();
    bool drawsKeptLayout() const;
    const QTextLayout& keptLayout();
    void drawKeptLayout(QPainter& painter);

    std::unique_ptr<QTextLayout> layout_;
    QSize laidSize_;
    double laidHeight_ = 0;
    double laidWidth_ = 0;

    QFont nominal_;
    QColor textColor_;
    QColor highlightedColor_;
    std::optional<QColor> appliedColor_;
    bool shrinkToFit_ = false;
    bool highlighted_ = false;
    bool fitting_ = false;
};

} // namespace norvalis::ui
