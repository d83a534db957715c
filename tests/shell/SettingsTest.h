#pragma once

#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/SidebarViewController.h"
#include "sim/AccessoryBackends.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/shell/ShellTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>

namespace norvalis::test {

// The Settings screen on its own or opened in the running application, with the tester schemes
// registered, and the ways a user works it.
class SettingsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        AccessoryBackends::registerSchemes();
    }
    // The screen alone as the window's root.
    SettingsViewController& open(TesterChoice::Lister lister = {})
    {
        auto& screen = showRoot<SettingsViewController>(std::move(lister));
        settle();
        return screen;
    }
    // Opened as the user opens it, from the menu's row in the running application.
    static SettingsViewController* openFromTheMenu(SidebarViewController& container)
    {
        LeftSideBarViewController& menu = *container.leftSideBarViewController();
        menu.didSelectRow(*menu.mainTableView(), static_cast<int>(menu.dataList().indexOf(QStringLiteral("Settings"))));
        settle();
        return qobject_cast<SettingsViewController*>(top());
    }
    // Types the text into the field and presses Enter, as a user does.
    static void enter(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        if (text.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    static void enter(SettingsViewController::Field& field, const QString& text) { enter(*field.edit, text); }
    // Until the listing the screen started has answered.
    static bool listed(const SettingsViewController& screen) { return waitUntil([&] { return !screen.listing(); }); }
    // Whether a label on the screen holds the text.
    static bool shows(const QWidget& screen, const QString& text)
    {
        for (const QLabel* label : screen.findChildren<QLabel*>())
            if (label->text().contains(text))
                return true;
        return false;
    }
    // The child of that accessible name, or nullptr.
    template <class Widget = ui::Button>
    static Widget* named(const QWidget& screen, const QString& name)
    {
        for (Widget* each : screen.findChildren<Widget*>())
            if (each->accessibleName() == name)
                return each;
        return nullptr;
    }
    // Whether the event loop runs and the screen repaints, five times on a 10 ms timer.
    static bool paints(QWidget& screen)
    {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            screen.repaint();
        });
        timer.start(10);
        return waitUntil([&] { return ticks >= 5; });
    }
    // What another program reading the settings file finds there.
    std::optional<std::string> onDisk(const std::string& key) const
    {
        return UserDefaults(defaultsFile()).stringForKey(key);
    }
};

} // namespace norvalis::test
