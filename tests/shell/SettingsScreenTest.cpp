// The Settings screen: its checks at the field, what it stores, the tester it connects and the
// test mail it sends.
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/LeftSideBarViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/SidebarViewController.h"
#include "sim/AccessoryBackends.h"
#include "tests/platform/bluez/SilentBus.h"
#include "tests/platform/support/LoopbackPeer.h"
#include "tests/platform/support/ReceivedMail.h"
#include "tests/platform/support/SmtpTestServer.h"
#include "tests/platform/support/TestLoop.h"
#include "tests/shell/SettingsTest.h"

#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace norvalis::test {
namespace {

using SettingsScreen = SettingsTest;

// Each value typed and entered: a valid one is stored with the limit it gives beside the field;
// a refused one shows the reason and leaves the stored setting as it was, in the file too.
TEST_F(SettingsScreen, eachFieldStoresWhatPassesAndRefusesTheRestWithItsReason)
{
    struct Case {
        const char* key;
        const char* typed;
        const char* stored; // nullptr: refused
        const char* note;   // the limit, or a part of the reason
    };
    const Case cases[] = {
        {"protectiveDevice", "B32", "B32", "Zs at most 1.09 Ω (80 % of 1.37 Ω)"},
        {"protectiveDevice", "C16", "C16", "Zs at most 1.09 Ω (80 % of 1.37 Ω)"},
        {"protectiveDevice", " d6 ", "D6", "Zs at most 1.46 Ω (80 % of 1.82 Ω)"},
        {"protectiveDevice", "B0", nullptr, "Refused: the rating is a whole number of 6 to 63 A"},
        {"protectiveDevice", "B64", nullptr, "Refused: the rating is a whole number of 6 to 63 A"},
        {"protectiveDevice", "Z10", nullptr, "Refused: the curve is B, C or D"},
        {"protectiveDevice", "", nullptr, "Refused: give the curve and the rating, as B32"},
        {"breakingCapacity", "6", "6", "PFC at most 6.0 kA"},
        {"breakingCapacity", "1e309", nullptr, "Refused: a number above 0 in kA is needed"},
        {"breakingCapacity", "-1", nullptr, "Refused: a number above 0 in kA is needed"},
        {"breakingCapacity", "NaN", nullptr, "Refused: a number above 0 in kA is needed"},
        {"breakingCapacity", "", nullptr, "Refused: give a number in kA"},
        {"continuityMax", "0.5", "0.5", "R at most 0.50 Ω"},
        {"continuityMax", "-1", nullptr, "Refused: a number above 0 in Ω is needed"},
        {"continuityMax", "NaN", nullptr, "Refused: a number above 0 in Ω is needed"},
        {"rcdRatedCurrent", "100", "100", "RA at most 500 Ω"},
        {"rcdRatedCurrent", "1e309", nullptr, "Refused: a number above 0 in mA is needed"},
        {"rcdRatedCurrent", "", nullptr, "Refused: give a number in mA"},
        {"mailServer", "smtps://mail.example.org:465", "smtps://mail.example.org:465", "TLS from the first byte"},
        {"mailServer", "smtp://mail.example.org:587", "smtp://mail.example.org:587", "STARTTLS is required"},
        {"mailServer", "smtp://me:secret@mail.example.org", nullptr, "not in the URL"},
        {"mailServer", "http://mail.example.org", nullptr, "the scheme must be smtp:// or smtps://"},
        {"mailFrom", "site@example.org", "site@example.org", "test mail goes to this address"},
        {"mailFrom", "site", nullptr, "an address such as name@example.org is needed"},
        {"mailUser", "", "", "no login"},
    };
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const char* key : {"protectiveDevice", "breakingCapacity", "continuityMax", "rcdRatedCurrent", "mailServer",
                            "mailFrom", "mailUser"})
        defaults.setString("earlier", key);
    ASSERT_TRUE(defaults.synchronize());
    SettingsViewController& screen = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " \"" + c.typed + "\"");
        SettingsViewController::Field* field = screen.field(c.key);
        ASSERT_NE(field, nullptr);
        const std::optional<std::string> before = onDisk(c.key);
        enter(*field, QString::fromUtf8(c.typed));
        EXPECT_NE(field->note->text().toStdString().find(c.note), std::string::npos) << field->note->text().toStdString();
        if (c.stored) {
            EXPECT_EQ(onDisk(c.key), std::optional<std::string>(c.stored));
            EXPECT_EQ(field->edit->text().toStdString(), c.stored);
        } else {
            EXPECT_EQ(onDisk(c.key), before);
            EXPECT_EQ(defaults.stringForKey(c.key), before);
            EXPECT_EQ(field->edit->text().toStdString(), c.typed); // kept for mending
        }
    }
}

