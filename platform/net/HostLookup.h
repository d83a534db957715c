#pragma once

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace norvalis {

// Turns a host name and port into socket addresses without ever stopping the thread that asks:
// a numeric address is taken as it is, a name is resolved on a thread of its own (a resolver
// that does not answer can take many seconds).
class HostLookup {
public:
    struct Address {
        sockaddr_storage address{};
        socklen_t length = 0;
    };
    struct Answer {
        std::vector<Address> addresses;
        std::string problem; // why there are none
    };
    using Done = std::function<void(Answer)>;

    // Hands the answer to `done` on the thread of `context`, from its event loop, and never once
    // `context` is gone (the lookup itself then ends unheard).
    static void start(const std::string& host, const std::string& port, QObject& context, Done done);

private:
    static Answer resolve(const std::string& host, const std::string& port, int flags);
};

} // namespace norvalis
