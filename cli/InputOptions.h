#pragma once

#include "cli/FrameInput.h"

#include <optional>
#include <string>
#include <vector>

namespace norvalis::cli {

// The options of the commands that read frames:
//   [--hex | --frame] [--count N] [FILE]   or   --accessory URI [--accessory URI ...] [--count N]
struct InputOptions {
    FrameInput::Mode mode = FrameInput::Mode::Bytes;
    std::optional<std::string> file;
    std::vector<std::string> accessories;
    long count = -1; // no limit
    bool help = false;
    bool verdict = false; // --verdict: each line gains the reading's verdict

    // Fills options from the command's arguments; false, with the usage problem in `error`,
    // when they are wrong.
    static bool parse(const std::vector<std::string>& args, InputOptions& options, std::string* error = nullptr);
};

} // namespace norvalis::cli
