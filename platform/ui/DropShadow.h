#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace norvalis::ui {

// A soft shadow around an opaque widget, drawn from an image made once per size and pixel
// ratio (with Qt's own drop-shadow filter, so it looks as QGraphicsDropShadowEffect does). It is
// a sibling just behind the widget and follows its moves and resizes; unlike an effect on the
// widget, repainting the widget never renders it off-screen or blurs anything again.
class DropShadow : public QWidget {
    Q_OBJECT
public:
    // Offset (0, 0), black, as the effect with that blur radius in device pixels.
    DropShadow(QWidget& caster, double blurRadius);

    // The shadow for a caster of `size` at `pixelRatio`, the caster's place at (margin, margin).
    static QImage render(QSize size, double blurRadius, double pixelRatio);
    int margin() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> caster_;
    double blurRadius_;
    QPixmap image_;
};

} // namespace norvalis::ui
