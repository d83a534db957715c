#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace norvalis {

namespace ui {
class Label;
} // namespace ui

// The live reading's texts (values, units and the RCD table) drawn as one view: one paint and
// one painter for all the labels a reading changes, where each label would paint on its own.
// The labels stay the screen's text holders, with their texts, fonts, colours, frames (in the
// screen's coordinates), hidden flags and descriptions, for tests and screen readers; they
// lie in a holder of no size, so Qt never paints them, and this view draws their texts as
// they would draw themselves. It draws no background: what lies below shows through, as it did
// through the labels. Taps go through it.
class ReadingPanel : public QWidget {
    Q_OBJECT
public:
    // Covers `frame` of `screen` (in its coordinates), in front of what the screen holds now.
    ReadingPanel(QWidget& screen, const QRect& frame);
    ~ReadingPanel() override;

    // Takes `label` (a child of the screen, at its frame) as one of the texts drawn here.
    void hold(ui::Label& label);
    // `label` may have a new text, colour or hidden flag: its area is drawn again if so.
    void refresh(const ui::Label& label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Held {
        ui::Label* label;
        QRect area; // in this view's coordinates
        QString text;
        QColor color;
        bool hidden;
    };
    Held* find(const ui::Label& label);

    QWidget* holder_;
    std::vector<Held> held_;
};

} // namespace norvalis
