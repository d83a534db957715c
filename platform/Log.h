#pragma once

#include <functional>
#include <string_view>

namespace norvalis {

// The one logger: a line per call on standard error. Tests may redirect it.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void line(std::string_view text);
    // Replaces the sink (an empty function restores standard error); returns the previous one.
    static Sink setSink(Sink sink);
};

} // namespace norvalis
