#include "platform/accessory/ReplayAccessoryBackend.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryUri.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace norvalis {

namespace {
constexpr std::chrono::milliseconds kPacedTick{20};
constexpr double kFrameBytes = 36; // one frame of the tester

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool decodeHex(const std::string& text, std::vector<std::uint8_t>& bytes, std::string& error)
{
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::isspace(static_cast<unsigned char>(text[i])))
            continue;
        const int digit = hexDigit(text[i]);
        if (digit < 0) {
            error = "not a hexadecimal digit at offset " + std::to_string(i);
            return false;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) {
        error = "odd number of hexadecimal digits";
        return false;
    }
    return true;
}
} // namespace

std::unique_ptr<AccessoryBackend> ReplayAccessoryBackend::create(const std::string& argument, std::string& error)
{
    const AccessoryUri::Split split = AccessoryUri::splitOption(argument);
    if (split.main.empty()) {
        error = "replay: needs a capture file (replay:FILE[@FRAMES_PER_SECOND])";
        return nullptr;
    }
    double framesPerSecond = kDefaultFramesPerSecond;
    if (split.option && *split.option == "max") {
        framesPerSecond = 0;
    } else if (split.option) {
        const auto number = AccessoryUri::number(*split.option, 0, 1000000);
        if (!number) {
            error = "replay: frames per second must be 0..1000000 or \"max\", got \"" + *split.option + "\"";
            return nullptr;
        }
        framesPerSecond = static_cast<double>(*number);
    }
    return std::make_unique<ReplayAccessoryBackend>(split.main, framesPerSecond);
}

bool ReplayAccessoryBackend::loadCapture(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "read error";
        return false;
    }
    bytes.clear();
    if (endsWith(path, ".hex"))
        return decodeHex(content, bytes, error);
    bytes.assign(content.begin(), content.end());
    return true;
}

ReplayAccessoryBackend::ReplayAccessoryBackend(std::string path, double framesPerSecond)
    : path_(std::move(path)), bytesPerSecond_(framesPerSecond * kFrameBytes)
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
    std::string error;
    if (!loadCapture(path_, bytes_, error)) {
        Log::line(uri() + ": cannot read the capture (" + error + ")");
        finished_ = true;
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
    return open_ && consumed_ < static_cast<std::size_t>(released_);
}

long ReplayAccessoryBackend::read(std::uint8_t* buffer, std::size_t maxLength)
{
    if (!open_)
        return -1;
    const std::size_t count = std::min(maxLength, static_cast<std::size_t>(released_) - consumed_);
    if (count > 0)
        std::memcpy(buffer, bytes_.data() + consumed_, count);
    consumed_ += count;
    return static_cast<long>(count);
}

long ReplayAccessoryBackend::write(const std::uint8_t*, std::size_t)
{
    return -1; // a capture takes nothing
}

// Lets out the bytes that are due, tells the reader, and ends the device once all were read.
// Like a real device it sends whether or not a session listens: what nobody reads is lost.
void ReplayAccessoryBackend::tick()
{
    release();
    if (!open_)
        consumed_ = static_cast<std::size_t>(released_);
    if (consumed_ < bytes_.size()) {
        if (hasBytesAvailable())
            events_.readable();
        return;
    }
    tickTimer_.stop();
    open_ = false;
    present_ = false;
    finished_ = true;
    Log::line(uri() + ": end of capture");
    events_.vanished();
}

void ReplayAccessoryBackend::release()
{
    const double total = static_cast<double>(bytes_.size());
    if (bytesPerSecond_ <= 0) {
        released_ = total;
        return;
    }
    released_ = std::min(total, released_ + bytesPerSecond_ * static_cast<double>(clock_.restart()) / 1000.0);
}

} // namespace norvalis
