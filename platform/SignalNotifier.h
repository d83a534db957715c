#pragma once

#include "platform/SignalPipe.h"

#include <QObject>

class QSocketNotifier;

namespace norvalis {

// A SignalPipe heard by the Qt event loop: received() on the main thread for each SIGINT or
// SIGTERM. A call a signal interrupts goes on, as Qt's own calls expect.
class SignalNotifier : public QObject {
    Q_OBJECT
public:
    SignalNotifier();
    SignalNotifier(const SignalNotifier&) = delete;
    SignalNotifier& operator=(const SignalNotifier&) = delete;

    // False when the pipe could not be made: the signals keep their previous handlers.
    bool installed() const { return notifier_ != nullptr; }
    // The errno of making the pipe, when it could not be made.
    int error() const { return pipe_.error(); }

signals:
    void received(int number);

private:
    void readPipe();

    SignalPipe pipe_{SignalPipe::Interrupted::Restart};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace norvalis
