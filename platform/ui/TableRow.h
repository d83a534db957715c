#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace norvalis::ui {

class Label;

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyHighlight();

    QString identifier_;
    SelectionStyle selectionStyle_ = SelectionStyle::Gray;
    bool highlighted_ = false;
    Label* textLabel_ = nullptr;
    QWidget* highlight_ = nullptr;
    std::vector<QRect> rules_;
    QColor ruleColor_;
};

} // namespace norvalis::ui
