#pragma once

#include "platform/accessory/StreamDelegate.h"

#include <memory>

namespace norvalis {

class AccessoryBackend;
class EASession;

// One direction of a session's byte stream. Events reach the delegate only while the stream is
// open and scheduled on the run loop (the Qt event loop of the main thread, whose default mode
// is the only one). A closed stream stays closed.
class Stream {
public:
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setDelegate(StreamDelegate* delegate) { delegate_ = delegate; }
    StreamDelegate* delegate() const { return delegate_; }

    void scheduleInRunLoop() { scheduled_ = true; }
    void removeFromRunLoop() { scheduled_ = false; }
    bool isScheduled() const { return scheduled_; }

    void open();
    void close();
    bool isOpen() const { return open_; }

    // Passes an event of the device to the delegate if the stream is open and scheduled.
    void handleEvent(StreamEvent event);

protected:
    explicit Stream(std::weak_ptr<EASession> session) : session_(std::move(session)) {}
    // The device behind the session while the stream is open and the session holds it.
    AccessoryBackend* backend() const;

private:
    std::weak_ptr<EASession> session_;
    StreamDelegate* delegate_ = nullptr;
    bool scheduled_ = false;
    bool open_ = false;
    bool closed_ = false;
};

} // namespace norvalis
