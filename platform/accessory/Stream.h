#pragma once

#include "platform/accessory/StreamDelegate.h"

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
    // Platform side: the session is being dropped; the stream outlives it unconnected.
    void sessionGone() { session_ = nullptr; }

protected:
    // The session that owns the stream; it calls sessionGone before it goes.
    explicit Stream(EASession* session) : session_(session) {}
    // The device behind the session while the stream is open and the session holds it. Asked
    // for on every read, so a plain pointer rather than a weak one to lock each time.
    AccessoryBackend* backend() const;

private:
    EASession* session_;
    StreamDelegate* delegate_ = nullptr;
    bool scheduled_ = false;
    bool open_ = false;
    bool closed_ = false;
};

} // namespace norvalis
