#include "UiTestSupport.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/AlertDelegate.h"
#include "platform/ui/ButtonMenu.h"
#include "platform/ui/ButtonMenuDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

namespace norvalis::ui::test {
namespace {

// A screen that is the delegate of its alerts, as the report screen is.
class AlertingScreen : public Screen, public AlertDelegate {
public:
    void alertView(Alert& alert, int buttonIndex) override
    {
        answers.push_back(buttonIndex);
        closedFirst = closedFirst && alert.isHidden() && Alert::current() != &alert;
    }
    std::vector<int> answers;
    bool closedFirst = true;
};

class AlertTest : public UiTest {
protected:
    AlertingScreen& shownScreen() { return showRoot<AlertingScreen>(); }
};

TEST_F(AlertTest, ShowsTipsWithOkAndTellsTheDelegateAfterClosing)
{
    AlertingScreen& screen = shownScreen();
    EXPECT_EQ(Alert::current(), nullptr);
    Alert* alert = Alert::show("Tips", "Save the file success", &screen);
    ASSERT_EQ(Alert::current(), alert);
    EXPECT_EQ(alert->title(), "Tips");
    EXPECT_EQ(alert->message(), "Save the file success");
    EXPECT_EQ(alert->buttonTitle(), "OK");
    EXPECT_EQ(alert->geometry(), Window::instance().rect());

    // Taps on the screen below do not get through: the alert's layer is on top.
    EXPECT_EQ(Window::instance().childAt(5, 5), alert);

    click(*alert->button(), alert->button()->rect().center());
    EXPECT_EQ(screen.answers, std::vector<int>{0});
    EXPECT_TRUE(screen.closedFirst);
    EXPECT_EQ(Alert::current(), nullptr);

    // A second tap before the closed alert is gone reaches nobody.
    Alert* again = Alert::show("Tips", "Export done", &screen);
    again->tapButton();
    again->tapButton();
    EXPECT_EQ(screen.answers, (std::vector<int>{0, 0}));
}

TEST_F(AlertTest, StaysInFrontOfScreensPresentedLater)
{
    AlertingScreen& screen = shownScreen();
    std::vector<int> answers;
    Alert* alert = Alert::show("Tips", "Mail sent successfully",
                               [&](int index) { answers.push_back(index); });
    screen.presentModal(new Screen, false);
    EXPECT_EQ(Window::instance().childAt(5, 5), alert);
    alert->tapButton();
    EXPECT_EQ(answers, std::vector<int>{0});
}

TEST_F(AlertTest, ADelegateGoneBeforeTheTapIsNotCalled)
{
    AlertingScreen& screen = shownScreen();
    Alert* alert = Alert::show("Tips", "Mail Send Cancel", &screen);
    Window::instance().setRootScreen(new Screen);
    flushDeletes();
    alert->tapButton(); // the deleted screen must not be touched (the sanitizer build checks)
    EXPECT_EQ(Alert::current(), nullptr);
}

class MenuScreen : public Screen, public ButtonMenuDelegate {
public:
    void clickedButtonAtIndex(ButtonMenu& menu, int index) override
    {
        tapped.push_back(index);
        hiddenFirst = hiddenFirst && menu.isHidden();
    }
    std::vector<int> tapped;
    bool hiddenFirst = true;
};

TEST_F(AlertTest, ButtonMenuReportsTheTappedIndexAndShowsAgain)
{
    auto& screen = showRoot<MenuScreen>();
    auto* menu = new ButtonMenu({"Email", "Export to CSV", "Export to PDF", "Cancel"}, 3, &screen,
                                &screen);
    menu->showMenu();
    ASSERT_EQ(menu->numberOfButtons(), 4);
    EXPECT_EQ(menu->button(3)->text(), "Cancel");
    // The cancel button is set apart below the others.
    EXPECT_GT(menu->button(3)->y(), menu->button(2)->y() + menu->button(2)->height());

    click(*menu->button(1), menu->button(1)->rect().center());
    EXPECT_EQ(screen.tapped, std::vector<int>{1});
    EXPECT_TRUE(screen.hiddenFirst);

    menu->showMenu();
    EXPECT_FALSE(menu->isHidden());
    click(*menu->button(3), menu->button(3)->rect().center());
    EXPECT_EQ(screen.tapped, (std::vector<int>{1, 3}));
    menu->tapButton(0); // hidden: nothing
    EXPECT_EQ(screen.tapped, (std::vector<int>{1, 3}));

    // The menu goes with its owner.
    QPointer<ButtonMenu> watch(menu);
    Window::instance().setRootScreen(new Screen);
    flushDeletes();
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
}

// Enter, Return and Escape close an alert as its "OK" does. The alert has the keyboard while it
// shows, so Enter never presses the button below it, which has the keyboard again afterwards.
TEST_F(AlertTest, EnterReturnAndEscapeCloseTheAlertAndNeverReachTheControlBelow)
{
    AlertingScreen& screen = shownScreen();
    auto* below = new Button(&screen);
    below->setGeometry(10, 10, 44, 44);
    below->show();
    int pressedBelow = 0;
    below->onTouchUpInside([&] { ++pressedBelow; });
    for (int closing : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        below->setFocus();
        Alert* alert = Alert::show("Tips", "The record could not be saved.", &screen);
        EXPECT_TRUE(alert->button()->hasFocus());
        EXPECT_GT(focusFramePixels(*alert->button()), 50) << "its focus shows";
        key(closing);
        EXPECT_EQ(Alert::current(), nullptr) << closing;
        EXPECT_TRUE(below->hasFocus()) << closing;
    }
    EXPECT_EQ(screen.answers, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pressedBelow, 0);
}

// Escape is the menu's cancel button; Tab moves down its buttons and Enter presses one.
TEST_F(AlertTest, ButtonMenuCancelsOnEscapeAndPressesTheFocusedButtonOnEnter)
{
    auto& screen = showRoot<MenuScreen>();
    auto* menu = new ButtonMenu({"Email", "Export to CSV", "Export to PDF", "Cancel"}, 3, &screen,
                                &screen);
    menu->showMenu();
    EXPECT_TRUE(menu->button(0)->hasFocus());
    key(Qt::Key_Escape);
    EXPECT_TRUE(menu->isHidden());
    menu->showMenu();
    key(Qt::Key_Tab);
    EXPECT_TRUE(menu->button(1)->hasFocus());
    key(Qt::Key_Enter);
    EXPECT_EQ(screen.tapped, (std::vector<int>{3, 1}));
}

} // namespace
} // namespace norvalis::ui::test
