#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace norvalis {

class ServiceDao;

// A screen's read of the database that never waits on the main thread: the connection is set
// not to wait for another program's lock, and a read that meets one is tried again from the
// event loop every kInterval for kPatience, while the screen shows what it had. A read that
// still fails (or fails otherwise) is handed to `failed`, once.
class LockedRead {
public:
    static constexpr const char* kNotReadMessage = "The records could not be read.";
    static constexpr std::chrono::milliseconds kInterval{200};
    static constexpr std::chrono::milliseconds kPatience{3000};

    explicit LockedRead(ServiceDao& dao);
    // A connection to the documents folder's database that never waits for a lock, not even
    // while it opens: what a screen reads and writes through.
    static std::unique_ptr<ServiceDao> database();

    // `read` returns true when it succeeded (it then shows its rows). A new run replaces one
    // still waiting.
    void run(std::function<bool()> read, std::function<void()> failed);
    bool waiting() const { return retry_.isActive(); }
    // What a screen does with a read that failed: a log line for `screen`, and "Tips" with
    // kNotReadMessage instead of an empty screen as if there were nothing.
    void sayNotRead(const std::string& screen) const;

private:
    void attempt();

    ServiceDao& dao_;
    std::function<bool()> read_;
    std::function<void()> failed_;
    std::chrono::steady_clock::time_point deadline_;
    QTimer retry_;
};

} // namespace norvalis
