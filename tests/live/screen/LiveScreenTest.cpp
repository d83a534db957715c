/*
 * Resets the process-wide state around a test and drives the live screen as a tester and a user
 * would. SetUp() puts the defaults, shared state and accessory manager back before load() builds
 * the screen on them. After that, show() and setLinkState() feed readings and link states in
 * directly, with no accessory behind them. load() has to come before show() and tapRecord(), since
 * both go through `screen`.
 */
#include "tests/live/screen/LiveScreenTest.h"

#include "link/BluetoothConnect.h"
#include "link/EADSessionController.h"
#include "live/ConnectionIndicator.h"
#include "live/SideBarDirection.h"
#include "live/model/RcdSequence.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedState.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "storage/ServiceDao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace norvalis::test {

void LiveScreenTest::SetUp()
{
    UiTest::SetUp();
    SharedState::resetAll();
    UserDefaults::resetStandardUserDefaults(documents.folder() / "defaults.conf");
    EAAccessoryManager::sharedAccessoryManager().reset();
}

void LiveScreenTest::TearDown()
{
    UiTest::TearDown();
    // Only dropped, not deleted here: load() handed the screen to the window.
    screen = nullptr;
    EADSessionController::sharedController().reset();
    EAAccessoryManager::sharedAccessoryManager().reset();
    flushDeletes();
}

MainViewController& LiveScreenTest::load()
{
    screen = new MainViewController(std::make_unique<ServiceDao>(), std::make_unique<BluetoothConnect>());
    ui::Window::instance().setRootScreen(screen);
    showWindow();
    return *screen;
}

void LiveScreenTest::show(const std::vector<ReadingRecord>& readings)
{
    // Readings come from a connected tester.
    if (screen->connectionIndicator()->shownState() != 1)
        setLinkState("1");
    for (const ReadingRecord& reading : readings)
        screen->didReceive7310Data(reading, true);
}

void LiveScreenTest::setLinkState(const char* state)
{
    NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, state);
}

void LiveScreenTest::tapRecord()
{
    ui::Button& button = *screen->btnRecord();
    ui::test::click(button, button.rect().center());
}

std::vector<MeasureData> LiveScreenTest::storedUnsaved() const
{
    return ServiceDao(documents.database()).findMeasureForm(false);
}

// Passing an earlier result as `from` checks that one line follows another. Rule out -1 first,
// because `from` is used as an index unchecked.
int LiveScreenTest::logIndex(const std::string& text, int from) const
{
    for (int i = from; i < static_cast<int>(logLines.size()); ++i)
        if (logLines[i].find(text) != std::string::npos)
            return i;
    return -1;
}

} // namespace norvalis::test
