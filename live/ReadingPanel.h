#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QTransform>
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
// they would draw themselves. Taps go through it.
//
// Without a backdrop it draws no background: what lies below shows through, as it did through
// the labels. With one (setBackdrop) it is opaque: it draws what lies below from one image of
// the backdrop, made once for each placement on a device, so Qt paints nothing below it.
class ReadingPanel : public QWidget {
    Q_OBJECT
public:
    // Covers `frame` of `screen` (in its coordinates), in front of what the screen holds now.
    ReadingPanel(QWidget& screen, const QRect& frame);
    ~ReadingPanel() override;

    // Takes `label` (a child of the screen, at its frame) as one of the texts drawn here.
    void hold(ui::Label& label);
    // `label` may have a new text, colour or hidden flag: its area is drawn again if so, at
    // once, or when a display's frame has passed since the panel was last drawn (texts that
    // change faster than a display shows them are drawn as they stand then).
    void refresh(const ui::Label& label);
    static constexpr int kFrameMilliseconds = 16;

    // The views below this one that never change (the screen's artwork), over the screen's
    // own solid background. Any other view below (an animation, a message) is left to Qt:
    // while it is shown, its area is cut out of this view and a text layer above draws the
    // texts there. A screen without a solid background keeps the panel see-through.
    void setBackdrop(const std::vector<QWidget*>& views);
    // Where other views lie below, in this view's coordinates (empty: the panel draws it all).
    QRegion uncovered() const { return uncovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TextLayer;
    struct Held {
        ui::Label* label;
        QRect area; // in this view's coordinates
        QString text;
        QColor color;
        bool hidden;
    };
    Held* find(const ui::Label& label);
    void paintTexts(QPainter& painter, const QRegion& dirty);
    void drawBackdrop(QPainter& painter);
    QImage backdropImage(const QTransform& device) const;
    void arrange();
    void drawChanged();

    QWidget* holder_;
    TextLayer* layer_;
    std::vector<Held> held_;
    std::vector<QWidget*> backdrop_;
    std::vector<QPointer<QWidget>> below_;
    QColor base_;
    QRegion uncovered_;
    QImage cache_;
    QTransform cachedFor_;
    QRegion changed_;
    QTimer pace_;
    QElapsedTimer sincePaint_;
};

} // namespace norvalis
