#pragma once

#include "history/model/MeasureDetail.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "storage/MeasureData.h"

#include <memory>
#include <vector>

namespace norvalis {

class LockedRead;
class ServiceDao;

namespace ui {
class Button;
class Label;
class Table;
class TableRow;
} // namespace ui

// One stored measurement in full (selectedDataId): six rows of title and value that fill the
// screen below its bar; the Comments row is blank.
class HistoryCellViewController : public ui::Screen, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    explicit HistoryCellViewController(QWidget* parent = nullptr);
    ~HistoryCellViewController() override;

    void initTableView();
    void getMeasureData();
    // Appends the row of title `index` (0-5) showing `title` as its value.
    void setTableviewData(int index, const std::string& title);
    void pressHistoryCellBack();

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;

    const std::vector<MeasureData>& arrays() const { return arrays_; }
    const std::vector<MeasureDetail::Row>& dataList() const { return array_; }
    int cell_height() const { return cell_height_; }
    ui::Label* titles() const { return titles_; }
    ui::Button* backButton() const { return backButton_; }
    ui::Table* tableView() const { return tableView_; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void showMeasure(std::vector<MeasureData> found);

    std::unique_ptr<ServiceDao> dao_;
    std::unique_ptr<LockedRead> measureRead_;
    std::vector<MeasureData> arrays_;
    std::vector<MeasureDetail::Row> array_;
    int cell_height_ = 0;
    double table_with_ = 0;
    double table_height_ = 0;
    ui::Label* titles_ = nullptr;
    ui::Button* backButton_ = nullptr;
    ui::Table* tableView_ = nullptr;
};

} // namespace norvalis
