/*
 * Plays a simulated tester as an accessory that delivers bytes. Opening a session starts a timer
 * whose ticks call sendDue, which takes frames from the tester, appends them to pending_ and
 * signals readable; read then drains that buffer. Pacing comes from the elapsed time and the count
 * of frames already made, not from the number of ticks. Closing empties the buffer but leaves the
 * tester where it was, so a later session continues the scenario.
 */
#include "sim/SimAccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"

#include "sim/SimulatorOptions.h"
#include "sim/SimulatedTester.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace norvalis {

namespace {
constexpr std::size_t kFrameSize = std::tuple_size_v<decltype(SimulatedTester::Frame::bytes)>;
} // namespace

void SimAccessoryBackend::registerScheme()
{
    AccessoryBackendRegistry::registerScheme("sim", &SimAccessoryBackend::create);
}

std::unique_ptr<AccessoryBackend> SimAccessoryBackend::create(const std::string& argument, std::string* error)
{
    SimulatorOptions options;
    if (!SimulatorOptions::parseUriArgument(argument, options, error))
        return nullptr;
    auto tester = SimulatedTester::create(options.scenario, options.seed, error);
    if (!tester)
        return nullptr;
    // "sim", "sim:loop@4", "sim@8", "sim,seed=3": a scenario name follows a ':'.
    const bool named = !argument.empty() && argument.front() != '@' && argument.front() != ',';
    return std::make_unique<SimAccessoryBackend>((named ? "sim:" : "sim") + argument, std::move(tester),
                                                 options.rate);
}

SimAccessoryBackend::SimAccessoryBackend(std::string uri, std::unique_ptr<SimulatedTester> tester, double rate)
    : uri_(std::move(uri))
    , tester_(std::move(tester))
    , rate_(rate)
{
    timer_.setTimerType(Qt::PreciseTimer);
    // Rate 8 gives 125 ms. High rates and the infinite one round to 0 ms, which is raised to 1
    // because a zero interval would fire on every pass of the event loop.
    timer_.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { sendDue(); });
}

// Defined here because the header only forward-declares SimulatedTester, and unique_ptr needs the
// complete type to delete it.
SimAccessoryBackend::~SimAccessoryBackend() = default;

std::string SimAccessoryBackend::uri() const
{
    return uri_;
}

void SimAccessoryBackend::start(Events events)
{
    events_ = std::move(events);
    // Queued, so the callback runs from the event loop after start has returned.
    QTimer::singleShot(0, &context_, [this] {
        if (events_.appeared)
            events_.appeared();
    });
}

bool SimAccessoryBackend::open()
{
    // Opening an already open session must not restart the clock or the count; it only reports
    // writable again.
    const bool opening = !open_;
    if (opening) {
        open_ = true;
        opened_.start();
        sent_ = 0;
        timer_.start();
    }
    QTimer::singleShot(0, &context_, [this, opening] {
        // open_ is tested when the call runs, since close may have come first, and again below
        // because the writable callback may itself close the session.
        if (open_ && events_.writable)
            events_.writable();
        if (open_ && opening)
            sendDue(); // the first reading as the session opens, not one period later
    });
    return true;
}

void SimAccessoryBackend::close()
{
    open_ = false;
    timer_.stop();
    // Dropping unread bytes makes the next session begin on a frame boundary, even if the last
    // read ended inside a frame.
    pending_.clear();
}

bool SimAccessoryBackend::hasBytesAvailable() const
{
    return open_ && !pending_.empty();
}

long SimAccessoryBackend::read(std::uint8_t* buffer, std::size_t maxLength)
{
    if (!open_)
        return -1;
    // A read may split a frame; the rest stays at the front for the next call. An open session
    // with nothing pending returns 0, a closed one -1.
    const std::size_t count = std::min(maxLength, pending_.size());
    std::copy_n(pending_.begin(), count, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count));
    return static_cast<long>(count);
}

bool SimAccessoryBackend::hasSpaceAvailable() const
{
    return open_;
}

long SimAccessoryBackend::write(const std::uint8_t*, std::size_t length)
{
    return open_ ? static_cast<long>(length) : -1;
}

void SimAccessoryBackend::sendDue()
{
    // The infinite rate needs its own branch, as the frame count below could not be converted to
    // an integer. With 36-byte frames the buffer fills to 1820 frames, 65520 bytes.
    if (std::isinf(rate_)) {
        while (pending_.size() + kFrameSize <= kBufferLimit) {
            const SimulatedTester::Frame frame = tester_->nextFrame();
            pending_.insert(pending_.end(), frame.bytes.begin(), frame.bytes.end());
        }
    } else {
        // The 1 added makes the first frame due at time zero. At rate 4, 600 ms gives 2 + 1 = 3
        // frames due in total, so a late tick catches up without drift.
        const auto due = static_cast<std::uint64_t>(static_cast<double>(opened_.nsecsElapsed()) * 1e-9 * rate_) + 1;
        // Frames the event loop could not send for more than a second are skipped, not sent in a burst.
        const auto kept = static_cast<std::uint64_t>(std::max(1.0, rate_));
        // At rate 4 with 10 sent and 41 due, sent_ jumps to 37 and four frames follow. The skipped
        // ones are never drawn from the tester, so its sequence has no gap here.
        if (due > sent_ + kept)
            sent_ = due - kept;
        for (; sent_ < due; ++sent_) {
            const SimulatedTester::Frame frame = tester_->nextFrame();
            // A frame that does not fit is still drawn and counted, so a full buffer does lose a
            // piece of the scenario.
            if (pending_.size() + frame.bytes.size() <= kBufferLimit)
                pending_.insert(pending_.end(), frame.bytes.begin(), frame.bytes.end());
        }
    }
    // Signals on each tick while bytes remain, even if this tick added none.
    if (!pending_.empty() && events_.readable)
        events_.readable();
}

} // namespace norvalis
