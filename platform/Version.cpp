#include "platform/Version.h"

// Written at build time from the project version and the checkout (packaging/cmake/WriteBuildInfo.cmake).
#include "NorvalisBuildInfo.h"

namespace norvalis {

std::string Version::number()
{
    return NORVALIS_VERSION;
}

std::string Version::commit()
{
    return NORVALIS_COMMIT;
}

std::string Version::text(const std::string& program)
{
    std::string text = program + " " + number() + "\n";
    if (!commit().empty())
        text += "commit " + commit() + "\n";
    return text;
}

} // namespace norvalis
