#pragma once

#include "platform/ui/Screen.h"

#include <QRectF>
#include <QString>

#include <optional>

namespace norvalis {

namespace ui {
class Button;
class Label;
} // namespace ui

// What the static screens share: built in code at load, presented modally and closed by the
// back button of their title bar, which returns to whatever lies underneath.
class InformationScreen : public ui::Screen {
    Q_OBJECT
public:
    explicit InformationScreen(QWidget* parent = nullptr);

    // Dismisses this screen, animated.
    void pressBack();
    // Escape: the back button.
    bool escape() override;

    ui::Label* titleLabel() const { return titleLabel_; }
    ui::Button* backButton() const { return backButton_; }

protected:
    // The header image, the title in "Arial" 18 white, the back button at (10, 10) and, when
    // given, the divider rule across the screen at `dividerY`.
    void addTitleBar(const QString& title, const QRectF& titleFrame, std::optional<double> dividerY);
    // Screen width and height in points.
    static double screenWidth();
    static double screenHeight();

private:
    ui::Label* titleLabel_ = nullptr;
    ui::Button* backButton_ = nullptr;
};

} // namespace norvalis
