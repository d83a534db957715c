// norvalis-cli simulate: the simulated tester's byte stream on standard output, on a new
// pseudo-terminal or to the clients of a loopback TCP listener, paced at a frame rate.
#include "cli/CliCommand.h"
#include "cli/FrameOutput.h"
#include "cli/StopSignals.h"
#include "frame/NumberText.h"
#include "platform/Log.h"
#include "sim/SimulatedTester.h"
#include "sim/SimulatorOptions.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

// Built at run time because the scenario list comes from the tester itself, so a new scenario
// shows up here without a change to this text.
std::string usage()
{
    std::string text =
        "usage: norvalis-cli simulate [--scenario NAME] [--seed S] [--rate HZ] [--count N]\n"
        "                             [--output -|pty|tcp-listen:PORT]\n"
        "Runs the simulated tester and writes its byte stream of 36-byte frames.\n"
        "  --scenario NAME  what the tester does (default tour):\n";
    for (const auto& scenario : SimulatedTester::scenarios()) {
        std::string name = scenario.name;
        // Pads the name to 12 columns, or to one blank more than its length when that is longer: a
        // 4-letter name becomes 12 wide, a 15-letter one 16.
        name.resize(std::max<std::size_t>(name.size() + 1, 12), ' ');
        text += "                     " + name + scenario.summary + "\n";
    }
    text +=
        "  --seed S         seed of the varying values, 0..4294967295 (default 1); a seed always\n"
        "                   gives the same bytes\n"
        "  --rate HZ        frames per second, more than 0 and at most 100000, or max: as fast as\n"
        "                   the output takes them (default 4)\n"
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
    FrameOutput::Kind kind = FrameOutput::Kind::Standard;
    std::uint16_t port = 0;
};

// Starts out with the defaults, and each option overwrites its own part, so a repeated option
// takes its last value. An empty count means no limit, which differs from a count of 0.
struct Arguments {
    SimulatorOptions simulator;
    std::optional<unsigned long long> count;
    Output output;
    bool help = false;
};

std::optional<unsigned long long> decimal(const std::string& text, unsigned long long max)
{
    return NumberText::within<unsigned long long>(text, 0, max);
}

bool parseOutput(const std::string& text, Output& output, std::string* error)
{
    static const std::string kTcp = "tcp-listen:";
    // Tested below for presence, not for value: "tcp-listen:0" gives a port of 0 and is accepted,
    // while "tcp-listen:70000" exceeds 65535, gives nothing and is reported as a bad output.
    const auto port = text.rfind(kTcp, 0) == 0 ? decimal(text.substr(kTcp.size()), 65535) : std::nullopt;
    if (text == "-" || text == "pty" || port) {
        output.kind = text == "-"     ? FrameOutput::Kind::Standard
                      : text == "pty" ? FrameOutput::Kind::Pty
                                      : FrameOutput::Kind::TcpListen;
        output.port = static_cast<std::uint16_t>(port.value_or(0));
        return true;
    }
    if (error)
        *error = "bad output '" + text + "' (-, pty or tcp-listen:PORT)";
    return false;
}

// Relies on parseArguments to have checked the name: whatever is not one of the four tested here
// is taken to be --output.
bool applyOption(const std::string& name, const std::string& value, Arguments& arguments, std::string* error)
{
    if (name == "--scenario")
        return SimulatorOptions::parseScenario(value, arguments.simulator.scenario, error);
    if (name == "--seed")
        return SimulatorOptions::parseSeed(value, arguments.simulator.seed, error);
    if (name == "--rate")
        return SimulatorOptions::parseRate(value, arguments.simulator.rate, error);
    if (name == "--count") {
        // The limit is the largest unsigned long long. "--count 0" is valid and makes the stream
        // end without a frame.
        arguments.count = decimal(value, ~0ull);
        if (!arguments.count && error)
            *error = "bad count '" + value + "' (a number of frames)";
        return arguments.count.has_value();
    }
    return parseOutput(value, arguments.output, error);
}

