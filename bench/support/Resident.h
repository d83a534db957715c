#pragma once

#include <fstream>
#include <string>

namespace norvalis::bench {

// The process's resident memory in kB, from /proc/self/status; 0 when it cannot be read.
inline double residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

} // namespace norvalis::bench
