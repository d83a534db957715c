/*
 * Builds the about screen at fixed positions when its view loads: title bar, logo, visit button
 * and version line. The button's text and the address it opens come from two separate settings
 * read through AboutSite.
 */
#include "shell/AboutViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/AboutSite.h"

#include <QDesktopServices>

namespace norvalis {

const QString AboutViewController::kVersionText = QString::fromUtf8("Version\uFF1A1.0");

AboutViewController::AboutViewController(QWidget* parent) : InformationScreen(parent) {}

void AboutViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_home_bg.png")));
    addTitleBar(QStringLiteral("About"), QRectF(screenWidth() / 2 - 30, 0, 80, 44), 43);

    auto* logo = new ui::ImageView(QStringLiteral("izan_about_logo.png"), this);
    ui::View::setFrame(*logo, 10, 45, screenWidth() - 20, 90);

    visit_ = new ui::Button(this);
    // The frame must be set before the title font is chosen, since the font is measured against
    // the button's width.
    ui::View::setFrame(*visit_, 60, 170, 200, 25);
    const QString title = QStringLiteral("Visit:") + AboutSite::host();
    visit_->setTitle(title);
    visit_->setTitleColor(Qt::white);
    // A long host shrinks the title to the button rather than being cut at both ends.
    visit_->setTitleFont(ui::Fonts::shrunkToFit(ui::Fonts::system(15), title, visit_->width() - 8));
    // The title names only the host, so the tooltip shows the full address the button would open.
    visit_->setToolTip(AboutSite::url().toString());
    visit_->onTouchUpInside([this] { pressURL(); });

    version_ = new ui::Label(kVersionText, this);
    // Starts 30 above the bottom edge and is 25 high, which leaves 5 free beneath it.
    ui::View::setFrame(*version_, 0, screenHeight() - 30, screenWidth(), 25);
    version_->setAlignment(Qt::AlignCenter);
    version_->setFont(ui::Fonts::named(QStringLiteral("Helvetica"), 18));
    version_->setTextColor(Qt::white);
    version_->setShrinkToFit(true);
}

void AboutViewController::pressURL()
{
    // The address is asked for again at each press, so a setting changed since loading is
    // followed.
    QDesktopServices::openUrl(AboutSite::url());
}

} // namespace norvalis
