#pragma once

#include "platform/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace norvalis::test {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
        : previous_(Log::setSink([this](std::string_view line) { lines_.emplace_back(line); }))
    {
    }
    ~LogCapture() { Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // True when some line holds every one of the given pieces.
    bool has(std::initializer_list<std::string_view> pieces) const
    {
        for (const std::string& line : lines_) {
            bool all = true;
            for (std::string_view piece : pieces)
                all = all && line.find(piece) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

} // namespace norvalis::test
