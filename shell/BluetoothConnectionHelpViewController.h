#pragma once

#include "shell/InformationScreen.h"

namespace norvalis {

namespace ui {
class Label;
class ScrollView;
} // namespace ui

// How to connect the tester: a picture and the help text in a scroll area.
class BluetoothConnectionHelpViewController : public InformationScreen {
    Q_OBJECT
public:
    static const QString kHelpText;

    explicit BluetoothConnectionHelpViewController(QWidget* parent = nullptr);

    ui::Label* textLabel() const { return text_; }
    ui::ScrollView* scrollView() const { return scroll_; }

protected:
    void viewDidLoad() override;

private:
    ui::Label* text_ = nullptr;
    ui::ScrollView* scroll_ = nullptr;
};

} // namespace norvalis
