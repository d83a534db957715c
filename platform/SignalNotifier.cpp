/*
 * Lets the Qt event loop watch the signal pipe and emits received() once per byte read.
 */
#include "platform/SignalNotifier.h"

#include <QSocketNotifier>

namespace norvalis {

SignalNotifier::SignalNotifier()
{
    if (!pipe_.installed())
        return;
    notifier_ = new QSocketNotifier(pipe_.fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readPipe(); });
}

void SignalNotifier::readPipe()
{
    // Drains the pipe; 0 means empty and ends the loop.
    while (const int number = pipe_.next())
        emit received(number);
}

} // namespace norvalis
