// The replay reader over arbitrary files: the capture source reads the file in pieces of a size
// the input picks, raw or as hexadecimal text. Raw, it hands on every byte in order; as text, it
// hands on exactly what decoding the whole text at once gives, or fails at the same offset.
// The incremental hex decoder, split at any point, agrees with itself fed whole.
#include "platform/accessory/CaptureSource.h"
#include "platform/accessory/HexCaptureDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using norvalis::CaptureSource;
using norvalis::HexCaptureDecoder;

// An in-memory file reached through paths that end in ".bin" and ".hex".
struct MemoryFile {
    MemoryFile()
    {
        fd = memfd_create("fuzz_replay", 0);
        if (fd < 0)
            std::abort();
        const std::string target = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
        const std::string base = "/tmp/fuzz_replay-" + std::to_string(getpid());
        raw = base + ".bin";
        hex = base + ".hex";
        unlink(raw.c_str());
        unlink(hex.c_str());
        if (symlink(target.c_str(), raw.c_str()) != 0 || symlink(target.c_str(), hex.c_str()) != 0)
            std::abort();
    }
    int fd = -1;
    std::string raw;
    std::string hex;
};

MemoryFile& memoryFile()
{
    static MemoryFile file;
    return file;
}

struct Decoded {
    bool ok;
    std::string error;
    std::vector<std::uint8_t> bytes;
};

Decoded wholeHex(std::string_view text)
{
    HexCaptureDecoder decoder;
    Decoded decoded;
    decoded.ok = decoder.feed(text, decoded.bytes) && decoder.finish();
    decoded.error = decoder.lastError();
    return decoded;
}

Decoded readAll(const std::string& path, std::size_t piece)
{
    CaptureSource source(path);
    Decoded decoded{source.open(), {}, {}};
    for (int reads = 0; decoded.ok; ++reads) {
        const CaptureSource::Status status = source.read(decoded.bytes, piece);
        if (status == CaptureSource::Status::End)
            break;
        // A memory file never makes a reader wait; a read never hands on more than its piece.
        if (status == CaptureSource::Status::Wait || reads > 1 << 20)
            __builtin_trap();
        decoded.ok = status != CaptureSource::Status::Failed;
    }
    decoded.error = source.lastError();
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    MemoryFile& file = memoryFile();
    if (ftruncate(file.fd, 0) != 0
        || pwrite(file.fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        std::abort();

    const Decoded raw = readAll(file.raw, piece);
    if (!raw.ok || raw.bytes != std::vector<std::uint8_t>(text.begin(), text.end()))
        __builtin_trap();

    const Decoded whole = wholeHex(text);
    const Decoded pieces = readAll(file.hex, piece);
    if (pieces.ok != whole.ok || pieces.error != whole.error)
        __builtin_trap();
    if (whole.ok && (pieces.bytes != whole.bytes || whole.bytes.size() > text.size() / 2))
        __builtin_trap();

    // Split at a point the input chooses: the same bytes, the same error.
    const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
    HexCaptureDecoder split;
    Decoded two;
    two.ok = split.feed(text.substr(0, cut), two.bytes) && split.feed(text.substr(cut), two.bytes) && split.finish();
    if (two.ok != whole.ok || split.lastError() != whole.error || (whole.ok && two.bytes != whole.bytes))
        __builtin_trap();
    return 0;
}
