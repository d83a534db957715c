#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace norvalis {

class ServiceDao;

// A screen's read of the database that never waits on the main thread: the connection is set
// not to wait for another program's lock, and a read that meets one is tried again from the
// event loop every kInterval for kPatience, while the screen shows what it had. A read that
// still fails (or fails otherwise) is handed to `failed`, once.
class LockedRead {
public:
    static constexpr std::chrono::milliseconds kInterval{200};
    static constexpr std::chrono::milliseconds kPatience{3000};

    explicit LockedRead(ServiceDao& dao);

    // `read` returns true when it succeeded (it then shows its rows). A new run replaces one
    // still waiting.
    void run(std::function<bool()> read, std::function<void()> failed);
    bool waiting() const { return retry_.isActive(); }

private:
    void attempt();

    ServiceDao& dao_;
    std::function<bool()> read_;
    std::function<void()> failed_;
    std::chrono::steady_clock::time_point deadline_;
    QTimer retry_;
};

} // namespace norvalis
