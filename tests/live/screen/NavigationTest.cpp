// What the live screen's buttons open through the installed navigation.
#include "live/ConnectionIndicator.h"
#include "platform/ui/Button.h"
#include "tests/live/model/Readings.h"
#include "tests/live/screen/LiveScreenTest.h"
#include "tests/live/screen/RecordingNavigation.h"

#include <gtest/gtest.h>

#include <ostream>

namespace norvalis::test {
namespace {

enum class Press { Left, Right, Help };

struct NavigationCase {
    const char* name;
    bool containerShared;
    bool rowCaptured;
    Press press;
    // Compared as a whole with what the recorder wrote down, so a missing, extra or reordered
    // event fails the case.
    std::vector<std::string> events;
};

// GoogleTest prints a failing parameter through this operator, so the message shows the case's
// name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const NavigationCase& c)
{
    return out << c.name;
}

class LiveScreenNavigation : public LiveScreenTest, public ::testing::WithParamInterface<NavigationCase> {};

ui::Button& buttonFor(MainViewController& s, Press press)
{
    switch (press) {
    case Press::Left:
        return *s.leftButton();
    case Press::Right:
        return *s.rightButton();
    case Press::Help:
        break;
    }
    return *s.connectionIndicator()->btnHelp();
}

TEST_P(LiveScreenNavigation, opensThroughTheNavigation)
{
    const NavigationCase& c = GetParam();
    // Built before the screen loads: its constructor installs it and starts listening for the
    // posts, and its destructor undoes both when the test body ends.
    RecordingNavigation navigation(c.containerShared);
    MainViewController& s = load();
    if (c.rowCaptured) {
        show({earthReading()});
        tapRecord();
        // Whether a row exists decides what the right button does: with none it asks for side bar
        // 2, with one it opens the save form. The test stops here if the capture did not arrive.
        ASSERT_EQ(s.array().size(), 1u);
    }
    ui::Button& button = buttonFor(s, c.press);
    ui::test::click(button, button.rect().center());
    EXPECT_EQ(navigation.events, c.events);
    // Side-bar cases leave this list empty and check nothing here; the save form and the help add
    // one entry each, which must be the loaded screen.
    for (const ui::Screen* over : navigation.presentedOver)
        EXPECT_EQ(over, &s);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LiveScreenNavigation,
    ::testing::Values(
        NavigationCase{"leftOpensTheMenu", true, false, Press::Left, {"side bar 1"}},
        NavigationCase{"leftWithRowsStillOpensTheMenu", true, true, Press::Left, {"side bar 1"}},
        NavigationCase{"rightOpensTheRecordListThenPosts", true, false, Press::Right, {"side bar 2", "NSRecordData"}},
        NavigationCase{"rightWithARowOpensTheSaveForm", true, true, Press::Right, {"save form"}},
        NavigationCase{"noContainerLeftDoesNothing", false, false, Press::Left, {"side bar 1"}},
        NavigationCase{"noContainerRightPostsNothing", false, false, Press::Right, {"side bar 2"}},
        NavigationCase{"noContainerRightWithARowOpensTheSaveForm", false, true, Press::Right, {"save form"}},
        NavigationCase{"helpOpensTheConnectionHelp", false, false, Press::Help, {"connection help"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace norvalis::test
