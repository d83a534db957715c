/*
 * Lists the companion applications and opens the chosen one's address in the desktop's browser.
 * viewDidLoad() loads the list once, and the table then asks this object for its rows. apps_ is
 * the one source for count, content and selection, so a row's index is also its place in that
 * list.
 */
#include "shell/MoreAppsViewController.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/View.h"

#include <QDesktopServices>

namespace norvalis {

namespace {
constexpr float kRowHeight = 60;
// Each tag stands for one view type, on which the casts in rowAt() rely: an ImageView for the
// icon, Labels for the rest.
enum Tag { kIconTag = 1, kNameTag, kDescriptionTag };

ui::Label* addRowLabel(ui::TableRow& row, int tag, const QRectF& frame, const QFont& font, const QColor& color)
{
    auto* label = new ui::Label(&row);
    ui::View::setTag(*label, tag);
    ui::View::setFrame(*label, frame);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}
} // namespace

MoreAppsViewController::MoreAppsViewController(QWidget* parent) : InformationScreen(parent) {}

void MoreAppsViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_all_bg.png")));
    addTitleBar(QStringLiteral("More Apps"), QRectF(screenWidth() / 2 - 50, 0, 100, 44), 43);
    // Loaded before the table exists, so that reloadData() finds the entries. An empty list simply
    // gives a table without rows.
    apps_ = MoreApp::load();
    table_ = new ui::Table(this);
    // Begins where the divider ends: 43 plus its 2 points.
    ui::View::setFrame(*table_, 0, 45, screenWidth(), height() - 45);
    table_->setAccessibleName(QStringLiteral("More Apps"));
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->reloadData();
}

int MoreAppsViewController::numberOfRows(ui::Table&)
{
    return static_cast<int>(apps_.size());
}

ui::TableRow* MoreAppsViewController::rowAt(ui::Table& table, int index)
{
    // Has to be the identifier that new rows are made with below, or none would be reused.
    ui::TableRow* row = table.dequeueReusableRow(QStringLiteral("app"));
    if (!row) {
        row = new ui::TableRow(QStringLiteral("app"));
        auto* icon = new ui::ImageView(row);
        ui::View::setTag(*icon, kIconTag);
        // 8 points above and below the 44 of the icon fill kRowHeight exactly.
        ui::View::setFrame(*icon, 10, 8, 44, 44);
        // Text starts 10 points right of the icon and stops 10 short of the edge: on a screen 320
        // wide, from 64 to 310.
        addRowLabel(*row, kNameTag, QRectF(64, 8, screenWidth() - 74, 24),
                    ui::Fonts::named(QStringLiteral("Arial"), 16), Qt::white);
        addRowLabel(*row, kDescriptionTag, QRectF(64, 32, screenWidth() - 74, 20),
                    ui::Fonts::named(QStringLiteral("Arial"), 12), ui::Colors::white(0.75));
    }
    // The index is not checked here; the table must ask only for rows below numberOfRows().
    const MoreApp& app = apps_[static_cast<std::size_t>(index)];
    // Everything that differs between applications is set here, outside the block above, because a
    // reused row still shows another one.
    static_cast<ui::ImageView*>(row->viewWithTag(kIconTag))->setImage(app.icon);
    static_cast<ui::Label*>(row->viewWithTag(kNameTag))->setText(app.name);
    static_cast<ui::Label*>(row->viewWithTag(kDescriptionTag))->setText(app.description);
    row->setAccessibleName(app.name);
    row->setToolTip(app.address.toString());
    return row;
}

float MoreAppsViewController::heightForRow(ui::Table&, int)
{
    return kRowHeight;
}

void MoreAppsViewController::didSelectRow(ui::Table& table, int row)
{
    table.deselectRow(row, true);
    // MoreApp::load() has already dropped entries whose address WebAddress refuses, so only the
    // row's range is checked.
    if (row >= 0 && row < numberOfRows(table))
        QDesktopServices::openUrl(apps_[static_cast<std::size_t>(row)].address);
}

} // namespace norvalis
