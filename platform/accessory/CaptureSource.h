#pragma once

#include "platform/accessory/HexCaptureDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace norvalis {

// The file behind a recorded capture, read a bounded piece at a time and never blocking: a
// regular file, a FIFO or a device. A file ending in ".hex" is hexadecimal text, decoded on the
// way. A FIFO is waited on until a writer brings its first bytes; its end is the writer's close.
class CaptureSource {
public:
    enum class Status {
        Bytes,  // bytes were read (the hexadecimal text of some may have been white space only)
        Wait,   // nothing now, maybe later
        End,    // the whole capture was read
        Failed, // it cannot be read further: lastError() says why
    };

    explicit CaptureSource(std::string path);
    ~CaptureSource();
    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;

    // False, with lastError(), when the file cannot be opened or is a folder.
    bool open();
    // Reads at most maxBytes of the file and appends what they decode to.
    Status read(std::vector<std::uint8_t>& bytes, std::size_t maxBytes);
    const std::string& lastError() const { return lastError_; }

private:
    Status failed(std::string error);

    std::string path_;
    bool hex_;
    int fd_ = -1;
    bool fifo_ = false;
    bool anyRead_ = false;
    HexCaptureDecoder decoder_;
    std::vector<char> chunk_;
    std::string lastError_;
};

} // namespace norvalis
