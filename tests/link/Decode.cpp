/*
 * Decodes a frame text, or one built from a spec, with a new decoder for each call, so nothing
 * carries over between frames.
 */
#include "tests/link/Decode.h"

#include "link/QV7310protocal.h"

namespace norvalis::test {

ReadingRecord Decode::text(std::string_view frameText)
{
    QV7310protocal decoder;
    return decoder.initFromString(frameText).getAllDataStructValue();
}

ReadingRecord Decode::frame(const FrameSpec& spec)
{
    return text(FrameBuilder::buildText(spec));
}

FrameSpec Decode::spec(char function)
{
    FrameSpec spec;
    spec.function = function;
    return spec;
}

} // namespace norvalis::test
