#pragma once

#include "platform/ui/Label.h"

#include <QGlyphRun>
#include <QList>

#include <memory>

class QPainter;
class QTextLayout;

namespace norvalis::ui {

// A label whose text wraps at word boundaries and, where one word is wider than the label (the
// capture texts have long runs without a blank), anywhere inside it; lines that do not fit the
// label's height are cut. Horizontal alignment as set; vertically centred. The text is laid out
// once and kept, with its glyph runs, until its text, font, alignment or size change.
class WrappedLabel : public Label {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);
    ~WrappedLabel() override;

    // Whether a paint of the label draws nothing (no background of its own, no text but blanks).
    bool paintsNothing() const;
    // Draws what the paint event draws over the label's background (the background once more
    // when the label fills it, then the text), with a painter in the label's coordinates.
    void paintContents(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QTextLayout& laidOut(const QRectF& area);

    std::unique_ptr<QTextLayout> layout_;
    QList<QGlyphRun> runs_;
    QSizeF laidArea_;
    Qt::Alignment laidAlignment_;
    double laidHeight_ = 0;
};

} // namespace norvalis::ui
