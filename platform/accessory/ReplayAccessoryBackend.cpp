#include "platform/accessory/ReplayAccessoryBackend.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryUri.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace norvalis {

namespace {
constexpr std::chrono::milliseconds kPacedTick{20};
constexpr double kFrameBytes = 36; // one frame of the tester
constexpr int kReadsPerTick = 8;
} // namespace

std::unique_ptr<AccessoryBackend> ReplayAccessoryBackend::create(const std::string& argument, std::string* error)
{
    const AccessoryUri::Split split = AccessoryUri::splitOption(argument);
    if (split.main.empty()) {
        if (error)
            *error = "replay: needs a capture file (replay:FILE[@FRAMES_PER_SECOND])";
        return nullptr;
    }
    double framesPerSecond = kDefaultFramesPerSecond;
    if (split.option && *split.option == "max") {
        framesPerSecond = 0;
    } else if (split.option) {
        const auto number = AccessoryUri::number(*split.option, 0, 1000000);
        if (!number) {
            if (error)
                *error = "replay: frames per second must be 0..1000000 or \"max\", got \"" + *split.option + "\"";
            return nullptr;
        }
        framesPerSecond = static_cast<double>(*number);
    }
    return std::make_unique<ReplayAccessoryBackend>(split.main, framesPerSecond);
}

ReplayAccessoryBackend::ReplayAccessoryBackend(std::string path, double framesPerSecond)
    : path_(std::move(path)), bytesPerSecond_(framesPerSecond * kFrameBytes), source_(path_)
{
    tickTimer_.setInterval(bytesPerSecond_ > 0 ? kPacedTick : std::chrono::milliseconds(0));
    QObject::connect(&tickTimer_, &QTimer::timeout, &context_, [this] { tick(); });
}

ReplayAccessoryBackend::~ReplayAccessoryBackend() = default;

std::string ReplayAccessoryBackend::uri() const
{
    const double framesPerSecond = bytesPerSecond_ / kFrameBytes;
    return "replay:" + path_ + "@" + (bytesPerSecond_ > 0 ? std::to_string(std::lround(framesPerSecond)) : "max");
}

void ReplayAccessoryBackend::start(Events events)
{
    events_ = std::move(events);
    // A capture that fails within its first piece (a short file) never appears.
    if (!source_.open() || !fill()) {
        fail(source_.lastError());
        return;
    }
    present_ = true;
    clock_.start();
    tickTimer_.start();
    events_.appeared();
}

bool ReplayAccessoryBackend::open()
{
    if (!present_)
        return false;
    open_ = true;
    return true;
}

void ReplayAccessoryBackend::close()
{
    open_ = false;
}

bool ReplayAccessoryBackend::hasBytesAvailable() const
{
    return open_ && released_ >= 1;
}

long ReplayAccessoryBackend::read(std::uint8_t* buffer, std::size_t maxLength)
{
    if (!open_)
        return -1;
    const std::size_t count = std::min(maxLength, static_cast<std::size_t>(released_));
    if (count > 0)
        std::memcpy(buffer, buffer_.data() + head_, count);
    drop(count);
    return static_cast<long>(count);
}

long ReplayAccessoryBackend::write(const std::uint8_t*, std::size_t)
{
    return -1; // a capture takes nothing
}

// Reads ahead, lets out the bytes that are due, tells the reader, and ends the device once all
// were read. Like a real device it sends whether or not a session listens: what nobody reads
// is lost.
void ReplayAccessoryBackend::tick()
{
    if (!fill())
        Log::line(uri() + ": cannot read the capture further (" + failure_ + ")");
    release();
    if (!open_)
        drop(static_cast<std::size_t>(released_));
    if (buffered() > 0 || !sourceEnded_) {
        if (hasBytesAvailable())
            events_.readable();
        // Without pacing, poll a source that had nothing to give at the paced rate, not flat out.
        const bool idle = bytesPerSecond_ <= 0 && sourceWaiting_ && buffered() == 0;
        tickTimer_.setInterval(bytesPerSecond_ > 0 || idle ? kPacedTick : std::chrono::milliseconds(0));
        return;
    }
    tickTimer_.stop();
    open_ = false;
    present_ = false;
    finished_ = true;
    Log::line(uri() + ": end of capture");
    events_.vanished();
}

// Reads until kReadAhead bytes wait or the source has nothing now, in a few reads at most, so
// a tick stays short even over text that is all white space; false once it failed.
bool ReplayAccessoryBackend::fill()
{
    sourceWaiting_ = false;
    for (int reads = 0; reads < kReadsPerTick && !sourceEnded_ && buffered() < kReadAhead; ++reads) {
        const CaptureSource::Status status = source_.read(buffer_, kReadAhead - buffered());
        sourceWaiting_ = status == CaptureSource::Status::Wait;
        if (sourceWaiting_)
            break;
        if (status == CaptureSource::Status::End)
            sourceEnded_ = true;
        if (status == CaptureSource::Status::Failed) {
            sourceEnded_ = true;
            failure_ = source_.lastError();
            return false;
        }
    }
    return true;
}

void ReplayAccessoryBackend::release()
{
    const double waiting = static_cast<double>(buffered());
    if (bytesPerSecond_ <= 0) {
        released_ = waiting;
        return;
    }
    released_ = std::min(waiting, released_ + bytesPerSecond_ * static_cast<double>(clock_.restart()) / 1000.0);
}

// Takes count bytes (at most the released ones) off the front of the buffer.
void ReplayAccessoryBackend::drop(std::size_t count)
{
    head_ += count;
    released_ -= static_cast<double>(count);
    if (head_ == buffer_.size() || head_ >= kReadAhead) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void ReplayAccessoryBackend::fail(const std::string& error)
{
    failure_ = error;
    finished_ = true;
    Log::line(uri() + ": cannot read the capture (" + error + ")");
}

} // namespace norvalis