// The password never enters the screen; its file passes the checks a send makes.
TEST_F(SettingsScreen, aPasswordFileOthersMayReadIsRefusedWithTheReason)
{
    const std::filesystem::path file = documents.folder() / "smtp-password";
    std::ofstream(file) << "secret\n";
    SettingsViewController& screen = open();
    SettingsViewController::Field& field = *screen.field("mailPasswordFile");
    ::chmod(file.c_str(), 0644);
    enter(field, QString::fromStdString(file.string()));
    EXPECT_NE(field.note->text().toStdString().find("may be read by others than its owner; refused (chmod 600"),
              std::string::npos)
        << field.note->text().toStdString();
    EXPECT_EQ(onDisk("mailPasswordFile"), std::nullopt);
    ::chmod(file.c_str(), 0600);
    enter(field, QString::fromStdString(file.string()));
    EXPECT_EQ(onDisk("mailPasswordFile"), file.string());
    for (const QLineEdit* edit : screen.findChildren<QLineEdit*>())
        EXPECT_EQ(edit->text().indexOf(QStringLiteral("secret")), -1);
    for (const QLabel* label : screen.findChildren<QLabel*>())
        EXPECT_EQ(label->text().indexOf(QStringLiteral("secret")), -1);
}

// The device is also put together from the curve and rating buttons.
TEST_F(SettingsScreen, theCurveAndRatingButtonsStoreTheDevice)
{
    SettingsViewController& screen = open();
    const auto press = [&](const QString& name) {
        ui::Button* found = named(screen, name);
        return found && (found->click(), true);
    };
    ASSERT_TRUE(press(QStringLiteral("Curve C")));
    EXPECT_EQ(onDisk("protectiveDevice"), "C32");
    ASSERT_TRUE(press(QStringLiteral("16 A")));
    EXPECT_EQ(onDisk("protectiveDevice"), "C16");
    ASSERT_TRUE(press(QStringLiteral("Curve D")));
    EXPECT_EQ(onDisk("protectiveDevice"), "D16");
    EXPECT_EQ(screen.field("protectiveDevice")->note->text(), QStringLiteral("Zs at most 0.55 Ω (80 % of 0.68 Ω)"));
}

// The limit a stored setting gives shows when the screen opens, before anything is typed.
TEST_F(SettingsScreen, theStoredDevicesLimitShowsBesideItOnOpening)
{
    UserDefaults::standardUserDefaults().setString("B32", "protectiveDevice");
    SettingsViewController& screen = open();
    EXPECT_EQ(screen.field("protectiveDevice")->edit->text(), QStringLiteral("B32"));
    EXPECT_EQ(screen.field("protectiveDevice")->note->text(), QStringLiteral("Zs at most 1.09 Ω (80 % of 1.37 Ω)"));
    EXPECT_EQ(screen.field("continuityMax")->note->text(), QString());
}

// From the menu's "Settings" row; laid out for 320 points and scrolled, and Escape goes back.
TEST_F(SettingsScreen, opensFromTheMenuFitsTheWidthScrollsAndEscapeGoesBack)
{
    SidebarViewController& container = launch();
    EXPECT_EQ(container.leftSideBarViewController()->dataList().indexOf(QStringLiteral("Settings")), 2);
    SettingsViewController* screen = openFromTheMenu(container);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Settings"));
    EXPECT_TRUE(screen->scrollView()->canScroll());
    for (const QWidget* child : screen->scrollView()->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_LE(ui::View::frame(*child).right(), 320.0) << child->metaObject()->className();
    }
    screenshot("settings");
    ui::test::key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(top(), &container);
}

