// norvalis: the desktop application.
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Version.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/accessory/bluez/BluezAccessoryBackend.h"
#include "platform/mail/MailAccount.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/DisplayCheck.h"
#include "shell/DocumentsLock.h"
#include "shell/LaunchOptions.h"
#include "shell/QuitSignals.h"
#include "shell/ScaleChoice.h"
#include "sim/AccessoryBackends.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int kExitUsage = 2;

bool addAccessories(const std::vector<std::string>& uris)
{
    std::string error;
    auto backends = norvalis::AccessoryBackends::fromUris(uris, &error);
    if (backends.empty() && !uris.empty()) {
        std::fprintf(stderr, "norvalis: %s\n", error.c_str());
        return false;
    }
    for (auto& backend : backends)
        norvalis::EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
    return true;
}

// Without --accessory: the setting's accessories, else a paired Bluetooth tester. A launch from
// the desktop has no terminal to be told of a bad URI there, so it is logged and skipped.
void addPlainAccessories()
{
    using namespace norvalis;
    const std::optional<std::string> setting = UserDefaults::standardUserDefaults().stringForKey(kAccessoryKey);
    for (const std::string& uri : LaunchOptions::plainAccessories(setting)) {
        std::string error;
        auto backends = AccessoryBackends::fromUris({uri}, &error);
        if (backends.empty())
            Log::line(std::string("setting ") + kAccessoryKey + ": " + error);
        for (auto& backend : backends)
            EAAccessoryManager::sharedAccessoryManager().addBackend(std::move(backend));
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace norvalis;
    // Before anything can start another program (the about screen's browser).
    MailAccount::takePasswordFromEnvironment();
    QuitSignals::holdUntilInstalled();
    AccessoryBackends::registerSchemes();
    BluezAccessoryBackend::registerScheme();
    std::string error;
    const std::optional<LaunchOptions> options = LaunchOptions::parse({argv + 1, argv + argc}, &error);
    if (!options) {
        std::fprintf(stderr, "norvalis: %s\n%s", error.c_str(), LaunchOptions::usage());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(LaunchOptions::usage(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(Version::text("norvalis").c_str(), stdout);
        return 0;
    }
    if (!DisplayCheck::available(&error)) {
        std::fprintf(stderr, "norvalis: no display: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options->screen)
        ui::MainScreen::setSize(*options->screen);
    if (options->documents)
        DocumentsFolder::setOverride(*options->documents);

    std::unique_ptr<QApplication> application;
    {
        const DisplayCheck::Guard guard;
        ScaleChoice::apply(options->scale, options->screen.has_value(), argc, argv);
        application = std::make_unique<QApplication>(argc, argv);
    }
    // Wayland desktops match the window to the installed desktop entry (its icon and name) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(NORVALIS_APP_ID));
    norvalisInitResources();
    const DocumentsLock documentsLock;
    // A window that only says another one runs on the folder connects no tester.
    if (!documentsLock.heldElsewhere()) {
        if (options->accessories.empty())
            addPlainAccessories();
        else if (!addAccessories(options->accessories))
            return kExitUsage;
    }

    int status = 0;
    {
        const QuitSignals quitSignals;
        if (documentsLock.heldElsewhere()) {
            documentsLock.sayAlreadyRunning(); // and ends with 0: nothing went wrong
        } else {
            AppDelegate delegate;
            delegate.application();
            status = application->exec();
        }
        ui::Window::shutdown();
    }
    EAAccessoryManager::sharedAccessoryManager().removeAllBackends();
    return status;
}
