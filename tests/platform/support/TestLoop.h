#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <poll.h>

namespace norvalis::test {

// The application object every test that runs the event loop needs; made on first use unless
// the test made its own (a QApplication for screens).
inline QCoreApplication& testApplication()
{
    if (QCoreApplication* existing = QCoreApplication::instance())
        return *existing;
    static int argc = 1;
    static char name[] = "norvalis-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs the event loop until the condition holds or the deadline passes; true when it held.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    testApplication();
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // the loop wakes at least this often to look at the condition
    wake.start(5);
    while (!condition()) {
        if (clock.elapsed() > deadline.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until the descriptor can take more bytes.
inline bool waitWritable(int fd)
{
    return waitUntil([fd] {
        pollfd entry{fd, POLLOUT, 0};
        return ::poll(&entry, 1, 0) > 0;
    });
}

// Runs the event loop for the events that are due now, without waiting.
inline void processPending()
{
    testApplication();
    QCoreApplication::processEvents();
}

} // namespace norvalis::test
