#pragma once

#include "live/MainViewController.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/storage/TempDocuments.h"
#include "tests/ui/UiTestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace norvalis::test {

// A live screen as the application shows it: the window's root, loaded and shown, with its own
// documents folder (database), user defaults and a fresh accessory manager.
class LiveScreenTest : public ui::test::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the screen, makes it the window's root and shows the window.
    MainViewController& load();
    // Presents readings as the link handler delivers them: from a connected tester, so the
    // screen is put in state 1 first when it shows another.
    void show(const std::vector<ReadingRecord>& readings);
    // Announces a link state ("0", "1") as the link handler does.
    void setLinkState(const char* state);
    // Clicks the record button through the window, as a tap does.
    void tapRecord();
    // The unsaved measurements in the database, read through a connection of its own.
    std::vector<MeasureData> storedUnsaved() const;
    // Index of the first log line containing `text` at or after `from`; -1 when none.
    int logIndex(const std::string& text, int from = 0) const;

    TempDocuments documents;
    MainViewController* screen = nullptr;
};

} // namespace norvalis::test
