#pragma once

#include "cli/FrameOutput.h"

namespace norvalis::cli {

// Standard output: blocking, so a slow reader slows the stream down rather than losing frames.
class StandardOutput : public FrameOutput {
public:
    explicit StandardOutput(const StopSignals& stop) : stop_(stop) {}

    bool deliver(const std::uint8_t* bytes, std::size_t count) override;
    int exitCode() const override;

private:
    // A reader that closed the pipe ends the run normally.
    bool fail();

    const StopSignals& stop_;
    bool failed_ = false;
};

} // namespace norvalis::cli
