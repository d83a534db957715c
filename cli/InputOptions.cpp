/*
 * Turns a frame command's arguments into InputOptions in one pass, then checks the combinations,
 * so FILE --hex and --hex FILE are alike. The first problem ends the work and may leave the
 * options partly filled.
 */
#include "cli/InputOptions.h"

#include "frame/NumberText.h"

#include <limits>

namespace norvalis::cli {

namespace {
std::optional<long> parseCount(const std::string& text)
{
    return NumberText::within<long>(text, 0, std::numeric_limits<long>::max());
}

// The usage problem of the arguments, if any.
std::optional<std::string> problemOf(const std::vector<std::string>& args, InputOptions& options)
{
    bool hex = false, frame = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--verdict") {
            options.verdict = true;
        } else if (arg == "--hex" || arg == "--frame") {
            (arg == "--hex" ? hex : frame) = true;
        } else if (arg == "--accessory") {
            if (!hasValue)
                return "--accessory needs a URI";
            // ++i consumes the value, so it is not read again as an option or FILE, even if it
            // starts with a dash.
            options.accessories.push_back(args[++i]);
        } else if (arg == "--count") {
            // A missing value and a malformed one both end as nullopt and share the message; 0 is
            // accepted, and a negative count is refused.
            const std::optional<long> count = hasValue ? parseCount(args[++i]) : std::nullopt;
            if (!count)
                return "--count needs a whole number of at least 0";
            options.count = *count;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else if (options.file) {
            return "more than one FILE";
        } else {
            // A lone "-" lands here, being too short for an option, and FrameInput reads it as
            // standard input.
            options.file = arg;
        }
    }
    if (hex && frame)
        return "--hex and --frame exclude each other";
    if (!options.accessories.empty() && (hex || frame || options.file))
        return "--accessory takes no FILE, --hex or --frame";
    options.mode = hex ? FrameInput::Mode::Hex : frame ? FrameInput::Mode::Frame : FrameInput::Mode::Bytes;
    return std::nullopt;
}
} // namespace

bool InputOptions::parse(const std::vector<std::string>& args, InputOptions& options, std::string* error)
{
    const std::optional<std::string> problem = problemOf(args, options);
    if (problem && error)
        *error = *problem;
    return !problem;
}

} // namespace norvalis::cli
