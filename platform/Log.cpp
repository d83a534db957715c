/*
 * Hands each line to a replaceable sink or, while that is empty, to standard error.
 */
#include "platform/Log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace norvalis {

namespace {
Log::Sink& currentSink()
{
    static Log::Sink sink;
    return sink;
}
} // namespace

void Log::line(std::string_view text)
{
    if (const Sink& sink = currentSink()) {
        sink(text);
        return;
    }
    // One fwrite for text and newline keeps another thread's stderr output from landing between
    // them.
    std::string out(text);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

Log::Sink Log::setSink(Sink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace norvalis
