/*
 * Turns frame text or loose parts into a decoded record; parts are first built into text, so both
 * ways run through the same decoder call.
 */
#include "tests/frame/Decode.h"

#include "frame/QV7310protocal.h"

namespace norvalis::test {

ReadingRecord Decode::text(std::string_view frameText)
{
    QV7310protocal decoder;
    return decoder.initFromString(frameText).getAllDataStructValue();
}

ReadingRecord Decode::frame(const FrameParts& parts)
{
    return text(FrameBuilder::buildText(parts));
}

FrameParts Decode::parts(char function)
{
    FrameParts parts;
    parts.function = function;
    return parts;
}

} // namespace norvalis::test
