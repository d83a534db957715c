// The CLI's hexadecimal input over arbitrary text, read from an in-memory file: no crash, and
// what it hands on, piece by piece, is lower-case hex: every hex digit of the input before the
// first character that is neither a digit nor white space, in order.
#include "cli/FrameInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile()
{
    static const int fd = memfd_create("fuzz_hexinput", 0);
    if (fd < 0)
        std::abort();
    return fd;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c)
{
    return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    norvalis::cli::FrameInput input(norvalis::cli::FrameInput::Mode::Hex, path);
    std::string handed;
    int calls = 0;
    const bool ok = input.run([&](std::string_view text) {
        handed += text;
        ++calls;
        return true;
    });

    std::string digits;
    bool onlyHexAndSpace = true;
    for (std::size_t i = 0; i < size && onlyHexAndSpace; ++i) {
        const char c = static_cast<char>(data[i]);
        if (isHexDigit(c))
            digits += lower(c);
        else if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            onlyHexAndSpace = false;
    }
    // Accepted exactly when the text is hex and white space; either way every digit before the
    // first bad character was handed on, never an empty piece, and a refusal says why.
    if (ok != onlyHexAndSpace || handed != digits)
        __builtin_trap();
    if (calls > 0 && digits.empty())
        __builtin_trap();
    if (!ok && input.lastError().empty())
        __builtin_trap();
    return 0;
}
