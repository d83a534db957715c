#pragma once

#include "platform/FileLock.h"

#include <string>

namespace norvalis {

// One window per documents folder: two windows on one database would save each other's
// captures. The lock is on a file in the folder, taken without waiting and held while the
// window runs; the kernel drops it when the window ends or dies.
class DocumentsLock {
public:
    static constexpr const char* kFileName = ".norvalis.lock";

    // Takes the lock of DocumentsFolder::path().
    DocumentsLock();

    // Another window holds it; a lock file that cannot be made is logged and lets the window run.
    bool heldElsewhere() const { return lock_.heldElsewhere(); }
    // "Norvalis is already running on the documents folder DIR."
    std::string alreadyRunning() const { return message_; }
    // Says so on standard error and in a "Tips" alert in an otherwise empty window, and
    // returns once the alert is answered (or the program is asked to quit).
    void sayAlreadyRunning() const;

private:
    FileLock lock_;
    std::string message_;
};

} // namespace norvalis
