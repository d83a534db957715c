#pragma once

#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "shell/InformationScreen.h"
#include "shell/MoreApp.h"

#include <vector>

namespace norvalis {

namespace ui {
class Table;
}

// The maker's other applications: per row an icon, the name and a line of description; a tap
// opens the application's page in the desktop's browser.
class MoreAppsViewController : public InformationScreen, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    explicit MoreAppsViewController(QWidget* parent = nullptr);

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;

    const std::vector<MoreApp>& apps() const { return apps_; }
    ui::Table* tableView() const { return table_; }

protected:
    void viewDidLoad() override;

private:
    std::vector<MoreApp> apps_;
    ui::Table* table_ = nullptr;
};

} // namespace norvalis
