#pragma once

#include <QScrollArea>
#include <QSizeF>

namespace norvalis::ui {

// A scroll area of a given content size in points: subviews go into contentView() at frames
// in content coordinates. Transparent, without frame; a vertical scroll bar shows while the
// content is taller than the area. Scrolls with the wheel, the scroll bar and the keyboard.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    void setContentSize(QSizeF size);
    QSizeF contentSize() const;
    QWidget* contentView() const { return content_; }
    // Vertical scroll position of the content, in points from the top.
    int contentOffset() const;
    bool canScroll() const;

private:
    QWidget* content_;
};

} // namespace norvalis::ui
