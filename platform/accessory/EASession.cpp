/*
 * Opens an accessory's device for one protocol and carries the two streams on it.
 * initWithAccessory makes its checks, opens the device and only then builds the session. The
 * device is closed once neither stream is open, or when the session is destroyed; after a
 * disconnect, end drops it without closing. A session with no device_ left no longer counts as
 * open.
 */
#include "platform/accessory/EASession.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

#include <algorithm>
#include <utility>

namespace norvalis {

namespace {
// Returns false so that a failed check can log and leave in one statement.
bool refuse(const std::string& why)
{
    Log::line("accessory session: " + why);
    return false;
}

bool canOpen(const std::shared_ptr<EAAccessory>& accessory, const std::string& protocolString)
{
    if (!accessory)
        return refuse("no accessory");
    if (!accessory->isConnected() || !accessory->backend())
        return refuse("accessory " + accessory->name() + " is not connected");
    const auto& protocols = accessory->protocolStrings();
    if (std::find(protocols.begin(), protocols.end(), protocolString) == protocols.end())
        return refuse("accessory " + accessory->name() + " does not offer protocol \"" + protocolString + "\"");
    // A session that has given up its device may still be held by someone; it does not stand in
    // the way of a new one.
    if (const auto open = accessory->session(); open && open->backend())
        return refuse("accessory " + accessory->name() + " already has an open session");
    return true;
}
} // namespace

std::shared_ptr<EASession> EASession::initWithAccessory(const std::shared_ptr<EAAccessory>& accessory,
                                                        const std::string& protocolString)
{
    if (!canOpen(accessory, protocolString))
        return nullptr;
    std::shared_ptr<AccessoryBackend> device = accessory->backend();
    // Opened before the session is built, so a failure leaves nothing on the accessory to undo.
    if (!device->open()) {
        refuse("cannot open " + device->uri());
        return nullptr;
    }
    auto session = std::make_shared<EASession>(accessory, protocolString);
    session->inputStream_ = std::make_shared<InputStream>(session.get());
    session->outputStream_ = std::make_shared<OutputStream>(session.get());
    session->device_ = std::move(device);
    // The accessory keeps only a weak reference: the session lasts as long as the caller holds it.
    accessory->setSession(session);
    return session;
}

EASession::EASession(std::shared_ptr<EAAccessory> accessory, std::string protocolString)
    : accessory_(std::move(accessory)), protocolString_(std::move(protocolString))
{
}

EASession::~EASession()
{
    release();
    // The streams are shared and may outlive the session, so they are told that it is gone.
    for (Stream* stream : {static_cast<Stream*>(inputStream_.get()), static_cast<Stream*>(outputStream_.get())})
        if (stream)
            stream->sessionGone();
}

AccessoryBackend* EASession::backend() const
{
    return device_.get();
}

void EASession::streamClosed()
{
    // Closing one stream leaves the device open for the other.
    if (!inputStream_->isOpen() && !outputStream_->isOpen())
        release();
}

void EASession::end()
{
    device_.reset(); // the device is gone; nothing to close
    // Comes after the device is dropped, so if a handler closes the streams, release finds nothing
    // to close.
    inputStream_->handleEvent(StreamEvent::EndEncountered);
}

void EASession::release()
{
    // The member is emptied before close runs, so entering release again does nothing.
    if (device_)
        std::exchange(device_, nullptr)->close();
}

} // namespace norvalis
