#pragma once

#include "tests/live/screen/LiveScreenTest.h"

#include <filesystem>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace norvalis::ui {
class Label;
class Screen;
class Table;
} // namespace norvalis::ui

namespace norvalis::test {

// The history screens in the application's window, over a real database in a fresh documents
// folder. The live screen is there when a test needs its captures.
class HistoryScreenTest : public LiveScreenTest {
protected:
    void TearDown() override;

    // The screen on top of the window's presentation stack.
    static ui::Screen* top();
    // Saves the window as it shows now under the build tree's screenshots/ and checks that the
    // picture reads back at the window's size and is not blank.
    void screenshot(const char* name);
    // Taps row `row` of a table / swipes it to the left, through the window.
    static void tapRow(ui::Table& table, int row);
    static void swipeRow(ui::Table& table, int row);
    // The text of the label tagged `tag` in a row in view.
    static std::string rowText(ui::Table& table, int row, int tag);
    // The whole content of both tables, to show that a failed action changed nothing.
    std::string snapshot() const;
    // A saved record of `count` measurements, stored as the save form stores it; its id.
    std::int64_t storeRecord(const std::string& projectName, int count, const std::string& startTime = "2014-05-12 10:20:30");
    // Makes the database read-only (immutable even for root); false when this is impossible here.
    bool makeDatabaseReadOnly();

    bool readOnly_ = false;
};

} // namespace norvalis::test
