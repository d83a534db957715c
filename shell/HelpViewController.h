#pragma once

#include "shell/InformationScreen.h"

namespace norvalis {

namespace ui {
class Button;
}

// The help index: the Bluetooth connection help, the safety tips and the how-to-use guide, each
// presented over this screen so that its back button returns here.
class HelpViewController : public InformationScreen {
    Q_OBJECT
public:
    explicit HelpViewController(QWidget* parent = nullptr);

    void pressBCH();
    void pressST();
    void pressUSE();

    // The entries from the top: connection help, safety tips, how to use.
    ui::Button* entry(int index) const { return entries_[index]; }

protected:
    void viewDidLoad() override;

private:
    ui::Button* addEntry(const QString& title, double y, double arrowY, void (HelpViewController::*action)());

    ui::Button* entries_[3] = {};
};

} // namespace norvalis
