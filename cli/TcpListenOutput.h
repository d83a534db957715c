#pragma once

#include "cli/Descriptor.h"
#include "cli/FrameOutput.h"
#include "cli/FrameReceiver.h"

#include <memory>
#include <string>
#include <vector>

namespace norvalis::cli {

// A TCP listener on 127.0.0.1. Clients are taken in before each frame, so each one's stream
// starts with a whole frame; one that closes or fails is dropped. It never waits: a client
// that does not keep up misses whole frames.
class TcpListenOutput : public FrameOutput {
public:
    static constexpr std::size_t kMaxClients = 16;

    static std::unique_ptr<TcpListenOutput> open(std::uint16_t port, std::string* error = nullptr);

    bool deliver(const std::uint8_t* bytes, std::size_t count) override;

private:
    explicit TcpListenOutput(int fd) : listener_(fd) {}
    void acceptClients();

    Descriptor listener_;
    std::vector<std::unique_ptr<FrameReceiver>> clients_;
};

} // namespace norvalis::cli
