#pragma once

#include "shell/InformationScreen.h"

namespace norvalis {

namespace ui {
class Label;
class ScrollView;
} // namespace ui

// One illustrated section per measuring function: where the leads go.
class HowtoUseViewController : public InformationScreen {
    Q_OBJECT
public:
    explicit HowtoUseViewController(QWidget* parent = nullptr);

    // A section title: clear background, the text, "Arial" 20, white.
    void setLables(ui::Label& label, const QString& text);

    ui::ScrollView* scrollView() const { return scroll_; }

protected:
    void viewDidLoad() override;

private:
    ui::ScrollView* scroll_ = nullptr;
};

} // namespace norvalis
