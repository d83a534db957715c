/*
 * Lays out one button per title in a column and reports the index of the one tapped. The
 * constructor builds everything once; showMenu() and hideMenu() then only show and hide it, so the
 * same menu can be used repeatedly. Clicks and cancel() meet in tapButton(), which hides the menu
 * before it calls the delegate.
 */
#include "platform/ui/ButtonMenu.h"

#include "platform/Log.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace norvalis::ui {

namespace {
constexpr int cancelGap = 8;
} // namespace

ButtonMenu::ButtonMenu(const QStringList& titles, int cancelIndex, ButtonMenuDelegate* delegate,
                       QObject* owner)
    : cancelIndex_(cancelIndex), delegate_(delegate)
{
    // deleteLater() waits for the event loop, so the menu is not deleted in the middle of the
    // owner's destruction.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    setPlacement(Placement::Bottom);
    auto* layout = new QVBoxLayout(&box());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The cancel button is held back and laid out last, but keeps its place in buttons_. With
    // titles A, Cancel, B and cancelIndex 1 the column reads A, B, Cancel, and B still reports 2.
    // A cancelIndex outside the list gives no cancel button and no gap.
    QPushButton* cancel = nullptr;
    for (int index = 0; index < titles.size(); ++index) {
        QPushButton* button = boxButton(titles.at(index), index == cancelIndex);
        connect(button, &QPushButton::clicked, this, [this, index] { tapButton(index); });
        buttons_.push_back(button);
        if (index == cancelIndex)
            cancel = button;
        else
            layout->addWidget(button);
    }
    if (cancel) {
        layout->addSpacing(cancelGap);
        layout->addWidget(cancel);
    }
}

void ButtonMenu::showMenu()
{
    appear(buttons_.empty() ? nullptr : buttons_.front());
}

void ButtonMenu::hideMenu()
{
    hide();
}

QPushButton* ButtonMenu::button(int index) const
{
    return index >= 0 && index < numberOfButtons() ? buttons_[index] : nullptr;
}

// Puts the menu away first, then reports the index; taps on a hidden menu do nothing.
void ButtonMenu::tapButton(int index)
{
    if (isHidden() || !button(index)) {
        Log::line("button menu: no shown button " + std::to_string(index) + " to tap");
        return;
    }
    hideMenu();
    if (ButtonMenuDelegate* delegate = delegate_.get())
        delegate->clickedButtonAtIndex(*this, index);
}

} // namespace norvalis::ui