// The testers found are offered by name; with none the screen says how to pair one. Choosing
// one connects at once and keeps it in `accessory`.
TEST_F(SettingsScreen, testersAreListedAndChoosingOneConnectsAtOnce)
{
    std::vector<TesterChoice> found;
    SettingsViewController& screen = open([&](std::string*) { return found; });
    ASSERT_TRUE(listed(screen));
    EXPECT_TRUE(screen.testerButtons().empty());
    EXPECT_TRUE(shows(screen, QStringLiteral("bluetoothctl pair")));
    const QRectF testMailBefore = ui::View::frame(*screen.testMailButton());

    found = {{"Tester A", "AA:BB:CC:DD:EE:01", "sim:loop"}, {"Tester B", "", "sim:earth"}};
    screen.refresh();
    ASSERT_TRUE(listed(screen));
    ASSERT_EQ(screen.testerButtons().size(), 2u);
    EXPECT_EQ(screen.testerButtons()[0]->accessibleName(), QStringLiteral("Tester A"));
    EXPECT_FALSE(shows(screen, QStringLiteral("bluetoothctl pair")));
    EXPECT_GT(ui::View::frame(*screen.testMailButton()).y(), testMailBefore.y() - 61); // moved with the list

    screen.testerButtons()[0]->click();
    EXPECT_EQ(onDisk("accessory"), "sim:loop");
    ASSERT_TRUE(waitUntil([] { return !EAAccessoryManager::sharedAccessoryManager().connectedAccessories().empty(); }));
    EXPECT_EQ(EAAccessoryManager::sharedAccessoryManager().connectedAccessories().front()->name(), "sim:loop");
    screen.refresh();
    ASSERT_TRUE(listed(screen));
    EXPECT_EQ(screen.testerState()->text(), QStringLiteral("Connected: sim:loop"));

    screen.choose("sim:earth");
    ASSERT_TRUE(waitUntil([] {
        const auto connected = EAAccessoryManager::sharedAccessoryManager().connectedAccessories();
        return connected.size() == 1 && connected.front()->name() == "sim:earth";
    }));
    EXPECT_EQ(onDisk("accessory"), "sim:earth");

    screen.choose("nothing:here");
    EXPECT_TRUE(screen.testerProblem()->text().startsWith(QStringLiteral("Refused: "))) << screen.testerProblem()->text().toStdString();
    EXPECT_EQ(onDisk("accessory"), "sim:earth");
    EXPECT_EQ(EAAccessoryManager::sharedAccessoryManager().connectedAccessories().front()->name(), "sim:earth");
}

// The button of the tester in use carries a check mark and says so to a screen reader, with
// its connection state; the mark follows each choice and stays through a new listing.
TEST_F(SettingsScreen, theTesterInUseIsMarkedAmongTheChoices)
{
    LoopbackPeer there;
    int gone = 0;
    {
        LoopbackPeer closed;
        gone = closed.port();
    }
    ASSERT_GT(there.port(), 0);
    const std::vector<TesterChoice> found = {{"Tester A", "AA:BB:CC:DD:EE:01", there.uri()},
                                             {"Tester B", "", "tcp:127.0.0.1:" + std::to_string(gone)}};
    EAAccessoryManager::sharedAccessoryManager().registerForLocalNotifications(); // as the live screen does
    SettingsViewController& screen = open([&](std::string*) { return found; });
    ASSERT_TRUE(listed(screen));
    const auto marked = [&] {
        QStringList names;
        for (const ui::Button* each : screen.findChildren<ui::Button*>())
            if (each->title().startsWith(QStringLiteral("✓ ")))
                names << each->accessibleName() + QStringLiteral(": ") + each->accessibleDescription();
        return names;
    };
    EXPECT_EQ(marked(), QStringList()) << "nothing chosen yet";

    screen.testerButtons()[1]->click();
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Tester B: In use, not connected")});
    screen.testerButtons()[0]->click();
    EXPECT_TRUE(waitUntil([&] { return marked() == QStringList{QStringLiteral("Tester A: In use, connected")}; }))
        << marked().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(screen.testerButtons()[0]->title(), QStringLiteral("✓ Tester A  AA:BB:CC:DD:EE:01"));
    screen.refresh();
    ASSERT_TRUE(listed(screen));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Tester A: In use, connected")});

    tap(*named(screen, QStringLiteral("earth")));
    EXPECT_TRUE(waitUntil([&] { return marked() == QStringList{QStringLiteral("earth: In use, connected")}; }))
        << marked().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(screen.testerButtons()[0]->title(), QStringLiteral("Tester A  AA:BB:CC:DD:EE:01"));
    screen.choose("sim@8"); // the default scenario, as --accessory sim gives
    EXPECT_TRUE(waitUntil([&] { return marked() == QStringList{QStringLiteral("tour: In use, connected")}; }))
        << marked().join(QStringLiteral(", ")).toStdString();
}

