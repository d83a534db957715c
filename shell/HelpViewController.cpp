/*
 * Builds the help index and opens a help screen from each entry. viewDidLoad() lays out the title
 * bar and the entries, and addEntry() ties each button to one of the press methods. Each press
 * creates a new screen, so nothing carries over from an earlier visit.
 */
#include "shell/HelpViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/BluetoothConnectionHelpViewController.h"
#include "shell/HowtoUseViewController.h"
#include "shell/SafetyTipsViewController.h"

namespace norvalis {

HelpViewController::HelpViewController(QWidget* parent) : InformationScreen(parent) {}

void HelpViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_home_bg.png")));
    // On a screen 320 wide the title runs from 130 to 190, centred.
    addTitleBar(QStringLiteral("Help"), QRectF(screenWidth() / 2 - 30, 0, 60, 44), 43);
    entries_[0] = addEntry(QStringLiteral("Bluetooth Connection Help"), 100, 107, &HelpViewController::pressBCH);
    entries_[1] = addEntry(QStringLiteral("Safety Tips"), 180, 188, &HelpViewController::pressST);
    // The how-to-use guide is the third entry, spaced like the two above it.
    entries_[2] = addEntry(QStringLiteral("How to Use"), 260, 268, &HelpViewController::pressUSE);
}

// Entries fire on touch-down, as soon as they are pressed.
ui::Button* HelpViewController::addEntry(const QString& title, double y, double arrowY,
                                         void (HelpViewController::*action)())
{
    // `action` is a pointer to a member function, so the callback has to keep `this` as well to
    // call it. The button spans the screen less 10 points on either side.
    auto* button = new ui::Button(this);
    ui::View::setFrame(*button, 10, y, screenWidth() - 20, 40);
    button->setBackgroundImage(QStringLiteral("izan_imformation_bg.png"));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::Fonts::named(QStringLiteral("helvetica"), 16));
    button->setTitleInsets(QMargins(10, 0, 0, 0));
    button->onTouchDown([this, action] { (this->*action)(); });
    // Added after the button so that it lies on top of it. Its top is given separately from the
    // button's: 107 against 100 for the first entry.
    auto* arrow = new ui::ImageView(QStringLiteral("izan_cell_jian.png"), this);
    ui::View::setFrame(*arrow, 270, arrowY, 20, 25);
    return button;
}

void HelpViewController::pressBCH()
{
    presentModal(new BluetoothConnectionHelpViewController(), true);
}

void HelpViewController::pressST()
{
    presentModal(new SafetyTipsViewController(), true);
}

void HelpViewController::pressUSE()
{
    presentModal(new HowtoUseViewController(), true);
}

} // namespace norvalis