bool parseArguments(const std::vector<std::string>& args, Arguments& arguments, std::string* error)
{
    static const std::vector<std::string> kValued = {"--scenario", "--seed", "--rate", "--count", "--output"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Parsing goes on after --help, so a bad argument elsewhere is still reported in place of
        // the usage.
        if (args[i] == "--help" || args[i] == "-h") {
            arguments.help = true;
            continue;
        }
        const std::size_t equals = args[i].find('=');
        // Without an equals sign, find returns npos and substr takes the whole argument. For
        // "--rate=10" the sign is at 6, so the name is "--rate" and the value below is "10".
        const std::string name = args[i].substr(0, equals);
        if (std::find(kValued.begin(), kValued.end(), name) == kValued.end()) {
            if (error)
                *error = "unknown argument " + args[i];
            return false;
        }
        if (equals == std::string::npos && i + 1 >= args.size()) {
            if (error)
                *error = name + " needs a value";
            return false;
        }
        // The increment steps over the separate value so that the loop does not read it as an
        // option; the test above has made sure that it exists.
        const std::string value = equals == std::string::npos ? args[++i] : args[i].substr(equals + 1);
        if (!applyOption(name, value, arguments, error))
            return false;
    }
    return true;
}

// How far behind its pace the stream may fall and still catch up.
constexpr double kLongestCatchUp = 1.0;

// Adds `seconds` to a point of the monotonic clock.
timespec later(const timespec& start, double seconds)
{
    // Splits off the whole seconds so that the rest fits in nanoseconds. Adding 2.75 s to 10 s
    // 500000000 ns gives 12 s 1250000000 ns, which the carry below turns into 13 s 250000000 ns.
    // One carry is enough, as both parts are below a second.
    const double whole = static_cast<double>(static_cast<long long>(seconds));
    timespec point = start;
    point.tv_sec += static_cast<time_t>(whole);
    point.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (point.tv_nsec >= 1000000000L) {
        point.tv_sec += 1;
        point.tv_nsec -= 1000000000L;
    }
    return point;
}

double secondsSince(const timespec& start)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative; the sum is still right: from 1.9 s to 3.1 s it is
    // 2 - 0.8 = 1.2.
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Sends frames until the count is reached, a stop is requested or the output gives up. The first
// two finish the output and return success; the last returns the output's own exit code at once.
int stream(SimulatedTester& tester, FrameOutput& output, const Arguments& arguments, const StopSignals& stop)
{
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const double period = 1.0 / arguments.simulator.rate; // 0 for "max"
    double offset = 0.0;
    for (unsigned long long sent = 0; !arguments.count || sent < *arguments.count; ++sent) {
        // The first frame goes out at once and leaves offset alone. Deadlines are counted from
        // start, not from the previous frame, so time spent writing does not add up: at 4 frames
        // per second they fall at 0.25, 0.5 and 0.75 s. A false result means that a stop was
        // requested.
        if (sent > 0 && period > 0.0 && !stop.sleepUntil(later(start, offset += period)))
            break;
        // At full speed nothing sleeps, so the stop request has to be looked for here before each
        // frame.
        if (period == 0.0 && stop.requested())
            break;
        const SimulatedTester::Frame frame = tester.nextFrame();
        if (!output.deliver(frame.bytes.data(), frame.bytes.size()))
            return output.exitCode();
        // A late frame is caught up by the frames after it (they do not sleep until the pace is
        // kept again); only when the output held the stream for long (no reader yet) does the
        // pace start again from now, with no burst.
        if (period > 0.0 && secondsSince(start) > offset + kLongestCatchUp) {
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            // The next turn adds one period before it computes the deadline, so this makes the
            // next frame due at the new start. At 4 frames per second with offset 0.5, the restart
            // happens once more than 1.5 s have passed.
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
    if (!parseArguments(args, arguments, &error)) {
        std::fprintf(stderr, "norvalis-cli simulate: %s (norvalis-cli simulate --help describes the options)\n",
                     error.c_str());
        return kExitUsage;
    }
    if (arguments.help) {
        std::fputs(usage().c_str(), stdout);
        return kExitOk;
    }
    // On failure the tester is null and error is filled; the output is then not opened, and the
    // single test below reports whichever of the two steps failed.
    auto tester = SimulatedTester::create(arguments.simulator.scenario, arguments.simulator.seed, &error);
    // A reader that goes away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared before the output, which is handed a reference to it, so that it is destroyed after
    // the output.
    const StopSignals stop;
    auto output = tester ? FrameOutput::open(arguments.output.kind, arguments.output.port, stop, &error) : nullptr;
    if (!output) {
        Log::line("norvalis-cli simulate: " + error);
        return kExitFailure;
    }
    return stream(*tester, *output, arguments, stop);
}

// Registers the command while the program's static objects are initialised; the value is not read
// afterwards.
const bool registered =
    CliCommand::add({"simulate", "run the simulated tester and write its byte stream", &runSimulate});

} // namespace

} // namespace norvalis::cli