// Opened from the menu with a system bus that takes the connection and never answers: the
// screen searches, then gives that reason within the open's limit.
TEST_F(SettingsScreen, aSystemBusThatNeverAnswersIsTheListingsReason)
{
    const test::SilentBus silent;
    SidebarViewController& container = launch();
    SettingsViewController* screen = openFromTheMenu(container);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shows(*screen, QStringLiteral("Searching for testers…")));
    ASSERT_TRUE(listed(*screen));
    EXPECT_TRUE(shows(*screen, QString::fromStdString("system bus at " + silent.pathAddress()
                                                      + " does not answer (nothing in 3 s)")));
    EXPECT_FALSE(shows(*screen, QStringLiteral("Searching")));
    screenshot("settings-silent-bus");
}

// A settings file that cannot be written: Enter says the value is not stored.
TEST_F(SettingsScreen, aSettingsFileThatCannotBeWrittenIsSaidOnEnter)
{
    std::filesystem::create_directories(defaultsFile()); // a folder where the file goes
    SettingsViewController& screen = open();
    SettingsViewController::Field& device = *screen.field("protectiveDevice");
    enter(device, QStringLiteral("B32"));
    EXPECT_EQ(device.note->text(),
              QStringLiteral("Not stored: the settings file cannot be written (this window uses the value meanwhile)"));
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("protectiveDevice"), "B32");
    EXPECT_TRUE(std::filesystem::is_directory(defaultsFile()));
}

// The listing runs off the main thread: the screen opens at once and says it is searching,
// paints and takes input while the lister has not answered, a Refresh meanwhile starts no
// second listing, and the testers fill in when it answers.
TEST_F(SettingsScreen, theScreenAnswersWhileTheListingIsPendingThenFillsIn)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        int calls = 0;
        void release()
        {
            const std::lock_guard lock(mutex);
            open = true;
            opened.notify_all();
        }
        int count()
        {
            const std::lock_guard lock(mutex);
            return calls;
        }
    };
    auto gate = std::make_shared<Gate>();
    struct ReleasedAtTheEnd {
        Gate& gate;
        ~ReleasedAtTheEnd() { gate.release(); }
    } releasedAtTheEnd{*gate};
    SettingsViewController& screen = open([gate](std::string*) {
        std::unique_lock lock(gate->mutex);
        ++gate->calls;
        gate->opened.wait(lock, [&] { return gate->open; });
        return std::vector<TesterChoice>{{"Tester A", "AA:BB:CC:DD:EE:01", "sim:loop"}};
    });
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.listing());
    EXPECT_TRUE(shows(screen, QStringLiteral("Searching for testers…")));
    EXPECT_TRUE(screen.testerButtons().empty());
    ASSERT_TRUE(waitUntil([&] { return gate->count() == 1; }));

    EXPECT_TRUE(paints(screen));
    enter(*screen.field("continuityMax"), QStringLiteral("0.5"));
    EXPECT_EQ(onDisk("continuityMax"), "0.5");
    ui::Button* refresh = named(screen, QStringLiteral("Refresh"));
    ASSERT_NE(refresh, nullptr);
    tap(*refresh);
    screen.refresh();
    processPending();
    EXPECT_EQ(gate->count(), 1) << "a second listing started";
    EXPECT_TRUE(screen.listing());

    gate->release();
    ASSERT_TRUE(listed(screen));
    ASSERT_EQ(screen.testerButtons().size(), 1u);
    EXPECT_EQ(screen.testerButtons()[0]->accessibleName(), QStringLiteral("Tester A"));
    EXPECT_TRUE(screen.testerButtons()[0]->isVisible());
    EXPECT_FALSE(shows(screen, QStringLiteral("Searching")));
    EXPECT_EQ(gate->count(), 1);
    tap(*refresh);
    ASSERT_TRUE(listed(screen));
    EXPECT_EQ(gate->count(), 2) << "Refresh lists again once the listing has ended";
}

