#include "cli/LinkInput.h"

#include "cli/AccessoryLink.h"
#include "cli/CliCommand.h"
#include "cli/StopSignals.h"
#include "link/BluetoothConnect.h"
#include "link/BusinessCommunicationDelegate.h"
#include "link/EADSessionController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "sim/AccessoryBackends.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace norvalis::cli {

namespace {

constexpr std::chrono::milliseconds kEndCheckInterval{50};

// Hands records to the caller until the wanted count is reached, then ends the loop.
class RecordSink : public BusinessCommunicationDelegate {
public:
    RecordSink(long count, const std::function<void(const ReadingRecord&)>& onRecord, QEventLoop& loop)
        : remaining_(count), onRecord_(onRecord), loop_(loop)
    {
    }

    void didReceive7310Data(ReadingRecord record, bool) override
    {
        if (remaining_ == 0)
            return;
        onRecord_(record);
        if (remaining_ > 0 && --remaining_ == 0)
            loop_.quit();
    }

private:
    long remaining_; // < 0: no limit
    const std::function<void(const ReadingRecord&)>& onRecord_;
    QEventLoop& loop_;
};

void printLinkState(const Notification& notification)
{
    const bool present = notification.text == "1";
    std::fprintf(stderr, "norvalis-cli: link state %s (%s)\n", notification.text.c_str(),
                 present ? "tester present" : "no tester");
}

// The schemes norvalis-cli-documents makes links of, bluez besides (BluezScheme.cpp).
[[maybe_unused]] const bool registered =
    (AccessoryBackends::registerSchemes(), AccessoryLink::provide(&runAccessoryLink));

} // namespace

int runAccessoryLink(const std::vector<std::string>& uris, long count,
                     const std::function<void(const ReadingRecord&)>& onRecord)
{
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "norvalis-cli";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::string error = "--accessory needs a URI";
    std::vector<std::unique_ptr<AccessoryBackend>> backends;
    if (!uris.empty())
        backends = AccessoryBackends::fromUris(uris, &error);
    if (backends.empty()) {
        std::fprintf(stderr, "norvalis-cli: %s\n", error.c_str());
        return kExitUsage;
    }
    if (count == 0)
        return kExitOk;
    // The link state the handler keeps stays in memory: the application's settings file is
    // the application's.
    UserDefaults::resetStandardUserDefaultsInMemory();

    EAAccessoryManager& manager = EAAccessoryManager::sharedAccessoryManager();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QEventLoop loop;
    // SIGINT and SIGTERM end the loop; the previous handlers come back afterwards.
    const StopSignals stopSignals;
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (stopSignals.fd() >= 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopSignals.fd(), QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &loop, [&loop] { loop.quit(); });
    }
    const int stateObserver = 0;
    center.addObserver(&stateObserver, kBlueViewNotification, &printLinkState);
    for (auto& backend : backends)
        manager.addBackend(std::move(backend));
    // A capture that cannot be read said so in its log line when it started.
    if (!manager.backendFailures().empty()) {
        manager.reset();
        center.removeObserver(&stateObserver);
        return kExitUsage;
    }

    RecordSink sink(count, onRecord, loop);
    {
        BluetoothConnect link;
        link.initBlue();
        link.setDelegate(&sink);
        // A run of recorded captures ends when the last of them has been played.
        QTimer endCheck;
        QObject::connect(&endCheck, &QTimer::timeout, &loop, [&] {
            if (manager.allBackendsFinished())
                loop.quit();
        });
        endCheck.start(kEndCheckInterval);
        loop.exec();
        link.setDelegate(nullptr);
    }
    // One that failed part-way (a bad hexadecimal digit) fails the run as well.
    const bool failed = !manager.backendFailures().empty();
    EADSessionController::sharedController().reset();
    manager.reset();
    center.removeObserver(&stateObserver);
    return failed ? kExitUsage : kExitOk;
}

} // namespace norvalis::cli
