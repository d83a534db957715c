#pragma once

#include "history/model/MeasureDetail.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"
#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"

#include <memory>
#include <optional>
#include <vector>

namespace norvalis {

class LockedRead;
class ServiceDao;

namespace ui {
class Button;
class CellEditor;
class Label;
class Table;
class TableRow;
} // namespace ui

// One stored measurement in full (selectedDataId): six rows of title and value that fill the
// screen below its bar. The Result row is tinted by the verdict stored with the capture; the
// Comments row shows the stored comment and can be edited (double-click, or Enter on the row).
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
    // Escape: the back button.
    bool escape() override;

    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;
    // Stores the typed comment and shows it; a "Tips" alert when the database refuses it.
    void keepComment(const QString& text);

    const std::vector<MeasureData>& arrays() const { return arrays_; }
    const std::vector<MeasureDetail::Row>& dataList() const { return array_; }
    int cell_height() const { return cell_height_; }
    ui::Label* titles() const { return titles_; }
    // The project name as the title: in a smaller font down to 12 points where it is wide,
    // then cut short with "…"; the whole name is the title's tooltip.
    void setTitleName(const QString& name);
    ui::Button* backButton() const { return backButton_; }
    ui::Table* tableView() const { return tableView_; }
    ui::CellEditor* commentEditor() const { return commentEditor_; }
    const std::optional<CaptureVerdict>& verdict() const { return verdict_; }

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
    ui::CellEditor* commentEditor_ = nullptr;
    std::optional<CaptureVerdict> verdict_;
};

} // namespace norvalis
