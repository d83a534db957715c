/*
 * Builds a screen of five stacked pictures when it loads: background and title bar first, then a
 * scroll area with one image view for each row of a fixed table.
 */
#include "shell/SafetyTipsViewController.h"

#include "platform/ui/Colors.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace norvalis {

namespace {
struct Picture {
    const char* name;
    double top;
    double height;
};
// 14 points between consecutive pictures.
constexpr Picture kPictures[] = {
    {"help_safety1.png", 20, 167},  {"help_safety2.png", 201, 124}, {"help_safety3.png", 339, 163},
    {"help_safety4.png", 516, 404}, {"help_safety5.png", 934, 146},
};
} // namespace

SafetyTipsViewController::SafetyTipsViewController(QWidget* parent) : InformationScreen(parent) {}

void SafetyTipsViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_all_bg.png")));
    addTitleBar(QStringLiteral("Safety Tips"), QRectF(screenWidth() / 2 - 55, 0, 120, 44), 44);

    scroll_ = new ui::ScrollView(this);
    ui::View::setFrame(*scroll_, 0, 50, screenWidth(), height());
    // The last picture ends at 934 + 146 = 1080. The further 100 points let it scroll clear of the
    // area's bottom edge, which lies 50 points below the screen's.
    scroll_->setContentSize(QSizeF(320, 1180));
    for (const Picture& picture : kPictures) {
        auto* view = new ui::ImageView(QString::fromLatin1(picture.name), scroll_->contentView());
        ui::View::setFrame(*view, 8, picture.top, 304, picture.height);
    }
}

} // namespace norvalis
