#include "cli/LinkInput.h"

#include "cli/CliCommand.h"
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

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

// SIGINT and SIGTERM end the loop through a pipe the event loop watches; the previous
// handlers come back afterwards.
class StopSignals {
public:
    explicit StopSignals(QEventLoop& loop)
    {
        if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        writeEnd() = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &loop, [&loop] { loop.quit(); });
        struct sigaction action {};
        action.sa_handler = &StopSignals::onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previousInt_);
        ::sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals()
    {
        if (!notifier_)
            return;
        ::sigaction(SIGINT, &previousInt_, nullptr);
        ::sigaction(SIGTERM, &previousTerm_, nullptr);
        notifier_.reset();
        writeEnd() = -1;
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static int& writeEnd()
    {
        static int fd = -1;
        return fd;
    }
    static void onSignal(int)
    {
        const char byte = 1;
        if (writeEnd() >= 0)
            [[maybe_unused]] const ssize_t ignored = ::write(writeEnd(), &byte, 1);
    }

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

void printLinkState(const Notification& notification)
{
    const bool present = notification.text == "1";
    std::fprintf(stderr, "norvalis-cli: link state %s (%s)\n", notification.text.c_str(),
                 present ? "tester present" : "no tester");
}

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
        backends = AccessoryBackends::fromUris(uris, error);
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
    const StopSignals stopSignals(loop);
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
