#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace norvalis::cli {

class StopSignals;

// Where `norvalis-cli simulate` writes its frames.
class FrameOutput {
public:
    enum class Kind { Standard, Pty, TcpListen };

    virtual ~FrameOutput() = default;
    // False when the run must end; exitCode() then says how.
    virtual bool deliver(const std::uint8_t* bytes, std::size_t count) = 0;
    // Called once after the last frame of a run that ended by its count.
    virtual void finish() {}
    virtual int exitCode() const;

    // The output of that kind (`port` for the TCP listener), waiting on `stop` as well as on
    // its descriptors; nullptr, with `error` saying why, when it cannot be made.
    static std::unique_ptr<FrameOutput> open(Kind kind, std::uint16_t port, const StopSignals& stop,
                                             std::string* error = nullptr);
    // "what: " and the text of errno.
    static std::string systemError(const std::string& what);
};

} // namespace norvalis::cli
