#pragma once

#include <QObject>

class QSocketNotifier;

namespace norvalis {

// SIGINT and SIGTERM end the event loop as the Quit command does, so the program leaves through
// its ordinary end (no work is lost: every capture is stored when it is taken). The handler
// only writes the signal number to a pipe; the loop reads it on the main thread.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Holds SIGINT and SIGTERM back until a QuitSignals exists, so a signal that arrives during
    // start-up still ends the program through the loop. Call first thing in main.
    static void holdUntilInstalled();

    QuitSignals();
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False (with a log line) when the pipe or the handlers could not be set up.
    bool installed() const { return notifier_ != nullptr; }

private:
    void received();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace norvalis
