/*
 * Turns SIGINT and SIGTERM into bytes on a non-blocking pipe. The constructor makes the pipe, sets
 * writeEnd, installs onSignal and only then unblocks both signals, so one held since start-up
 * lands in the pipe. The handler knows no object, only the two file-level variables, hence one
 * SignalPipe at a time.
 */
#include "platform/SignalPipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace norvalis {

namespace {
volatile std::sig_atomic_t signalled = 0;
volatile int writeEnd = -1;

extern "C" void onSignal(int number)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    signalled = 1;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

sigset_t quitSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
} // namespace

void SignalPipe::holdUntilInstalled()
{
    const sigset_t set = quitSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalPipe::SignalPipe(Interrupted interrupted)
{
    // Cleared before the unblocking below, so a held signal sets it again and is not lost.
    signalled = 0;
    const sigset_t set = quitSet();
    if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errno;
        ends_[0] = ends_[1] = -1;
        // The signals keep their handlers (by default ending the program at once).
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    writeEnd = ends_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = interrupted == Interrupted::Restart ? SA_RESTART : 0;
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
    // A signal held back during start-up is delivered now, into the pipe.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

SignalPipe::~SignalPipe()
{
    if (!installed())
        return;
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    // Cleared before the ends close, so a late onSignal skips its write.
    writeEnd = -1;
    for (int& end : ends_)
        ::close(end);
}

bool SignalPipe::requested() const
{
    return signalled != 0;
}

int SignalPipe::next() const
{
    unsigned char byte = 0;
    // An empty pipe fails with EAGAIN and gives 0 at once; a waiting SIGINT gives 2.
    return installed() && ::read(ends_[0], &byte, 1) == 1 ? byte : 0;
}

} // namespace norvalis
