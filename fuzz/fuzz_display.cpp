// The display model over a stream of decoded frames, with link state changes between them:
// no crash, no UB, and the RCD Auto sequence position stays in its range.
#include "fuzz/FuzzFrame.h"
#include "frame/QV7310protocal.h"
#include "live/model/DisplayModel.h"
#include "live/model/RcdSequence.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace frame = norvalis::frame;
    norvalis::resetRcdSequence();
    norvalis::DisplayModel model;
    for (std::size_t at = 0; at < size; at += frame::kFrameSize) {
        const std::size_t length = std::min(size - at, frame::kFrameSize);
        const auto bytes = norvalis::fuzz::validFrame(data + at, length);
        // The last byte is not decoded; its top bit puts a link state (its low bit) first.
        const std::uint8_t control = bytes[frame::kFrameSize - 1];
        if (control & 0x80)
            model.viewStatus(control & 1);
        norvalis::QV7310protocal decoder;
        model.didReceive7310Data(decoder.initFromNSdata(bytes).getAllDataStructValue(), true);
        if (norvalis::rcdStep < 0 || norvalis::rcdStep > 13)
            __builtin_trap();
    }
    return 0;
}
