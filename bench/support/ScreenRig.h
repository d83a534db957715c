#pragma once

#include "link/EADSessionController.h"
#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace norvalis::bench {

// For one run: a fresh documents folder and user defaults, a silent log, and the window showing
// a new live screen of type Screen (made after the accessories the run added). All of it, and
// the shared link objects, are put back afterwards.
template <typename Screen>
class ScreenRig {
public:
    explicit ScreenRig(const char* name)
    {
        // Under TMPDIR: on a tmpfs the disk's sync time drops out of the figures.
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        DocumentsFolder::setOverride(folder_);
        UserDefaults::resetStandardUserDefaults(folder_ / "defaults.conf");
        Log::setSink([](std::string_view) {});
        screen = new Screen();
        ui::Window::instance().setRootScreen(screen);
        ui::Window::instance().makeKeyAndVisible();
    }
    ~ScreenRig()
    {
        ui::Window::shutdown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EADSessionController::sharedController().reset();
        EAAccessoryManager::sharedAccessoryManager().reset();
        Log::setSink({});
        DocumentsFolder::setOverride({});
        std::filesystem::remove_all(folder_);
    }
    ScreenRig(const ScreenRig&) = delete;
    ScreenRig& operator=(const ScreenRig&) = delete;

    Screen* screen;

private:
    std::filesystem::path folder_;
};

// main() of a benchmark program with screens: an off-screen Qt application and the resources.
inline int runScreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    norvalisInitResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace norvalis::bench
