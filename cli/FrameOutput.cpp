/*
 * Builds the output for the requested kind and holds what outputs share: the errno message and a
 * default exit code of success.
 */
#include "cli/FrameOutput.h"

#include "cli/CliCommand.h"
#include "cli/PtyOutput.h"
#include "cli/StandardOutput.h"
#include "cli/TcpListenOutput.h"

#include <cerrno>
#include <cstring>

namespace norvalis::cli {

std::string FrameOutput::systemError(const std::string& what)
{
    // Call this directly after the failure, as a later call may change errno.
    return what + ": " + std::strerror(errno);
}

int FrameOutput::exitCode() const
{
    return kExitOk;
}

std::unique_ptr<FrameOutput> FrameOutput::open(Kind kind, std::uint16_t port, const StopSignals& stop,
                                               std::string* error)
{
    switch (kind) {
    case Kind::Pty: return PtyOutput::open(stop, error);
    case Kind::TcpListen: return TcpListenOutput::open(port, error);
    case Kind::Standard: break;
    }
    return std::make_unique<StandardOutput>(stop);
}

} // namespace norvalis::cli
