/*
 * Makes itself the delegate of both streams of a session and drains the input whenever an event
 * reports bytes. Events of either stream are counted, while the bytes go into one growing buffer.
 * Closing detaches the streams and gives up the session, but what was collected stays readable.
 */
#pragma once

#include "platform/accessory/EASession.h"
#include "platform/accessory/InputStream.h"
#include "platform/accessory/OutputStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace norvalis::test {

// Opens both streams of a session and keeps what the input stream delivers, as a plain
// platform client would.
class StreamCollector : public StreamDelegate {
public:
    explicit StreamCollector(std::shared_ptr<EASession> session) : session_(std::move(session))
    {
        // The delegate is set before open(), so an event raised while opening is counted too.
        for (Stream* stream : streams()) {
            stream->setDelegate(this);
            stream->scheduleInRunLoop();
            stream->open();
        }
    }
    ~StreamCollector() override { close(); }
    StreamCollector(const StreamCollector&) = delete;
    StreamCollector& operator=(const StreamCollector&) = delete;

    void stream(Stream& stream, StreamEvent event) override
    {
        ++events[event];
        if (event != StreamEvent::HasBytesAvailable)
            return;
        // The cast is unchecked and relies on only the input stream reporting available bytes.
        auto& input = static_cast<InputStream&>(stream);
        std::uint8_t chunk[256];
        // Reads on until nothing is left, as one event may stand for more than the 256 bytes a
        // chunk holds.
        while (input.hasBytesAvailable()) {
            const long n = input.read(chunk, sizeof chunk);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }

    void close()
    {
        // A second call finds no session and does nothing, so a test may close early and leave the
        // destructor to call again.
        if (!session_)
            return;
        for (Stream* stream : streams()) {
            stream->close();
            stream->removeFromRunLoop();
            // Someone else may still own the session, so its streams must not keep a pointer to
            // this collector.
            stream->setDelegate(nullptr);
        }
        session_.reset();
    }

    // Must not be called after close(), which leaves session_ null.
    EASession& session() { return *session_; }

    std::vector<std::uint8_t> bytes;
    std::map<StreamEvent, int> events;

private:
    std::vector<Stream*> streams()
    {
        return {session_->inputStream().get(), session_->outputStream().get()};
    }

    std::shared_ptr<EASession> session_;
};

} // namespace norvalis::test
