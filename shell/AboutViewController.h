#pragma once

#include "shell/InformationScreen.h"

namespace norvalis {

namespace ui {
class Button;
class Label;
} // namespace ui

// The logo, the button that visits the maker's web site and the version.
class AboutViewController : public InformationScreen {
    Q_OBJECT
public:
    // The full-width colon U+FF1A, as the version has always been shown.
    static const QString kVersionText;

    explicit AboutViewController(QWidget* parent = nullptr);

    // Opens the maker's web site in the desktop's browser.
    void pressURL();

    ui::Button* visitButton() const { return visit_; }
    ui::Label* versionLabel() const { return version_; }

protected:
    void viewDidLoad() override;

private:
    ui::Button* visit_ = nullptr;
    ui::Label* version_ = nullptr;
};

} // namespace norvalis
