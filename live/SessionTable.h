#pragma once

#include "live/model/MeasurementCapture.h"
#include "live/model/SessionRowHeights.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableDelegate.h"

#include <QRectF>

#include <functional>
#include <string>

class QWidget;

namespace norvalis {

class DisplayModel;
struct CaptureVerdict;

namespace ui {
class CellEditor;
class Table;
} // namespace ui

// The live screen's session table: a row for each reading of the session's capture, with the
// comment editor of the Comments cells. It takes the captures the record button asks for; one
// that met another program's lock is tried again from the event loop, and one that could not be
// stored is told in a "Tips" alert.
class SessionTable : public ui::TableDataSource, public ui::TableDelegate {
public:
    // Shown when a capture could not be stored.
    static constexpr const char* kNotSavedMessage = "The reading could not be saved.";

    // Adds the table to `screen` at `frame`; `rowStored` is called for each capture that added a
    // row, before the row shows.
    SessionTable(QWidget& screen, const QRectF& frame, MeasurementCapture& capture, std::function<void()> rowStored);
    // Removes the table from the screen.
    ~SessionTable() override;
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    // Captures the reading the model shows, with the verdict it has now.
    void record(const DisplayModel& model, const CaptureVerdict& verdict);
    // Empties the session list and the table.
    void clear();

    float getCellHeight(const std::string& parameters, const std::string& result) const;
    int numberOfRows(ui::Table& table) override;
    ui::TableRow* rowAt(ui::Table& table, int row) override;
    float heightForRow(ui::Table& table, int row) override;
    void didSelectRow(ui::Table& table, int row) override;

    ui::Table* view() const { return view_; }
    // Double-click or Enter on a row's Comments cell.
    ui::CellEditor* commentEditor() const { return commentEditor_; }
    MeasurementCapture& capture() const { return capture_; }

private:
    void captureEnded(MeasurementCapture::Outcome outcome);
    void retryWaitingCaptures();
    void keepComment(int row, const QString& text);

    MeasurementCapture& capture_;
    std::function<void()> rowStored_;
    ui::Table* view_ = nullptr;
    ui::CellEditor* commentEditor_ = nullptr;
    SessionRowHeights rowHeights_;
};

} // namespace norvalis