class SettingsMail : public SettingsScreen {
protected:
    SettingsViewController& withServer(int port)
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setString("smtp://127.0.0.1:" + std::to_string(port), "mailServer");
        defaults.setString("site@example.org", "mailFrom");
        EXPECT_TRUE(defaults.synchronize());
        return open();
    }
    static bool sendEnds(const SettingsViewController& screen)
    {
        return waitUntil([&] { return !screen.sending(); }, std::chrono::seconds(30));
    }
};

TEST_F(SettingsMail, aTestMailIsDeliveredToTheSender)
{
    SmtpTestServer server("127.0.0.1", documents.folder() / "maildir");
    ASSERT_GT(server.port(), 0);
    SettingsViewController& screen = withServer(server.port());
    screen.testMailButton()->click();
    ASSERT_TRUE(sendEnds(screen));
    EXPECT_EQ(screen.mailAnswer()->text(), QStringLiteral("Sent to site@example.org"));
    const std::vector<QJsonObject> mails = receivedMail(documents.folder() / "maildir");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["to"].toString(), QStringLiteral("site@example.org"));
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Norvalis test mail"));
}

TEST_F(SettingsMail, aRefusingServersReasonIsShown)
{
    SmtpTestServer server("127.0.0.1", documents.folder() / "maildir", {"--refuse", "site@example.org"});
    ASSERT_GT(server.port(), 0);
    SettingsViewController& screen = withServer(server.port());
    screen.testMailButton()->click();
    ASSERT_TRUE(sendEnds(screen));
    EXPECT_TRUE(screen.mailAnswer()->text().startsWith(QStringLiteral("Not sent: ")));
    EXPECT_TRUE(screen.mailAnswer()->text().contains(QStringLiteral("recipient refused by policy")))
        << screen.mailAnswer()->text().toStdString();
    EXPECT_TRUE(receivedMail(documents.folder() / "maildir").empty());
}

// The window keeps running while the server says nothing; one send at a time.
TEST_F(SettingsMail, theWindowKeepsPaintingWhileTheServerIsSilent)
{
    LoopbackPeer silent;
    ASSERT_GT(silent.port(), 0);
    SettingsViewController& screen = withServer(silent.port());
    screen.testMailButton()->click();
    EXPECT_TRUE(screen.sending());
    EXPECT_FALSE(screen.testMailButton()->isEnabled());
    ASSERT_TRUE(silent.accept());
    EXPECT_TRUE(paints(screen));
    EXPECT_TRUE(screen.mailAnswer()->text().startsWith(QStringLiteral("Sending to site@example.org")));
    const std::string refusal = "554 no service here today\r\n";
    ASSERT_TRUE(silent.write(std::vector<std::uint8_t>(refusal.begin(), refusal.end())));
    silent.closeClient();
    ASSERT_TRUE(sendEnds(screen));
    EXPECT_TRUE(screen.mailAnswer()->text().contains(QStringLiteral("no service here today")))
        << screen.mailAnswer()->text().toStdString();
    EXPECT_TRUE(screen.testMailButton()->isEnabled());
}

} // namespace
} // namespace norvalis::test
