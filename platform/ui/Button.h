#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QString>

#include <functional>

namespace norvalis::ui {

// A flat button: a background image stretched to the frame, an image centred on it and a
// title with its font, colour, horizontal alignment and insets. One action per control event:
// touch-down (the press) and touch-up-inside (released over the button). Setting an action
// replaces the earlier one. QAbstractButton::click() runs both, as a real tap does.
// Keyboard: Tab reaches the button (a click does not take the focus from a text field); Space,
// Enter or Return activate it like a tap; the focused button shows a ring.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit Button(QWidget* parent = nullptr);

    void onTouchUpInside(Action action);
    void onTouchDown(Action action);

    void setTitle(const QString& title) { setText(title); }
    QString title() const { return text(); }
    void setTitleColor(const QColor& color);
    void setTitleFont(const QFont& font) { setFont(font); }
    // Qt::AlignLeft, Qt::AlignHCenter (default) or Qt::AlignRight.
    void setContentAlignment(Qt::Alignment alignment);
    void setTitleInsets(const QMargins& insets);

    // Images by name (see Images); an empty name removes the image.
    void setBackgroundImage(const QString& name);
    QString backgroundImageName() const { return backgroundName_; }
    void setImage(const QString& name);
    QString imageName() const { return imageName_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Action touchUpInside_;
    Action touchDown_;
    QColor titleColor_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    QMargins insets_;
    QString backgroundName_;
    QPixmap background_;
    QString imageName_;
    QPixmap image_;
};

} // namespace norvalis::ui
