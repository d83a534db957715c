// The frame decoder over arbitrary bytes and text: no crash, no UB, and a record that keeps
// the invariants every consumer relies on.
#include "fuzz/FuzzFrame.h"
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    norvalis::QV7310protocal textDecoder;
    const ReadingRecord fromText = textDecoder.initFromString(text).getAllDataStructValue();
    check(fromText);
    // The link handler's in-place path gives what a new decoder gives.
    if (!(norvalis::QV7310protocal::recordOfText(text) == fromText))
        __builtin_trap();

    const auto frame = norvalis::fuzz::validFrame(data, size);
    const ReadingRecord fromFrame = decode(frame);
    check(fromFrame);
    // The frame's bytes and its hexadecimal text decode alike.
    const std::string frameText = norvalis::FrameBuilder::toHex(frame.data(), frame.size());
    if (!(norvalis::QV7310protocal::recordOfText(frameText) == fromFrame))
        __builtin_trap();
    return 0;
}
