// Opening the Settings screen with 20 testers listed, off-screen: from construction until the
// listing (on its worker thread) has answered and the screen has been laid out and painted, beside the About screen opened and painted the same way
// (floor: an information screen with a few widgets) in the same run. Goal: under 100 ms.
//   norvalis_settings_bench --benchmark_counters_tabular=true
#include "bench/SideBySide.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/bluez/BluezAccessoryBackend.h"
#include "platform/ui/Window.h"
#include "resources/Resources.h"
#include "shell/AboutViewController.h"
#include "shell/SettingsViewController.h"
#include "sim/AccessoryBackends.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>

namespace norvalis {
namespace {

std::vector<TesterChoice> twentyTesters(std::string*)
{
    std::vector<TesterChoice> testers;
    for (int i = 0; i < 20; ++i) {
        char address[32];
        std::snprintf(address, sizeof address, "AA:BB:CC:DD:EE:%02X", i);
        testers.push_back({"Tester " + std::to_string(i + 1), address, std::string("bluez:") + address});
    }
    return testers;
}

// Shown as the window's root, laid out and painted once it is complete.
template <class Make, class Complete>
double openAndPaint(Make make, Complete complete)
{
    return bench::SideBySide::millisecondsOf([&] {
        auto* screen = make();
        ui::Window::instance().setRootScreen(screen);
        ui::Window::instance().makeKeyAndVisible();
        screen->view();
        QApplication::processEvents();
        while (!complete(*screen))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        screen->repaint();
    });
}

void BM_OpenSettingsWith20Testers(benchmark::State& state)
{
    bench::SideBySide figures;
    std::size_t listed = 0;
    for (auto _ : state) {
        figures.addProject(openAndPaint([] { return new SettingsViewController(&twentyTesters); },
                                        [&listed](const SettingsViewController& s) {
                                            listed = s.testerButtons().size();
                                            return !s.listing();
                                        }));
        figures.addFloor(openAndPaint([] { return new AboutViewController(); }, [](const AboutViewController&) { return true; }));
    }
    if (listed != 20)
        state.SkipWithError("the 20 testers were not listed");
    figures.report(state, "open_");
}
BENCHMARK(BM_OpenSettingsWith20Testers)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvalis

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "norvalis-settings-bench.conf";
    std::filesystem::remove(settings);
    norvalis::UserDefaults::resetStandardUserDefaults(settings);
    norvalis::Log::setSink([](std::string_view) {});
    QApplication application(argc, argv);
    norvalis::norvalisInitResources();
    norvalis::AccessoryBackends::registerSchemes();
    norvalis::BluezAccessoryBackend::registerScheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    norvalis::ui::Window::shutdown();
    std::filesystem::remove(settings);
    return 0;
}
