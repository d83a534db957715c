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
    closed_ = true;
    open_ = false;
    if (const std::shared_ptr<EASession> session = session_.lock())
        session->streamClosed();
}

void Stream::handleEvent(StreamEvent event)
{
    if (open_ && scheduled_ && delegate_)
        delegate_->stream(*this, event);
}

AccessoryBackend* Stream::backend() const
{
    if (!open_)
        return nullptr;
    const std::shared_ptr<EASession> session = session_.lock();
    return session ? session->backend() : nullptr;
}

} // namespace norvalis
