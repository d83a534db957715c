/*
 * Gives the static screens their common title bar and way out. A subclass calls addTitleBar() from
 * its viewDidLoad(); until then titleLabel() and backButton() return null. The back button and
 * Escape both end in pressBack(), so a change there holds for both.
 */
#include "shell/InformationScreen.h"

#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/View.h"

namespace norvalis {

InformationScreen::InformationScreen(QWidget* parent) : ui::Screen(parent) {}

void InformationScreen::pressBack()
{
    dismissModal(true);
}

bool InformationScreen::escape()
{
    pressBack();
    return true;
}

void InformationScreen::addTitleBar(const QString& title, const QRectF& titleFrame, std::optional<double> dividerY)
{
    // Created first so that the title and the button, added later, lie above it.
    auto* header = new ui::ImageView(QStringLiteral("izan_contrast_tab.png"), this);
    ui::View::setFrame(*header, 0, 0, 320, 44);

    titleLabel_ = new ui::Label(title, this);
    ui::View::setFrame(*titleLabel_, titleFrame);
    titleLabel_->setFont(ui::Fonts::named(QStringLiteral("Arial"), 18));
    titleLabel_->setTextColor(Qt::white);

    backButton_ = new ui::Button(this);
    ui::View::setFrame(*backButton_, 10, 10, 30, 30);
    backButton_->setBackgroundImage(QStringLiteral("izan_home_button_back.png"));
    backButton_->setAccessibleName(QStringLiteral("Back"));
    backButton_->setToolTip(QStringLiteral("Back"));
    backButton_->onTouchUpInside([this] { pressBack(); });

    // Two points high: at 43 it covers the header's last point and ends at 45, where content can
    // begin.
    if (dividerY) {
        auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
        ui::View::setFrame(*divider, 0, *dividerY, screenWidth(), 2);
    }
}

double InformationScreen::screenWidth()
{
    // Taken from the main screen and not from this widget, whose own size may differ.
    return ui::MainScreen::size().width();
}

double InformationScreen::screenHeight()
{
    return ui::MainScreen::size().height();
}

} // namespace norvalis
