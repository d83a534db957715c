#include "link/EADSessionController.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

namespace norvalis {

EADSessionController& EADSessionController::sharedController()
{
    static EADSessionController controller;
    return controller;
}

EADSessionController::~EADSessionController()
{
    reset();
}

void EADSessionController::setupControllerForAccessory(std::shared_ptr<EAAccessory> accessory,
                                                       const std::string& protocolString)
{
    accessory_ = std::move(accessory);
    protocolString_ = protocolString;
}

bool EADSessionController::openSession()
{
    // The link handler may open twice in a row: the old streams are closed first so that none
    // stays scheduled and the device is free for the new session.
    if (session_)
        closeSession();
    if (accessory_)
        accessory_->setDelegate(this);
    session_ = EASession::initWithAccessory(accessory_, protocolString_);
    if (!session_) {
        Log::line("creating session failed");
        return false;
    }
    for (Stream* stream : {static_cast<Stream*>(session_->inputStream().get()),
                           static_cast<Stream*>(session_->outputStream().get())}) {
        stream->setDelegate(this);
        stream->scheduleInRunLoop();
        stream->open();
    }
    return true;
}

void EADSessionController::closeSession()
{
    if (session_) {
        for (Stream* stream : {static_cast<Stream*>(session_->inputStream().get()),
                               static_cast<Stream*>(session_->outputStream().get())}) {
            stream->close();
            stream->removeFromRunLoop();
            stream->setDelegate(nullptr);
        }
    }
    session_.reset();
    writeData_.reset();
    readData_.reset();
}

void EADSessionController::writeData(const std::vector<std::uint8_t>& bytes)
{
    if (!writeData_)
        writeData_.emplace();
    writeData_->insert(writeData_->end(), bytes.begin(), bytes.end());
    writeStep();
}

std::size_t EADSessionController::readBytesAvailable() const
{
    return readData_ ? readData_->size() : 0;
}

std::optional<std::vector<std::uint8_t>> EADSessionController::readData(std::size_t n)
{
    if (readBytesAvailable() < n)
        return std::nullopt;
    if (!readData_)
        return std::vector<std::uint8_t>{}; // nothing buffered yet, and none asked for
    std::vector<std::uint8_t> taken(readData_->begin(), readData_->begin() + static_cast<std::ptrdiff_t>(n));
    readData_->erase(readData_->begin(), readData_->begin() + static_cast<std::ptrdiff_t>(n));
    return taken;
}

void EADSessionController::stream(Stream&, StreamEvent event)
{
    if (event == StreamEvent::HasBytesAvailable)
        readStep();
    else if (event == StreamEvent::HasSpaceAvailable)
        writeStep();
}

void EADSessionController::accessoryDidDisconnect(EAAccessory&)
{
    // The link handler follows disconnects through the accessory manager's notification.
}

void EADSessionController::reset()
{
    closeSession();
    if (accessory_ && accessory_->delegate() == this)
        accessory_->setDelegate(nullptr);
    accessory_.reset();
    protocolString_.clear();
}

void EADSessionController::readStep()
{
    std::uint8_t chunk[kReadChunk];
    std::size_t stepBytes = 0;
    while (session_ && stepBytes < kMostBytesPerReadStep && session_->inputStream()->hasBytesAvailable()) {
        const long n = session_->inputStream()->read(chunk, kReadChunk);
        if (!readData_)
            readData_.emplace();
        if (n <= 0)
            break; // nothing came after all (the device ended or failed)
        readData_->insert(readData_->end(), chunk, chunk + n);
        stepBytes += static_cast<std::size_t>(n);
    }
    NotificationCenter::defaultCenter().postNotificationName(EADSessionDataReceivedNotification, {}, this);
}

void EADSessionController::writeStep()
{
    while (session_ && session_->outputStream()->hasSpaceAvailable()) {
        if (!writeData_ || writeData_->empty())
            return;
        const long n = session_->outputStream()->write(writeData_->data(), writeData_->size());
        if (n == -1) {
            Log::line("write error");
            return;
        }
        if (n <= 0)
            return; // no room after all; the next space-available event goes on
        writeData_->erase(writeData_->begin(), writeData_->begin() + n);
    }
}

} // namespace norvalis
