#pragma once

#include "shell/AppDelegate.h"
#include "tests/storage/TempDocuments.h"
#include "tests/ui/UiTestSupport.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <vector>

class QWidget;

namespace norvalis {
class SidebarViewController;
namespace ui {
class Screen;
}
} // namespace norvalis

namespace norvalis::test {

// The application started as the program starts it, on a fresh documents folder and settings
// file, with no tester connected. Web addresses the screens open are caught, not opened.
class ShellTest : public ui::test::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the start-up and lets the first slide finish.
    SidebarViewController& launch();
    std::filesystem::path defaultsFile() const { return documents.folder() / "defaults.conf"; }
    static ui::Screen* top();
    // A real click at the middle of the widget.
    static void tap(QWidget& widget);
    // Lets queued completions (slides, transitions) run.
    static void settle();
    // Saves what the window shows to the build tree's screenshots/ and checks it is a picture.
    static void screenshot(const char* name);

    TempDocuments documents;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<QUrl> opened;
};

} // namespace norvalis::test
