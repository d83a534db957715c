#pragma once

#include "platform/accessory/ChannelBackend.h"

#include <QTimer>

#include <chrono>
#include <sys/types.h>
#include <termios.h>

namespace norvalis {

// serial:PATH[@BAUD]: a serial device (USB serial, Bluetooth SPP as /dev/rfcommN, a
// pseudo-terminal) in raw mode, 8 data bits, no parity, at BAUD (9600 unless given). The device
// is present while its node exists and opens; the node going away (or pointing elsewhere), a
// hang-up or a read error is a disconnect, and its coming back is a connect. The node is
// checked every pollInterval.
class SerialAccessoryBackend : public ChannelBackend {
public:
    static constexpr unsigned kDefaultBaud = 9600;
    static constexpr std::chrono::milliseconds kDefaultPollInterval{500};

    // Factory of the "serial" scheme: argument PATH[@BAUD].
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string* error = nullptr);

    SerialAccessoryBackend(std::string path, unsigned baud,
                           std::chrono::milliseconds pollInterval = kDefaultPollInterval);
    ~SerialAccessoryBackend() override;

    std::string uri() const override;

private:
    struct NodeIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        dev_t special = 0;
        bool operator==(const NodeIdentity&) const = default;
    };

    void watch() override;
    void check();
    bool nodeChanged() const;
    void tryOpen();
    bool configure(int fd);
    void noteProblem(const std::string& problem);

    std::string path_;
    unsigned baud_;
    speed_t speed_;
    QTimer pollTimer_;
    NodeIdentity node_;
    std::string lastProblem_; // logged once until it changes
};

} // namespace norvalis
