#include "shell/ScaleChoice.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/MainScreen.h"
#include "shell/WindowScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <string>
#include <vector>

namespace norvalis {

std::optional<double> ScaleChoice::fromSetting()
{
    // A text such as "1.25" (set with norvalis-cli settings), or a whole number.
    const auto stored = UserDefaults::standardUserDefaults().stringForKey(WindowScale::kSettingKey);
    if (!stored)
        return std::nullopt;
    return WindowScale::parse(*stored);
}

double ScaleChoice::availableScreenHeight(int argc, char** argv)
{
    // A short-lived Gui application only to ask the screen: the factor must be set before the
    // application that shows the window exists.
    // Qt takes the options it knows out of the list it is given: give it a copy.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int probeArgc = argc;
    QGuiApplication probe(probeArgc, arguments.data());
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0.0;
}

void ScaleChoice::apply(std::optional<double> requested, bool layoutGiven, int argc, char** argv)
{
    const std::optional<double> factor = requested ? requested : fromSetting();
    if (factor) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor));
        Log::line("window scale " + QByteArray::number(*factor).toStdString());
        return;
    }
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        Log::line("window scale: QT_SCALE_FACTOR " + qEnvironmentVariable("QT_SCALE_FACTOR").toStdString());
        return;
    }
    const double available = availableScreenHeight(argc, argv);
    const WindowScale::Choice choice = WindowScale::choose(available, ui::MainScreen::size(), layoutGiven);
    ui::MainScreen::setSize(choice.layout);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(choice.factor));
    Log::line(choice.line());
}

} // namespace norvalis
