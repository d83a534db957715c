#pragma once

#include "tests/platform/support/TestLoop.h"
#include "tests/storage/PeerConnection.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace norvalis::test {

// Another program holding a database: the sqlite3 tool inside BEGIN EXCLUSIVE (no other
// connection may read or write) until released or destroyed.
class LockingProgram {
public:
    explicit LockingProgram(const std::filesystem::path& database)
        : pipe_(::popen(("sqlite3 '" + database.string() + "' >/dev/null 2>&1").c_str(), "w"))
    {
        if (pipe_) {
            // The tool waits out our own short reads instead of failing to take the lock.
            std::fputs(".timeout 5000\nBEGIN EXCLUSIVE;\n", pipe_);
            std::fflush(pipe_);
        }
        PeerConnection peer(database);
        holding_ = pipe_ && waitUntil([&peer] { return !peer.exec("SELECT count(*) FROM recordfrom"); });
    }
    ~LockingProgram() { release(); }
    LockingProgram(const LockingProgram&) = delete;
    LockingProgram& operator=(const LockingProgram&) = delete;

    // True once the lock is held (a read by another connection fails).
    bool holding() const { return holding_; }
    void release()
    {
        if (!pipe_)
            return;
        std::fputs("COMMIT;\n.quit\n", pipe_);
        ::pclose(pipe_);
        pipe_ = nullptr;
    }

private:
    FILE* pipe_;
    bool holding_ = false;
};

} // namespace norvalis::test
