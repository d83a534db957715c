/*
 * Finds a serial device by its path, sets up its line and hands the descriptor over. Watching runs
 * one check at once and then one per timer tick: with no device present a check tries to open the
 * node, otherwise it compares the node with the identity stored at opening and detaches on a
 * difference. The factory rejects an unlisted baud rate with a message, while the constructor
 * falls back to the default.
 */
#include "platform/accessory/SerialAccessoryBackend.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryUri.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace norvalis {

namespace {
struct BaudRate {
    unsigned baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
    {921600, B921600}, {1000000, B1000000}, {1500000, B1500000}, {2000000, B2000000}, {3000000, B3000000},
};

bool speedOf(unsigned baud, speed_t& speed)
{
    for (const BaudRate& rate : kBaudRates)
        if (rate.baud == baud) {
            speed = rate.speed;
            return true;
        }
    return false;
}

std::string supportedRates()
{
    std::string text;
    for (const BaudRate& rate : kBaudRates)
        text += (text.empty() ? "" : ", ") + std::to_string(rate.baud);
    return text;
}
} // namespace

std::unique_ptr<AccessoryBackend> SerialAccessoryBackend::create(const std::string& argument, std::string* error)
{
    const AccessoryUri::Split split = AccessoryUri::splitOption(argument);
    if (split.main.empty()) {
        if (error)
            *error = "serial: needs a device path (serial:PATH[@BAUD])";
        return nullptr;
    }
    unsigned baud = kDefaultBaud;
    if (split.option) {
        const auto number = AccessoryUri::number(*split.option, 1, 4000000);
        speed_t speed;
        if (!number || !speedOf(static_cast<unsigned>(*number), speed)) {
            if (error)
                *error = "serial: unsupported baud rate \"" + *split.option + "\" (supported: " + supportedRates() + ")";
            return nullptr;
        }
        baud = static_cast<unsigned>(*number);
    }
    return std::make_unique<SerialAccessoryBackend>(split.main, baud);
}

SerialAccessoryBackend::SerialAccessoryBackend(std::string path, unsigned baud, std::chrono::milliseconds pollInterval)
    : path_(std::move(path)), baud_(baud), speed_(B9600)
{
    // On an unlisted rate speedOf leaves speed_ untouched, so B9600 from the initializer list
    // still matches the 9600 put into baud_ here.
    if (!speedOf(baud_, speed_))
        baud_ = kDefaultBaud;
    pollTimer_.setInterval(pollInterval);
    QObject::connect(&pollTimer_, &QTimer::timeout, &context_, [this] { check(); });
}

SerialAccessoryBackend::~SerialAccessoryBackend() = default;

std::string SerialAccessoryBackend::uri() const
{
    return "serial:" + path_ + "@" + std::to_string(baud_);
}

void SerialAccessoryBackend::watch()
{
    // The first check runs here because the timer first fires a whole interval later.
    check();
    pollTimer_.start();
}

void SerialAccessoryBackend::check()
{
    if (!present())
        tryOpen();
    else if (nodeChanged())
        detach("device node gone");
}

// A failed stat counts as a change. stat follows links, so a link that now points to another
// device is seen too.
bool SerialAccessoryBackend::nodeChanged() const
{
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0)
        return true;
    return !(NodeIdentity{status.st_dev, status.st_ino, status.st_rdev} == node_);
}

void SerialAccessoryBackend::tryOpen()
{
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0) {
        noteProblem(std::strerror(errno));
        return;
    }
    if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
        noteProblem("not a character device");
        return;
    }
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps open from waiting for a carrier.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        noteProblem(std::strerror(errno));
        return;
    }
    // The descriptor is still owned here until attach, so a failed setup must close it or each
    // later tick would leak one.
    if (!configure(fd)) {
        ::close(fd);
        return;
    }
    node_ = {status.st_dev, status.st_ino, status.st_rdev};
    // Forgetting the last problem lets the same one be logged again after the next disconnect.
    lastProblem_.clear();
    attach(fd);
}

// Raw 8N1 at the chosen speed; bytes already waiting are not discarded here. A FIFO has no
// line settings and is used as it is.
bool SerialAccessoryBackend::configure(int fd)
{
    if (!::isatty(fd))
        return true;
    termios settings {};
    if (::tcgetattr(fd, &settings) != 0) {
        noteProblem(std::string("cannot read line settings: ") + std::strerror(errno));
        return false;
    }
    ::cfmakeraw(&settings);
    // CLOCAL ignores the modem control lines; CREAD turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed_) != 0 || ::cfsetospeed(&settings, speed_) != 0
        || ::tcsetattr(fd, TCSANOW, &settings) != 0) {
        noteProblem(std::string("cannot set raw mode: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void SerialAccessoryBackend::noteProblem(const std::string& problem)
{
    // tryOpen repeats on each tick while the device is missing, so without this test the same line
    // would be logged every time.
    if (problem == lastProblem_)
        return;
    lastProblem_ = problem;
    Log::line(uri() + ": device not available (" + problem + ")");
}

} // namespace norvalis
