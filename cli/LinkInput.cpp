// Placeholder until the link handler lands; replaced by the real implementation.
#include "cli/LinkInput.h"

#include <cstdio>

namespace norvalis::cli {

int runAccessoryLink(const std::vector<std::string>&, long, const std::function<void(const ReadingRecord&)>&)
{
    std::fprintf(stderr, "norvalis-cli: --accessory is not available in this build\n");
    return 2;
}

} // namespace norvalis::cli
