/*
 * Decodes frame text for tests, building it from FrameParts first where needed; a new decoder per
 * call keeps one frame from affecting the next.
 */
#include "tests/link/frame/Decode.h"

#include "link/frame/QV7310protocal.h"

namespace norvalis::test {

ReadingRecord Decode::text(std::string_view frameText)
{
    QV7310protocal decoder;
    return decoder.initFromString(frameText).getAllDataStructValue();
}

ReadingRecord Decode::frame(const FrameParts& spec)
{
    return text(FrameBuilder::buildText(spec));
}

FrameParts Decode::spec(char function)
{
    FrameParts spec;
    spec.function = function;
    return spec;
}

} // namespace norvalis::test
