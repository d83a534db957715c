#pragma once

#include <filesystem>

namespace norvalis {

// Tells cheaply, without blocking, whether anything in one folder may have changed since it was
// last asked: an entry created, written, touched, renamed or removed there (inotify). The kernel
// queues the event inside the call that made the change, so once that call has returned, here or
// in another process, the next ask sees it. Where the folder cannot be watched (it does not exist
// yet, it was moved or removed, no inotify), every ask answers yes and watching is tried again.
class FolderWatch {
public:
    explicit FolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // True the first time, and when something may have changed since the last call.
    bool changed();

private:
    void start();
    // Reads the queued events; true when there were any or the watch ended.
    bool drain();
    void stop(bool removeWatch);

    std::filesystem::path folder_;
    int fd_ = -1;    // the inotify instance, made at the first ask
    int watch_ = -1; // the folder's watch in it
};

} // namespace norvalis
