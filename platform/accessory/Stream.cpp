/*
 * Gates a byte stream's events and its access to the device by the open, scheduled and closed
 * flags.
 */
#include "platform/accessory/Stream.h"

#include "platform/accessory/EASession.h"

namespace norvalis {

void Stream::open()
{
    if (!closed_)
        open_ = true;
}

void Stream::close()
{
    if (closed_)
        return;
    // Flags change before the session is told, so a close() called back from streamClosed()
    // returns at once.
    closed_ = true;
    open_ = false;
    if (session_)
        session_->streamClosed();
}

void Stream::handleEvent(StreamEvent event)
{
    if (open_ && scheduled_ && delegate_)
        delegate_->stream(*this, event);
}

AccessoryBackend* Stream::backend() const
{
    return open_ && session_ ? session_->backend() : nullptr;
}

} // namespace norvalis
