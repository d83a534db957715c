#include "link/EADSessionController.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

#include <utility>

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
    readFrom_ = 0;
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
    return readData_ ? readData_->size() - readFrom_ : 0;
}

std::optional<std::vector<std::uint8_t>> EADSessionController::readData(std::size_t n)
{
    std::vector<std::uint8_t> taken;
    if (!readData(n, taken))
        return std::nullopt;
    return taken;
}

bool EADSessionController::readData(std::size_t n, std::vector<std::uint8_t>& bytes)
{
    if (readBytesAvailable() < n)
        return false;
    if (!readData_) {
        bytes.clear(); // nothing buffered yet, and none asked for
        return true;
    }
    if (readFrom_ == 0 && n == readData_->size()) {
        // All of it: the two buffers trade places, and the next read step fills the caller's
        // old memory.
        std::swap(*readData_, bytes);
        readData_->clear();
        return true;
    }
    const auto first = readData_->begin() + static_cast<std::ptrdiff_t>(readFrom_);
    bytes.assign(first, first + static_cast<std::ptrdiff_t>(n));
    readFrom_ += n;
    // Taken bytes stay in front until they are all taken or make up half the buffer, so a
    // buffer taken in small pieces is not moved for each.
    if (readFrom_ == readData_->size()) {
        readData_->clear();
        readFrom_ = 0;
    } else if (readFrom_ > readData_->size() / 2) {
        readData_->erase(readData_->begin(), readData_->begin() + static_cast<std::ptrdiff_t>(readFrom_));
        readFrom_ = 0;
    }
    return true;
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
    // Chunks of kReadChunk bytes straight onto the end of the buffer, while bytes are there,
    // until a read gives none (the device ended or failed).
    if (session_ && session_->inputStream()->hasBytesAvailable()) {
        if (!readData_)
            readData_.emplace();
        session_->inputStream()->readChunks(*readData_, kReadChunk, kMostBytesPerReadStep);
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
