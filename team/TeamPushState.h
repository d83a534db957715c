#pragma once

#include <cstddef>
#include <string>

namespace norvalis {

// What the application shows of its pushes to the team database (the Settings screen's Team
// database section): how many records wait, when the last push went through, and the server's
// reason when the last one did not.
struct TeamPushState {
    bool configured = false; // the setting teamDatabase is set
    bool pushing = false;
    std::size_t waiting = 0;
    // Local time of the last push that reached the server, "HH:mm"; empty if none.
    std::string lastPush;
    // Why the last push stopped short (the connection, the server, the local database).
    std::string problem;

    // "3 records waiting", "1 record waiting" or "nothing waiting".
    std::string waitingText() const;
    // "last push 10:42", or empty when there was none.
    std::string lastPushText() const;
    bool operator==(const TeamPushState&) const = default;
};

} // namespace norvalis
