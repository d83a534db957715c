/*
 * Helpers for the simulator tests: they decode frames, run the Qt event loop while waiting, and
 * compare received bytes with a freshly simulated stream. A streaming test collects bytes inside
 * waitUntil, then gives them to matchRun together with the output of simulatedBytes for the same
 * scenario and seed.
 */
#include "tests/sim/SimTestSupport.h"

#include "frame/FrameLayout.h"
#include "frame/QV7310protocal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <span>

namespace norvalis::test {

// The pointer must have at least kFrameSize readable bytes behind it; the length is not checked.
ReadingRecord decode(const std::uint8_t* bytes)
{
    QV7310protocal decoder;
    decoder.initFromNSdata(std::span<const std::uint8_t>(bytes, frame::kFrameSize));
    return decoder.getAllDataStructValue();
}

ReadingRecord decode(const SimulatedTester::Frame& frame)
{
    return decode(frame.bytes.data());
}

void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "norvalis_sim_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

bool waitUntil(const std::function<bool()>& condition)
{
    ensureApplication();
    const QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

std::vector<std::uint8_t> simulatedBytes(const std::string& scenario, std::uint32_t seed, std::size_t count)
{
    std::string error;
    // An unknown scenario gives no tester, and the result is then empty.
    auto tester = SimulatedTester::create(scenario, seed, &error);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; tester && i < count; ++i) {
        const auto frame = tester->nextFrame();
        bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    }
    return bytes;
}

long matchRun(const std::vector<std::uint8_t>& received, const std::vector<std::uint8_t>& reference)
{
    constexpr std::size_t kSize = frame::kFrameSize;
    // A trailing partial frame is ignored: with 36-byte frames, 100 received bytes count as 72.
    const std::size_t whole = received.size() / kSize * kSize;
    if (whole == 0)
        return -1;
    for (std::size_t start = 0; start + whole <= reference.size(); start += kSize)
        if (std::equal(received.begin(), received.begin() + static_cast<long>(whole),
                       reference.begin() + static_cast<long>(start)))
            return static_cast<long>(start / kSize);
    return -1;
}

} // namespace norvalis::test
