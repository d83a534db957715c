#pragma once

#include "shell/InformationScreen.h"

namespace norvalis {

namespace ui {
class ScrollView;
}

// The five safety pictures, one below the other in a scroll area.
class SafetyTipsViewController : public InformationScreen {
    Q_OBJECT
public:
    explicit SafetyTipsViewController(QWidget* parent = nullptr);

    ui::ScrollView* scrollView() const { return scroll_; }

protected:
    void viewDidLoad() override;

private:
    ui::ScrollView* scroll_ = nullptr;
};

} // namespace norvalis
