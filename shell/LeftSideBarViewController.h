#pragma once

#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"

#include <QStringList>

#include <memory>

namespace Ui {
class LeftSideBarViewController;
}

namespace norvalis {

class SideBarSelectDelegate;

namespace ui {
class NavigationController;
class Table;
} // namespace ui

// The "Informations" menu behind the content on the left: Help and About. Loading it installs
// the live screen as the container's content.
class LeftSideBarViewController : public ui::Screen, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    explicit LeftSideBarViewController(QWidget* parent = nullptr);
    ~LeftSideBarViewController() override;

    void setDelegate(SideBarSelectDelegate* delegate) { delegate_ = delegate; }
    SideBarSelectDelegate* delegate() const { return delegate_; }

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;

    // A new live screen in a navigation controller with its bar hidden.
    ui::NavigationController* subConWithIndex(int index);
    // Post "NSHelp", "NSAbout" and "NSMoreApp".
    void pressHelp();
    void pressAbout();
    void pressMA();

    ui::Table* mainTableView() const;
    const QStringList& dataList() const { return dataList_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void addTitleBar();

    std::unique_ptr<Ui::LeftSideBarViewController> ui_;
    QStringList dataList_;
    int selectIdnex_ = 0;
    SideBarSelectDelegate* delegate_ = nullptr;
};

} // namespace norvalis
