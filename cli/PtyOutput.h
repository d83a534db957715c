#pragma once

#include "cli/Descriptor.h"
#include "cli/FrameOutput.h"
#include "cli/FrameReceiver.h"

#include <memory>
#include <string>

namespace norvalis::cli {

// A new pseudo-terminal in raw mode, to be opened by the application as a serial device. The
// simulated tester holds its readings while nobody has the terminal open (the master reports a
// hang-up then, once the slave side has been opened and closed to set raw mode), so a reader gets
// every reading from its first one on. A reader that closes loses what it left unread, as with a
// real device that goes away. Openings of the terminal are watched with inotify, so waiting for
// a reader is waiting on a descriptor.
class PtyOutput : public FrameOutput {
public:
    static std::unique_ptr<PtyOutput> open(const StopSignals& stop, std::string* error = nullptr);

    bool deliver(const std::uint8_t* bytes, std::size_t count) override;
    // Keeps the terminal until the reader has taken the last frames (closing the master would
    // discard them), or until it goes away; at most a few seconds.
    void finish() override;

private:
    PtyOutput(int master, const StopSignals& stop) : master_(master), stop_(stop) {}

    bool readerPresent() const;
    // Waits while nobody has the terminal open; false when asked to stop.
    bool awaitReader();
    void readerLeft();
    void drainOpenings();
    // Raw mode on the slave side, so that no byte of a frame is translated or echoed.
    static bool makeRaw(const char* path, std::string* error = nullptr);

    FrameReceiver master_;
    const StopSignals& stop_;
    Descriptor openings_; // inotify: the slave side opened or closed
    std::string path_;
};

} // namespace norvalis::cli
