#pragma once

#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace norvalis::bench {

// Nanoseconds on a processor of every thread of `pid` so far (the scheduler's own count).
inline double processorNanoseconds(pid_t pid)
{
    double total = 0;
    std::error_code gone;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    return total;
}

// Milliseconds on a processor of this process so far, its ended threads included.
inline double processorMillisecondsOfThisProcess()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

} // namespace norvalis::bench
