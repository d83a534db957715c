#pragma once

#include "history/model/RecordListRow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "platform/ui/TableEditing.h"

#include <memory>
#include <vector>

namespace norvalis {

class LockedRead;
class ServiceDao;

namespace ui {
class Label;
class Table;
class TableRow;
} // namespace ui

// The record list, the container's right side bar titled "History": every saved record with
// its project name, sample count, date and time of day. Rebuilt from the database on each
// "NSRecordData"; a tap opens the record's report, a swipe (or the Delete key twice on the
// focused row, see Table) deletes the record with its measurements.
class RightSideBarViewController : public ui::Screen,
                                   public ui::TableDataSource,
                                   public ui::TableDelegate,
                                   public ui::TableEditing {
    Q_OBJECT
public:
    static constexpr const char* kNotDeletedMessage = "The record could not be deleted.";
    static constexpr float kRowHeight = 50.0f;

    explicit RightSideBarViewController(QWidget* parent = nullptr);
    ~RightSideBarViewController() override;

    void initTableView();
    // Rebuilds the list; while another program holds the database the list stays as it was and
    // the read is tried again (LockedRead), and a read that fails says so.
    void AddDataToTable();
    // Styles a row label (large: "helvetica" 12, else 10), tags it and adds it to the row.
    void setTableCell(ui::Label& label, ui::TableRow& row, int tag, bool large);

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;
    void commitDelete(ui::Table& table, int row) override;

    const std::vector<RecordListRow>& dataList() const { return array_; }
    ui::Table* tableView() const { return tableView_; }
    ui::Label* titleLabel() const { return title_; }

protected:
    void viewDidLoad() override;

private:
    bool readRecords();

    float screen_height_ = 0;
    float screen_with_ = 0;
    std::vector<RecordListRow> array_;
    std::unique_ptr<ServiceDao> dao_;
    std::unique_ptr<LockedRead> recordsRead_;
    ui::Table* tableView_ = nullptr;
    ui::Label* title_ = nullptr;
};

} // namespace norvalis
