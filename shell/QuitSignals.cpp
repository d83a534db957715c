#include "shell/QuitSignals.h"

#include "platform/Log.h"

#include <QCoreApplication>

#include <cstring>
#include <string>

namespace norvalis {

QuitSignals::QuitSignals()
{
    if (!signals_.installed()) {
        // They keep their default action: ending the program at once.
        Log::line(std::string("signals: no pipe for SIGINT/SIGTERM: ") + std::strerror(signals_.error()));
        return;
    }
    QObject::connect(&signals_, &SignalNotifier::received, &signals_, [](int number) {
        Log::line("quit on signal " + std::to_string(number));
        QCoreApplication::quit();
    });
}

} // namespace norvalis
