// The static screens: texts, frames, scrolling and the addresses they open.
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/AboutSite.h"
#include "shell/AboutViewController.h"
#include "shell/BluetoothConnectionHelpViewController.h"
#include "shell/HelpViewController.h"
#include "shell/HowtoUseViewController.h"
#include "shell/MoreApp.h"
#include "shell/MoreAppsViewController.h"
#include "shell/SafetyTipsViewController.h"
#include "tests/shell/ShellTest.h"

#include <QDir>
#include <QFontMetricsF>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>

namespace norvalis::test {
namespace {

using Information = ShellTest;

// Images of a screen (or of its scroll content) with their frames, top to bottom.
std::vector<std::pair<std::string, QRectF>> imagesIn(const QWidget& parent)
{
    // Takes direct children only, so pictures inside a nested scroll content are left out; pass
    // the content view itself to get those. The order is that of the child list: nothing sorts by
    // position, so exact comparisons rely on the screen adding its pictures from top to bottom.
    std::vector<std::pair<std::string, QRectF>> images;
    for (auto* image : parent.findChildren<ui::ImageView*>(Qt::FindDirectChildrenOnly))
        images.emplace_back(image->imageName().toStdString(), ui::View::frame(*image));
    return images;
}

// The whole of a scroll content, for a person to read the pictures.
void saveWhole(QWidget& content, const char* name)
{
    const QString path = QStringLiteral(NORVALIS_BINARY_DIR "/screenshots/shell-") + QLatin1String(name) + QStringLiteral(".png");
    // save() does not create folders, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(QStringLiteral(NORVALIS_BINARY_DIR "/screenshots"));
    // grab() paints the widget at its full size, including what the scroll view would clip.
    EXPECT_TRUE(content.grab().save(path)) << path.toStdString();
}

TEST_F(Information, everyScreenHasItsTitleBar)
{
    struct Case {
        // A maker instead of an object, so that each screen is built in its own turn.
        std::function<InformationScreen*()> make;
        const char* title;
        QRectF titleFrame;
        double dividerY; // < 0: none
    };
    const std::vector<Case> cases = {
        {[] { return new HelpViewController; }, "Help", {130, 0, 60, 44}, 43},
        {[] { return new BluetoothConnectionHelpViewController; }, "Bluetooth Connection", {65, 0, 200, 44}, 43},
        {[] { return new SafetyTipsViewController; }, "Safety Tips", {105, 0, 120, 44}, 44},
        {[] { return new HowtoUseViewController; }, "How to Use", {105, 0, 120, 44}, -1},
        {[] { return new AboutViewController; }, "About", {130, 0, 80, 44}, 43},
        {[] { return new MoreAppsViewController; }, "More Apps", {110, 0, 100, 44}, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        InformationScreen* shown = c.make();
        ui::Window::instance().setRootScreen(shown);
        showWindow();
        settle();
        EXPECT_EQ(shown->titleLabel()->text().toStdString(), c.title);
        EXPECT_EQ(ui::View::frame(*shown->titleLabel()), c.titleFrame);
        // Compared with what Fonts::named returns, not with the word Arial, so the check also
        // holds where another family stands in for it.
        EXPECT_EQ(shown->titleLabel()->font().family(), ui::Fonts::named("Arial", 18).family());
        EXPECT_EQ(ui::View::frame(*shown->backButton()), QRectF(10, 10, 30, 30));
        EXPECT_EQ(shown->backButton()->backgroundImageName(), "izan_home_button_back.png");
        EXPECT_EQ(shown->backButton()->accessibleName(), "Back");
        const auto images = imagesIn(*shown);
        // front() on an empty vector is undefined, so this has to stop the test.
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(images.front(), std::make_pair(std::string("izan_contrast_tab.png"), QRectF(0, 0, 320, 44)));
        // A divider is sought at its exact frame. Safety Tips has it at 44, directly below the
        // bar; on the other screens with a line it lies at 43 and overlaps the bar's last point.
        const bool divided = std::any_of(images.begin(), images.end(), [&](const auto& image) {
            return image.first == "izan_all_line.png" && image.second == QRectF(0, c.dividerY, 320, 2);
        });
        EXPECT_EQ(divided, c.dividerY >= 0);
        // Turns "How to Use" into info-how-to-use for the screenshot's name.
        const std::string name = "info-" + QString::fromLatin1(c.title).toLower().replace(' ', '-').toStdString();
        screenshot(name.c_str());
    }
}

// Escape is each screen's back button: it closes the screen over what presented it.
TEST_F(Information, escapeGoesBackFromEveryScreen)
{
    const std::vector<std::function<InformationScreen*()>> makers = {
        [] { return new HelpViewController; },       [] { return new BluetoothConnectionHelpViewController; },
        [] { return new SafetyTipsViewController; }, [] { return new HowtoUseViewController; },
        [] { return new AboutViewController; },      [] { return new MoreAppsViewController; },
    };
    // One root serves all passes. Each Escape must lead back to it, so every screen is presented
    // from the same place.
    auto* root = new ui::Screen;
    ui::Window::instance().setRootScreen(root);
    showWindow();
    for (const auto& make : makers) {
        InformationScreen* shown = make();
        root->presentModal(shown, false);
        SCOPED_TRACE(shown->titleLabel()->text().toStdString());
        ui::test::key(Qt::Key_Escape);
        settle();
        EXPECT_EQ(ui::Window::instance().topScreen(), root);
    }
}

TEST_F(Information, helpEntriesFireAsSoonAsTheyArePressed)
{
    struct Case {
        int entry;
        const char* title;
        double y;
        const QMetaObject* opens;
    };
    for (const Case& c : {Case{0, "Bluetooth Connection Help", 100, &BluetoothConnectionHelpViewController::staticMetaObject},
                          Case{1, "Safety Tips", 180, &SafetyTipsViewController::staticMetaObject},
                          Case{2, "How to Use", 260, &HowtoUseViewController::staticMetaObject}}) {
        SCOPED_TRACE(c.title);
        // A fresh help screen for each entry, since the one before is left covered by what it
        // opened.
        auto& help = showRoot<HelpViewController>();
        ui::Button& entry = *help.entry(c.entry);
        EXPECT_EQ(entry.title().toStdString(), c.title);
        EXPECT_EQ(ui::View::frame(entry), QRectF(10, c.y, 300, 40));
        EXPECT_EQ(entry.backgroundImageName(), "izan_imformation_bg.png");
        // Only the press is sent here, and the new screen must be on top before the release
        // further down; an entry that waited for a full click would fail.
        ui::test::press(entry, entry.rect().center());
        settle();
        ASSERT_NE(top(), &help) << "nothing opened on the press";
        // Comparing meta objects demands exactly this class; qobject_cast would accept a subclass
        // too.
        EXPECT_EQ(top()->metaObject(), c.opens);
        ui::test::release(entry, entry.rect().center());
    }
}

// "Connected" in typographic quotes, "Disconnected" in plain ones; the label is the measured
// text, never over 400 high, and lies wholly inside the scroll content.
TEST_F(Information, connectionHelpText)
{
    const QString& text = BluetoothConnectionHelpViewController::kHelpText;
    EXPECT_TRUE(text.contains(QString::fromUtf8("show \u201CConnected\u201D and")));
    EXPECT_TRUE(text.contains(QStringLiteral("show \"Disconnected\" and stay")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Click the record icon in the app and confirm opening the bluebooth connecting.")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("stay in the bluebooth connecting screen.")));

    auto& screen = showRoot<BluetoothConnectionHelpViewController>();
    ui::Label& label = *screen.textLabel();
    // Measured with the label's own font and the limits 260 by 400, so the expected frame follows
    // the font in use instead of holding fixed numbers.
    const QSizeF measured = TextMeasure::size(text, label.font(), 260, 400);
    EXPECT_EQ(ui::View::frame(label), QRectF(QPointF(15, 5), measured));
    EXPECT_LE(label.height(), 400);
    // More than two line heights rules out a label that was measured as one long line.
    EXPECT_GT(label.height(), 2 * label.fontMetrics().height()) << "the text wraps over lines";
    const QSizeF content = screen.scrollView()->contentSize();
    // The label starts at 15, 5, so the content must reach that much further than the measured
    // size: a text 260 wide needs 275.
    EXPECT_GE(content.width(), 15 + measured.width());
    EXPECT_GE(content.height(), 5 + measured.height());
    EXPECT_EQ(ui::View::frame(*screen.scrollView()), QRectF(20, 260, 300, 367));
}

TEST_F(Information, safetyTipsAndGuidePicturesAreWhereTheyBelong)
{
    auto& safety = showRoot<SafetyTipsViewController>();
    // The last picture ends at 934 + 146 = 1080, which leaves 100 points free below it.
    EXPECT_EQ(safety.scrollView()->contentSize(), QSizeF(320, 1180));
    // The pictures keep 14 points between them: the first ends at 20 + 167 = 187 and the second
    // starts at 201. A new height for one therefore moves all that follow it.
    EXPECT_EQ(imagesIn(*safety.scrollView()->contentView()),
              (std::vector<std::pair<std::string, QRectF>>{{"help_safety1.png", {8, 20, 304, 167}},
                                                          {"help_safety2.png", {8, 201, 304, 124}},
                                                          {"help_safety3.png", {8, 339, 304, 163}},
                                                          {"help_safety4.png", {8, 516, 304, 404}},
                                                          {"help_safety5.png", {8, 934, 304, 146}}}));
    EXPECT_TRUE(safety.scrollView()->canScroll()) << "1180 points of pictures must scroll";
    saveWhole(*safety.scrollView()->contentView(), "safety-tips-all");

    auto& guide = showRoot<HowtoUseViewController>();
    // The last picture ends at 2180 + 210 = 2390, so 110 points stay free.
    EXPECT_EQ(guide.scrollView()->contentSize(), QSizeF(320, 2500));
    QWidget& content = *guide.scrollView()->contentView();
    std::vector<std::pair<std::string, double>> titles;
    for (auto* label : content.findChildren<ui::Label*>(Qt::FindDirectChildrenOnly)) {
        titles.emplace_back(label->text().toStdString(), label->y());
        EXPECT_EQ(label->font().pixelSize(), 20);
        EXPECT_EQ(label->textColor(), QColor(Qt::white));
    }
    // Each title stands 25 points above the first picture of its section, for example RE at 265
    // and re_tur.png at 290.
    EXPECT_EQ(titles, (std::vector<std::pair<std::string, double>>{
                          {"INSULATION", 15}, {"RE", 265}, {"LOWOHM", 515}, {"V", 765}, {"LOOP/PFC", 1465}, {"RCD", 1935}}));
    std::vector<std::pair<std::string, double>> pictures;
    for (const auto& [name, frame] : imagesIn(content)) {
        pictures.emplace_back(name, frame.y());
        EXPECT_EQ(frame.size(), QSizeF(280, 210));
    }
    // Pictures within a section follow at steps of 220, their height of 210 and a gap of 10:
    // voltage1 to voltage3 lie at 790, 1010 and 1230. RCD shows the two LOOP/PFC pictures again,
    // so names repeat and a map keyed by name would lose entries.
    EXPECT_EQ(pictures, (std::vector<std::pair<std::string, double>>{
                            {"insulation.png", 40}, {"re_tur.png", 290}, {"continuity.png", 540}, {"voltage1.png", 790},
                            {"voltage2.png", 1010}, {"voltage3.png", 1230}, {"Zsrcd.png", 1490}, {"Zsrcd2.png", 1710},
                            {"Zsrcd.png", 1960}, {"Zsrcd2.png", 2180}}));
    saveWhole(content, "how-to-use-all");
}

TEST_F(Information, aboutShowsTheVersionWithAFullWidthColonAndVisitsTheSite)
{
    auto& about = showRoot<AboutViewController>();
    ui::Label& version = *about.versionLabel();
    // The full-width colon lies outside Latin-1, so the literal goes through fromUtf8. The visit
    // button's title below uses the ASCII colon instead.
    EXPECT_EQ(version.text(), QString::fromUtf8("Version\uFF1A1.0"));
    EXPECT_FALSE(version.text().contains(QLatin1Char(':')));
    EXPECT_EQ(ui::View::frame(version), QRectF(0, 538, 320, 25));
    EXPECT_TRUE(version.shrinkToFit());
    EXPECT_EQ(about.visitButton()->title(), QStringLiteral("Visit:") + AboutSite::host());
    EXPECT_EQ(ui::View::frame(*about.visitButton()), QRectF(60, 170, 200, 25));

    tap(*about.visitButton());
    // Comparing the whole list also demands that one tap opened just one address.
    EXPECT_EQ(opened, std::vector<QUrl>{AboutSite::url()});
    EXPECT_EQ(top(), &about) << "nothing else happens in the application";
}

// The visit button's host and address are settings; an address that is not a web page is never
// opened (the default is, with a log line).
TEST_F(Information, theVisitButtonFollowsTheSettings)
{
    struct Case {
        const char* host;
        const char* url;
        const char* shown;
        const char* opens;
    };
    // Host and address are judged separately: "local" is still shown as the host while its file
    // address gives way to the default. "/start" is refused as well, since it has no scheme.
    const Case cases[] = {
        {"tester.example.net", "https://tester.example.net/start", "Visit:tester.example.net", "https://tester.example.net/start"},
        {"", "", "Visit:www.norvalis.example", AboutSite::kDefaultUrl},
        {"local", "file:///etc/passwd", "Visit:local", AboutSite::kDefaultUrl},
        {"script", "javascript:alert(1)", "Visit:script", AboutSite::kDefaultUrl},
        {"relative", "/start", "Visit:relative", AboutSite::kDefaultUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        // Stored before showRoot, so the screen under test is built with these settings in place.
        defaults.setString(c.host, AboutSite::kHostKey);
        defaults.setString(c.url, AboutSite::kUrlKey);
        // An address left from the previous pass would break the comparison of the whole list.
        opened.clear();
        auto& about = showRoot<AboutViewController>();
        EXPECT_EQ(about.visitButton()->title().toStdString(), c.shown);
        // The whole title is seen: a long host shrinks it to the button's width.
        EXPECT_LE(QFontMetricsF(about.visitButton()->font()).horizontalAdvance(about.visitButton()->title()),
                  about.visitButton()->width());
        tap(*about.visitButton());
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromLatin1(c.opens))});
    }
}

TEST_F(Information, moreAppsListsTheResourceAndOpensATappedRow)
{
    auto& screen = showRoot<MoreAppsViewController>();
    ASSERT_EQ(screen.apps().size(), 3u);
    ui::Table& table = *screen.tableView();
    ASSERT_EQ(table.numberOfRows(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.heightOfRow(row), 60.0);
        ui::TableRow* view = table.visibleRow(row);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->accessibleName(), screen.apps()[row].name);
        // The cast is unchecked, so tag 1 in a row must stay an image view. A null pixmap means
        // that no icon was loaded.
        EXPECT_FALSE(static_cast<ui::ImageView*>(view->viewWithTag(1))->pixmap().isNull()) << "icon missing";
    }
    // The middle row, since a handler that always took the first or the last app would go
    // unnoticed at the ends.
    tap(*table.visibleRow(1));
    EXPECT_EQ(opened, std::vector<QUrl>{screen.apps()[1].address});
    screenshot("info-more-apps-list");
}

// Only named entries with web addresses are kept; an unreadable file is an empty list.
TEST_F(Information, moreAppsFileFaults)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The raw string needs its json delimiter: in the script address a closing parenthesis is
    // followed by a quotation mark, which would end a plain raw string. The lone 7 is not an
    // object and must not cost the valid entry.
    file.write(R"json([{"name":"Good","address":"https://a.example/x"},
                   {"name":"Local","address":"file:///etc/passwd"},
                   {"name":"Script","address":"javascript:alert(1)"},
                   {"name":"","address":"https://b.example/"},
                   {"name":"Relative","address":"/apps/x"}, 7])json");
    // Closing flushes what was written, so that load() finds it. The file is removed with its
    // QTemporaryFile object, which must therefore outlive the call.
    file.close();
    const auto apps = MoreApp::load(file.fileName());
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Good");

    // Among these are an object where a list is expected and an array that breaks off; each must
    // give an empty list.
    for (const char* content : {"", "{\"name\":1}", "[1, 2"}) {
        SCOPED_TRACE(content);
        QTemporaryFile bad;
        ASSERT_TRUE(bad.open());
        bad.write(content);
        bad.close();
        // Cleared so that the count below covers this load alone: one line for each failure,
        // neither silence nor repeats.
        logLines.clear();
        EXPECT_TRUE(MoreApp::load(bad.fileName()).empty());
        EXPECT_EQ(logLines.size(), 1u);
    }
    logLines.clear();
    EXPECT_TRUE(MoreApp::load(QStringLiteral("/nonexistent/more_apps.json")).empty());
    EXPECT_EQ(logLines.size(), 1u);
}

} // namespace
} // namespace norvalis::test
