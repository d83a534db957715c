/*
 * Puts the process-wide state back to a known start around a shell test, and supplies the steps
 * such a test is built from. Set-up resets the settings, the accessories and the shared state
 * before launch() builds the application, so start-up reads fresh values. The taps and the launch
 * end in settle(), so the checks after them see finished transitions. Tear-down drops the
 * application first and the singletons last.
 */
#include "tests/shell/ShellTest.h"

#include "link/EADSessionController.h"
#include "platform/SharedState.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/SidebarViewController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>

namespace norvalis::test {

namespace {
// Receives the addresses QDesktopServices would hand to the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(std::vector<QUrl>& sink) : sink_(sink) {}
public slots:
    void open(const QUrl& url) { sink_.push_back(url); }

private:
    std::vector<QUrl>& sink_;
};
// Held outside the fixture because the class needs moc and stays local to this file; null between
// tests.
UrlCatcher* catcher = nullptr;
} // namespace

void ShellTest::SetUp()
{
    UiTest::SetUp();
    UserDefaults::resetStandardUserDefaults(defaultsFile());
    EAAccessoryManager::sharedAccessoryManager().reset();
    SharedState::resetAll();
    catcher = new UrlCatcher(opened);
    // The handler is called by slot name, hence Q_OBJECT above and the moc include at the end.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), catcher, "open");
}

void ShellTest::TearDown()
{
    delegate.reset();
    UiTest::TearDown();
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Deleted after its schemes are unregistered, so QDesktopServices holds no handler that is
    // gone.
    delete std::exchange(catcher, nullptr);
    EADSessionController::sharedController().reset();
    EAAccessoryManager::sharedAccessoryManager().reset();
    SharedState::resetAll();
}

SidebarViewController& ShellTest::launch()
{
    delegate = std::make_unique<AppDelegate>();
    EXPECT_TRUE(delegate->application());
    settle();
    return *delegate->viewController();
}

ui::Screen* ShellTest::top()
{
    return ui::Window::instance().topScreen();
}

void ShellTest::tap(QWidget& widget)
{
    ui::test::click(widget, widget.rect().center());
    settle();
}

void ShellTest::settle()
{
    // The second pass delivers what the first one queued. Deferred deletes come last, since
    // processEvents() does not carry them out.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    flushDeletes();
}

void ShellTest::screenshot(const char* name)
{
    const QString folder = QStringLiteral(NORVALIS_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/shell-") + QLatin1String(name) + QStringLiteral(".png");
    ASSERT_TRUE(ui::Window::instance().grab().save(path)) << path.toStdString();
    const QImage back(path);
    // Pixels against widget units: equal at a device pixel ratio of 1.
    ASSERT_EQ(back.size(), ui::Window::instance().size());
    QSet<QRgb> colours;
    for (int y = 0; y < back.height(); y += 4)
        for (int x = 0; x < back.width(); x += 4)
            colours.insert(back.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name << ": an almost blank picture";
}

} // namespace norvalis::test

#include "ShellTest.moc"
