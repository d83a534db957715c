// The frame decoder over arbitrary bytes and text: no crash, no UB, and a record that keeps
// the invariants every consumer relies on.
#include "fuzz/FuzzFrame.h"
#include "link/QV7310protocal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

using norvalis::ReadingRecord;

bool isFlag(std::uint8_t value)
{
    return value <= 1;
}

void check(const ReadingRecord& r)
{
    const std::uint8_t flags[] = {r.bWarnFlag, r.bCalFlag,  r.bBeepFlag, r.bHoldFlag, r.bLockFlag,
                                  r.bAlarmFlag, r.bTestFlag, r.bTestRet,  r.bTest};
    for (const std::uint8_t flag : flags)
        if (!isFlag(flag))
            __builtin_trap();
    if (r.iFunction != 0 && (r.iFunction < '1' || r.iFunction > '7'))
        __builtin_trap();
    // No frame sets the RCD texts or the high flag.
    if (r.bHighFlag != 0 || r.strRCD1 || r.strRCD2 || r.strRCD3 || r.strRCD4 || r.strRCD5 || r.strRCD6)
        __builtin_trap();
}

ReadingRecord decode(std::span<const std::uint8_t> bytes)
{
    norvalis::QV7310protocal decoder;
    return decoder.initFromNSdata(bytes).getAllDataStructValue();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const ReadingRecord record = decode(bytes);
    check(record);
    if ((size <= norvalis::frame::kMarker2 || data[norvalis::frame::kMarker2] != norvalis::frame::kMarkerBytes[2])
        && !(record == ReadingRecord{}))
        __builtin_trap();

    norvalis::QV7310protocal textDecoder;
    check(textDecoder.initFromString(std::string_view(reinterpret_cast<const char*>(data), size))
              .getAllDataStructValue());

    const auto frame = norvalis::fuzz::validFrame(data, size);
    check(decode(frame));
    return 0;
}
