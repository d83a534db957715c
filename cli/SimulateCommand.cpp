// norvalis-cli simulate: the simulated tester's byte stream on standard output, on a new
// pseudo-terminal or to the clients of a loopback TCP listener, paced at a frame rate.
#include "cli/CliCommand.h"
#include "platform/Log.h"
#include "sim/SimulatedTester.h"
#include "sim/SimulatorOptions.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr std::size_t kMaxClients = 16;

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
    stopRequested = 1;
}

std::string usage()
{
    std::string text =
        "usage: norvalis-cli simulate [--scenario NAME] [--seed S] [--rate HZ] [--count N]\n"
        "                             [--output -|pty|tcp-listen:PORT]\n"
        "Runs the simulated tester and writes its byte stream of 36-byte frames.\n"
        "  --scenario NAME  what the tester does (default tour):\n";
    for (const auto& scenario : SimulatedTester::scenarios()) {
        std::string name = scenario.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 12), ' ');
        text += "                     " + name + scenario.summary + "\n";
    }
    text +=
        "  --seed S         seed of the varying values, 0..4294967295 (default 1); a seed always\n"
        "                   gives the same bytes\n"
        "  --rate HZ        frames per second, more than 0 and at most 100000 (default 4)\n"
        "  --count N        stop after N frames (default: run until interrupted)\n"
        "  --output WHERE   -                standard output, raw bytes (default)\n"
        "                   pty              a new pseudo-terminal in raw mode, its path printed on\n"
        "                                    standard error as \"pty: /dev/pts/N\"\n"
        "                   tcp-listen:PORT  a TCP listener on 127.0.0.1; each client gets the stream\n"
        "                                    from the moment it connects; PORT 0 picks a free port;\n"
        "                                    prints \"listening: 127.0.0.1:PORT\" on standard error\n"
        "The pseudo-terminal holds the readings while nobody has it open or its reader falls\n"
        "behind, and keeps the last ones until they were read; a TCP client that does not keep up\n"
        "misses whole frames (never part of one).\n";
    return text;
}

struct Output {
    enum class Kind { Standard, Pty, TcpListen } kind = Kind::Standard;
    std::uint16_t port = 0;
};

struct Arguments {
    SimulatorOptions simulator;
    std::optional<unsigned long long> count;
    Output output;
    bool help = false;
};

std::optional<unsigned long long> decimal(const std::string& text, unsigned long long max)
{
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    if (text.empty() || problem != std::errc() || stop != end || value > max)
        return std::nullopt;
    return value;
}

bool parseOutput(const std::string& text, Output& output, std::string& error)
{
    static const std::string kTcp = "tcp-listen:";
    const auto port = text.rfind(kTcp, 0) == 0 ? decimal(text.substr(kTcp.size()), 65535) : std::nullopt;
    if (text == "-" || text == "pty" || port) {
        output.kind = text == "-" ? Output::Kind::Standard : text == "pty" ? Output::Kind::Pty : Output::Kind::TcpListen;
        output.port = static_cast<std::uint16_t>(port.value_or(0));
        return true;
    }
    error = "bad output '" + text + "' (-, pty or tcp-listen:PORT)";
    return false;
}

bool applyOption(const std::string& name, const std::string& value, Arguments& arguments, std::string& error)
{
    if (name == "--scenario")
        return SimulatorOptions::parseScenario(value, arguments.simulator.scenario, error);
    if (name == "--seed")
        return SimulatorOptions::parseSeed(value, arguments.simulator.seed, error);
    if (name == "--rate")
        return SimulatorOptions::parseRate(value, arguments.simulator.rate, error);
    if (name == "--count") {
        arguments.count = decimal(value, ~0ull);
        error = arguments.count ? "" : "bad count '" + value + "' (a number of frames)";
        return arguments.count.has_value();
    }
    return parseOutput(value, arguments.output, error);
}

bool parseArguments(const std::vector<std::string>& args, Arguments& arguments, std::string& error)
{
    static const std::vector<std::string> kValued = {"--scenario", "--seed", "--rate", "--count", "--output"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            arguments.help = true;
            continue;
        }
        const std::size_t equals = args[i].find('=');
        const std::string name = args[i].substr(0, equals);
        if (std::find(kValued.begin(), kValued.end(), name) == kValued.end()) {
            error = "unknown argument " + args[i];
            return false;
        }
        if (equals == std::string::npos && i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string value = equals == std::string::npos ? args[++i] : args[i].substr(equals + 1);
        if (!applyOption(name, value, arguments, error))
            return false;
    }
    return true;
}

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// One non-blocking receiver that gets whole frames or none: the rest of a frame it could not take
// at once is finished before anything new, and a frame it has no room to start is dropped.
class FrameReceiver {
public:
    enum class Result { Sent, Dropped, Gone };

    explicit FrameReceiver(int fd) : fd_(fd) {}
    int fd() const { return fd_.get(); }

