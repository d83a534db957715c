#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace norvalis::ui {

class Label;
class WrappedLabel;

// One row view of a table, made by the data source. The row is its own content view: add
// subviews to it and find them again by tag (View::setTag). Transparent unless given a
// background (View::setBackground); no separator lines of its own.
class TableRow : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Gray };

    explicit TableRow(const QString& identifier, QWidget* parent = nullptr);

    const QString& identifier() const { return identifier_; }
    QWidget* viewWithTag(int tag) const;

    // Gray: the row is shaded while pressed and while selected. Default: Gray.
    void setSelectionStyle(SelectionStyle style);
    void setHighlighted(bool on);

    // The row's built-in text label, made on first use (left, 15 points in, full height).
    Label* textLabel();

    // Solid rules (separator lines) in the row's points, drawn by the row beneath its
    // subviews: as plain filled subviews would be, without a view to paint for each.
    void setRules(std::vector<QRect> rules, const QColor& color);

    // Makes `cell` (a subview) a cell the row draws itself, above its rules and beneath its
    // other subviews, with the one painter of the row: the cell is kept hidden, so Qt neither
    // paints it on its own nor walks it, and keeps its text, frame, colours, tag, tool tip and
    // accessible text. Call update() on the row after changing a drawn cell.
    void drawCell(WrappedLabel& cell);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyHighlight();
    void paintCell(QPainter& painter, WrappedLabel& cell, const QRegion& region);

    QString identifier_;
    SelectionStyle selectionStyle_ = SelectionStyle::Gray;
    bool highlighted_ = false;
    Label* textLabel_ = nullptr;
    QWidget* highlight_ = nullptr;
    std::vector<QRect> rules_;
    QColor ruleColor_;
    std::vector<QPointer<WrappedLabel>> cells_;
};

} // namespace norvalis::ui
