/*
 * Lays out the guide as one long scrolling page from a table of sections. viewDidLoad() walks
 * kSections and places a title and its pictures at the tops given there, so a change of content is
 * mostly a change of the table. Nothing is computed from the section before, so inserting one
 * means moving all that follow.
 */
#include "shell/HowtoUseViewController.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <initializer_list>

namespace norvalis {

namespace {
// The lists do not own their elements. Those of kSections last as long as the constant does, but a
// Section built as a temporary and copied would leave its list dangling.
struct Section {
    const char* title;
    double titleY;
    std::initializer_list<std::pair<const char*, double>> pictures; // name, top
};
// Loop/PFC and RCD tests connect the same way, so they share their pictures.
const Section kSections[] = {
    {"INSULATION", 15, {{"insulation.png", 40}}},
    {"RE", 265, {{"re_tur.png", 290}}},
    {"LOWOHM", 515, {{"continuity.png", 540}}},
    {"V", 765, {{"voltage1.png", 790}, {"voltage2.png", 1010}, {"voltage3.png", 1230}}},
    {"LOOP/PFC", 1465, {{"Zsrcd.png", 1490}, {"Zsrcd2.png", 1710}}},
    {"RCD", 1935, {{"Zsrcd.png", 1960}, {"Zsrcd2.png", 2180}}},
};
} // namespace

HowtoUseViewController::HowtoUseViewController(QWidget* parent) : InformationScreen(parent) {}

void HowtoUseViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_contrast_tab.png")));
    // No divider on this screen.
    addTitleBar(QStringLiteral("How to Use"), QRectF(screenWidth() / 2 - 55, 0, 120, 44), std::nullopt);

    scroll_ = new ui::ScrollView(this);
    ui::View::setFrame(*scroll_, 0, 50, screenWidth(), height() - 44);
    // Must reach below the last picture, which ends at 2180 + 210 = 2390. Further sections need a
    // larger height.
    scroll_->setContentSize(QSizeF(320, 2500));
    QWidget& content = *scroll_->contentView();
    for (const Section& section : kSections) {
        auto* title = new ui::Label(&content);
        ui::View::setFrame(*title, 20, section.titleY, 140, 20);
        setLables(*title, QString::fromLatin1(section.title));
        for (const auto& [name, top] : section.pictures) {
            auto* picture = new ui::ImageView(QString::fromLatin1(name), &content);
            // Pictures are 210 high and 220 apart within a section, which leaves a gap of 10: 790,
            // 1010, 1230.
            ui::View::setFrame(*picture, 20, top, 280, 210);
        }
    }
}

void HowtoUseViewController::setLables(ui::Label& label, const QString& text)
{
    ui::View::setBackground(label, ui::Colors::clear());
    label.setText(text);
    label.setFont(ui::Fonts::named(QStringLiteral("Arial"), 20));
    label.setTextColor(Qt::white);
}

} // namespace norvalis