    Result send(const std::uint8_t* bytes, std::size_t count)
    {
        if (!writeSome(rest_))
            return Result::Gone;
        if (!rest_.empty())
            return Result::Dropped;
        rest_.assign(bytes, bytes + count);
        return writeSome(rest_) ? Result::Sent : Result::Gone;
    }
    void discardRest() { rest_.clear(); }
    // Sends what is left of a started frame; false when the receiver is gone.
    bool flushRest() { return writeSome(rest_); }

    // Reads and drops what the peer sent (the tester link is receive-only); false once it closed.
    bool drainInput()
    {
        std::uint8_t scrap[512];
        for (int round = 0; round < 16; ++round) {
            const ssize_t got = ::read(fd_.get(), scrap, sizeof scrap);
            if (got == 0)
                return false;
            if (got < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        return true;
    }

private:
    // False when the receiver is gone; a full buffer leaves the unsent bytes in `bytes`.
    bool writeSome(std::vector<std::uint8_t>& bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::write(fd_.get(), bytes.data(), bytes.size());
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK;
            bytes.erase(bytes.begin(), bytes.begin() + sent);
        }
        return true;
    }

    Descriptor fd_;
    std::vector<std::uint8_t> rest_;
};

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // False when the run must end; exitCode() then says how.
    virtual bool deliver(const std::uint8_t* bytes, std::size_t count) = 0;
    // Called once after the last frame of a run that ended by its count.
    virtual void finish() {}
    virtual int exitCode() const { return kExitOk; }
};

// Standard output: blocking, so a slow reader slows the stream down rather than losing frames.
class StandardOutput : public FrameOutput {
public:
    bool deliver(const std::uint8_t* bytes, std::size_t count) override
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t sent = ::write(STDOUT_FILENO, bytes + done, count - done);
            if (sent >= 0) {
                done += static_cast<std::size_t>(sent);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait = {STDOUT_FILENO, POLLOUT, 0};
                ::poll(&wait, 1, 100);
            } else if (errno != EINTR) {
                return fail();
            } else if (stopRequested) {
                return false;
            }
        }
        return true;
    }
    int exitCode() const override { return failed_ ? 1 : kExitOk; }

private:
    // A reader that closed the pipe ends the run normally.
    bool fail()
    {
        failed_ = errno != EPIPE;
        if (failed_)
            Log::line("norvalis-cli simulate: " + systemError("cannot write to standard output"));
        return false;
    }

    bool failed_ = false;
};

// A new pseudo-terminal in raw mode, to be opened by the application as a serial device. The
// simulated tester holds its readings while nobody has the terminal open (the master reports a
// hang-up then, once the slave side has been opened and closed to set raw mode), so a reader gets
// every reading from its first one on. A reader that closes loses what it left unread, as with a
// real device that goes away.
class PtyOutput : public FrameOutput {
public:
    static std::unique_ptr<PtyOutput> open(std::string& error)
    {
        auto output = std::unique_ptr<PtyOutput>(new PtyOutput(::posix_openpt(O_RDWR | O_NOCTTY)));
        const int master = output->master_.fd();
        char path[128] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, path, sizeof path) != 0
            || !setNonBlocking(master)) {
            error = systemError("cannot create a pseudo-terminal");
            return nullptr;
        }
        if (!makeRaw(path, error))
            return nullptr;
        output->path_ = path;
        std::fprintf(stderr, "pty: %s\n", path);
        return output;
    }

    bool deliver(const std::uint8_t* bytes, std::size_t count) override
    {
        if (!awaitReader())
            return false;
        master_.drainInput();
        FrameReceiver::Result result = master_.send(bytes, count);
        while (result == FrameReceiver::Result::Dropped && !stopRequested) {
            // The reader is slow: wait for room rather than lose the reading.
            pollfd room = {master_.fd(), POLLOUT, 0};
            ::poll(&room, 1, 50);
            if (room.revents & POLLHUP)
                break;
            result = master_.send(bytes, count);
        }
        if (result != FrameReceiver::Result::Sent)
            readerLeft();
        return !stopRequested;
    }

    // Keeps the terminal until the reader has taken the last frames (closing the master would
    // discard them), or until it goes away; at most a few seconds.
    void finish() override
    {
        const Descriptor slave(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        for (int round = 0; round < 100 && slave.get() >= 0 && !stopRequested; ++round) {
            // Written bytes reach the reader's queue a moment later, so look only after a pause.
            ::usleep(50 * 1000);
            int waiting = 0;
            if (!master_.flushRest() || ::ioctl(slave.get(), FIONREAD, &waiting) != 0 || waiting == 0)
                return;
        }
    }

private:
    explicit PtyOutput(int master) : master_(master) {}

    bool readerPresent() const
    {
        pollfd state = {master_.fd(), POLLOUT, 0};
        return ::poll(&state, 1, 0) >= 0 && !(state.revents & POLLHUP);
    }

    // Waits while nobody has the terminal open; false when asked to stop.
    bool awaitReader()
    {
        while (!readerPresent()) {
            if (stopRequested)
                return false;
            ::usleep(20 * 1000);
        }
        return true;
    }

    void readerLeft()
    {
        ::tcflush(master_.fd(), TCOFLUSH);  // what the reader left unread
        master_.discardRest();
    }

    // Raw mode on the slave side, so that no byte of a frame is translated or echoed.
    static bool makeRaw(const char* path, std::string& error)
    {
        const Descriptor slave(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
        termios settings{};
        if (slave.get() < 0 || ::tcgetattr(slave.get(), &settings) != 0) {
            error = systemError(std::string("cannot open ") + path);
            return false;
        }
        ::cfmakeraw(&settings);
        if (::tcsetattr(slave.get(), TCSANOW, &settings) != 0) {
            error = systemError(std::string("cannot set raw mode on ") + path);
            return false;
        }
        return true;
    }

    FrameReceiver master_;
    std::string path_;
};

// A TCP listener on 127.0.0.1. Clients are taken in before each frame, so each one's stream
// starts with a whole frame; one that closes or fails is dropped.
class TcpListenOutput : public FrameOutput {
public:
    static std::unique_ptr<TcpListenOutput> open(std::uint16_t port, std::string& error)
    {
        auto output = std::unique_ptr<TcpListenOutput>(new TcpListenOutput(
            ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)));
        const int fd = output->listener_.get();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const int yes = 1;
        socklen_t length = sizeof address;
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
            || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            error = systemError("cannot listen on 127.0.0.1:" + std::to_string(port));
            return nullptr;
        }
        std::fprintf(stderr, "listening: 127.0.0.1:%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
        return output;
    }

    bool deliver(const std::uint8_t* bytes, std::size_t count) override
    {
        acceptClients();
        for (std::size_t i = 0; i < clients_.size();) {
            FrameReceiver& client = *clients_[i];
            if (!client.drainInput() || client.send(bytes, count) == FrameReceiver::Result::Gone)
                clients_.erase(clients_.begin() + static_cast<long>(i));
            else
                ++i;
        }
        return true;
    }

private:
    explicit TcpListenOutput(int fd) : listener_(fd) {}

    void acceptClients()
    {
        for (;;) {
            const int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                    Log::line("norvalis-cli simulate: " + systemError("accept failed"));
                return;
            }
            if (clients_.size() >= kMaxClients) {
                Log::line("norvalis-cli simulate: refused a client, " + std::to_string(kMaxClients) + " are connected");
                ::close(fd);
                continue;
            }
            clients_.push_back(std::make_unique<FrameReceiver>(fd));
        }
    }

    Descriptor listener_;
    std::vector<std::unique_ptr<FrameReceiver>> clients_;
};

