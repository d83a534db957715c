#pragma once

#include "frame/FrameExtractor.h"
#include "frame/ReadingRecord.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalis {

class BusinessCommunicationDelegate;
class EAAccessory;
class EADSessionController;
struct Notification;

// User-defaults key of the last announced link state, and the notification that announces it
// (object: the state as decimal text, "0" no tester, "1" tester present).
inline constexpr const char* kBlueStateKey = "bluestate";
inline constexpr const char* kBlueViewNotification = "iZanblueviewnotification";

// The link handler: picks the tester among the connected accessories, opens and closes the
// shared accessory session as it comes and goes, turns the received bytes into frames and the
// frames into Reading records for its delegate, and announces the link state.
class BluetoothConnect {
public:
    static constexpr std::chrono::milliseconds kDisconnectPause{1000};

    BluetoothConnect() = default;
    // The application keeps it for the whole run; a dropped one (tests) stops observing.
    ~BluetoothConnect();
    BluetoothConnect(const BluetoothConnect&) = delete;
    BluetoothConnect& operator=(const BluetoothConnect&) = delete;

    void initBlue();
    void setDelegate(BusinessCommunicationDelegate* delegate) { delegate_ = delegate; }
    BusinessCommunicationDelegate* delegate() const { return delegate_; }

    bool isConnectDevice();
    void deviceDidConnect(const Notification& notification);
    void deviceDidDisconnect(const Notification& notification);
    void deviceDataReceived(const Notification& notification);
    void analyticalData(const std::string& text);
    ReadingRecord parse7310Data(std::string_view frameText);
    void viewState(int state);

    const std::shared_ptr<EAAccessory>& measuredevice() const { return measuredevice_; }
    const std::string& strprotocol() const { return strprotocol_; }
    const std::string& receiveDataString() const { return extractor_.buffer(); }
    // The text of the frame whose record the delegate received last; kept with a capture.
    const std::string& lastFrameText() const { return lastFrameText_; }
    bool connectHandled() const { return connectHandled_; }
    bool disconnectHandled() const { return disconnectHandled_; }
    // The wait before closing the session on the tester's disconnect (tests use 0).
    void setDisconnectPause(std::chrono::milliseconds pause) { disconnectPause_ = pause; }
    // How that wait is made: by default the calling thread sleeps, then the session closes.
    // A program with an event loop passes a deferral that runs `then` after `pause` without
    // blocking, so that nothing (a quit above all) waits for it; a reconnect meanwhile closes
    // the old session first.
    using Deferral = std::function<void(std::chrono::milliseconds pause, std::function<void()> then)>;
    void setDeferral(Deferral deferral) { deferral_ = std::move(deferral); }
    // A deferred close has not run yet.
    bool closePending() const { return closePending_; }

private:
    void openTesterSession();
    void closeTesterSession();
    void deliverFrame(std::string_view frameText);

    std::optional<std::vector<std::shared_ptr<EAAccessory>>> devlist_;
    std::shared_ptr<EAAccessory> measuredevice_;
    std::string strprotocol_;
    std::string lastFrameText_;
    std::vector<std::uint8_t> chunk_; // memory for the bytes of a read step
    FrameExtractor extractor_{[this](std::string_view frameText) { deliverFrame(frameText); }};
    bool connectHandled_ = false;
    bool disconnectHandled_ = false;
    BusinessCommunicationDelegate* delegate_ = nullptr;
    EADSessionController* controller_ = nullptr;
    std::chrono::milliseconds disconnectPause_ = kDisconnectPause;
    Deferral deferral_;
    bool closePending_ = false;
    std::uint64_t closeRound_ = 0; // a deferred close runs only in its own round
};

} // namespace norvalis