std::unique_ptr<FrameOutput> openOutput(const Output& output, std::string& error)
{
    switch (output.kind) {
    case Output::Kind::Pty: return PtyOutput::open(error);
    case Output::Kind::TcpListen: return TcpListenOutput::open(output.port, error);
    case Output::Kind::Standard: break;
    }
    return std::make_unique<StandardOutput>();
}

void installSignalHandlers()
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
}

// Sleeps until `start` + `offset` seconds on the monotonic clock; false when asked to stop.
bool sleepUntil(const timespec& start, double offset)
{
    const double whole = static_cast<double>(static_cast<long long>(offset));
    timespec deadline = start;
    deadline.tv_sec += static_cast<time_t>(whole);
    deadline.tv_nsec += static_cast<long>((offset - whole) * 1e9);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const bool due = now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
    while (!due && !stopRequested && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    return !stopRequested;
}

double secondsSince(const timespec& start)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

int stream(SimulatedTester& tester, FrameOutput& output, const Arguments& arguments)
{
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const double period = 1.0 / arguments.simulator.rate;
    double offset = 0.0;
    for (unsigned long long sent = 0; !arguments.count || sent < *arguments.count; ++sent) {
        if (sent > 0 && !sleepUntil(start, offset += period))
            break;
        const SimulatedTester::Frame frame = tester.nextFrame();
        if (!output.deliver(frame.bytes.data(), frame.bytes.size()))
            return output.exitCode();
        if (secondsSince(start) > offset + period) {
            // The output held the stream (no reader yet): go on at the pace from now, no burst.
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            offset = -period;
        }
    }
    output.finish();
    return kExitOk;
}

int runSimulate(const std::vector<std::string>& args)
{
    Arguments arguments;
    std::string error;
    if (!parseArguments(args, arguments, error)) {
        std::fprintf(stderr, "norvalis-cli simulate: %s (norvalis-cli simulate --help describes the options)\n",
                     error.c_str());
        return kExitUsage;
    }
    if (arguments.help) {
        std::fputs(usage().c_str(), stdout);
        return kExitOk;
    }
    auto tester = SimulatedTester::create(arguments.simulator.scenario, arguments.simulator.seed, error);
    installSignalHandlers();
    auto output = tester ? openOutput(arguments.output, error) : nullptr;
    if (!output) {
        Log::line("norvalis-cli simulate: " + error);
        return 1;
    }
    return stream(*tester, *output, arguments);
}

const bool registered =
    CliCommand::add({"simulate", "run the simulated tester and write its byte stream", &runSimulate});

} // namespace

} // namespace norvalis::cli
