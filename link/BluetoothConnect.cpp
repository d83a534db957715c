/*
 * Follows the tester from plugging in to decoded readings. Connect and disconnect notifications
 * choose an accessory and open or close the shared session. Data notifications drain that
 * session's read buffer into the frame extractor, which calls back into deliverFrame() for each
 * complete frame, and from there a record goes to the delegate. initBlue() registers the observers
 * that drive all this. The two handled flags make connects and disconnects alternate: a repeat of
 * the same kind is ignored until the other kind has been handled.
 */
#include "link/BluetoothConnect.h"

#include "link/BusinessCommunicationDelegate.h"
#include "link/EADSessionController.h"
#include "frame/QV7310protocal.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"

#include <any>
#include <thread>
#include <utility>

namespace norvalis {

namespace {
// Two accessories A and B give "(A, B)", an empty list gives "()".
std::string accessoryNames(const std::vector<std::shared_ptr<EAAccessory>>& accessories)
{
    std::string names;
    for (const auto& accessory : accessories)
        names += (names.empty() ? "" : ", ") + accessory->name();
    return "(" + names + ")";
}

unsigned long connectionIdOf(const std::shared_ptr<EAAccessory>& accessory)
{
    return accessory ? accessory->connectionID() : 0;
}

std::shared_ptr<EAAccessory> accessoryOf(const Notification& notification)
{
    const auto found = notification.userInfo.find(EAAccessoryKey);
    if (found == notification.userInfo.end())
        return nullptr;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // such a notification counts as naming no accessory.
    const auto* accessory = std::any_cast<std::shared_ptr<EAAccessory>>(&found->second);
    return accessory ? *accessory : nullptr;
}
} // namespace

BluetoothConnect::~BluetoothConnect()
{
    // The observers registered in initBlue() capture this, so they must not outlive the object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void BluetoothConnect::initBlue()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    EAAccessoryManager& manager = EAAccessoryManager::sharedAccessoryManager();
    // Both observers are in place before the manager is registered, so a connect or disconnect
    // posted from then on is not missed.
    center.addObserver(this, EAAccessoryDidConnectNotification, [this](const Notification& n) { deviceDidConnect(n); });
    center.addObserver(this, EAAccessoryDidDisconnectNotification,
                       [this](const Notification& n) { deviceDidDisconnect(n); });
    manager.registerForLocalNotifications();
    center.addObserver(this, EADSessionDataReceivedNotification, [this](const Notification& n) { deviceDataReceived(n); });
    controller_ = &EADSessionController::sharedController();
    devlist_ = manager.connectedAccessories();
    Log::line("devicename:" + accessoryNames(*devlist_));
    if (isConnectDevice())
        openTesterSession();
    devlist_.reset();
}

bool BluetoothConnect::isConnectDevice()
{
    // The first accessory that offers a protocol wins, with its first protocol. Callers fill
    // devlist_ beforehand; without it state 0 is announced and measuredevice_ keeps its old value.
    if (devlist_)
        for (const auto& accessory : *devlist_)
            if (!accessory->protocolStrings().empty()) {
                measuredevice_ = accessory;
                strprotocol_ = accessory->protocolStrings().front();
                viewState(1);
                return true;
            }
    viewState(0);
    return false;
}

void BluetoothConnect::deviceDidConnect(const Notification&)
{
    Log::line("====连接====");
    if (connectHandled_)
        return;
    // The session of the tester that went away closes before another is opened.
    if (closePending_)
        closeTesterSession();
    devlist_ = EAAccessoryManager::sharedAccessoryManager().connectedAccessories();
    if (isConnectDevice()) {
        openTesterSession();
        viewState(1);
    }
    devlist_.reset();
    connectHandled_ = true;
    disconnectHandled_ = false;
}

void BluetoothConnect::deviceDidDisconnect(const Notification& notification)
{
    Log::line("====非连接====");
    if (disconnectHandled_)
        return;
    viewState(0);
    // A missing accessory has id 0, so two missing ones would match; the test of measuredevice_
    // rules that out.
    if (connectionIdOf(accessoryOf(notification)) == connectionIdOf(measuredevice_) && measuredevice_) {
        // Suppose round 1 is deferred, a reconnect closes the session early, and a second
        // disconnect starts round 2. When the first closure runs, 1 differs from 2 and it leaves
        // the newer session to round 2.
        const std::uint64_t round = ++closeRound_;
        auto close = [this, round] {
            if (round == closeRound_ && closePending_)
                closeTesterSession();
        };
        closePending_ = true;
        if (deferral_) {
            deferral_(disconnectPause_, std::move(close));
        } else {
            std::this_thread::sleep_for(disconnectPause_);
            close();
        }
    }
    disconnectHandled_ = true;
    connectHandled_ = false;
}

void BluetoothConnect::closeTesterSession()
{
    closePending_ = false;
    if (controller_)
        controller_->closeSession();
    measuredevice_.reset();
    // The tester starts again wherever it is: a frame begun before the disconnect can never
    // be completed by bytes after it, and joining them would make up a reading.
    extractor_.clear();
}

void BluetoothConnect::deviceDataReceived(const Notification& notification)
{
    if (!controller_ || notification.sender != controller_)
        return;
    // Each chunk goes into memory kept from the last one (taken out meanwhile, in case a frame's
    // delegate runs the event loop) and is hex-encoded straight into the receive buffer: the
    // same text and frames as collecting the chunks' text first and appending it once.
    std::vector<std::uint8_t> chunk = std::move(chunk_);
    while (const std::size_t n = controller_->readBytesAvailable()) {
        if (!controller_->readData(n, chunk))
            break;
        extractor_.appendBytes(chunk.data(), chunk.size());
    }
    // Hands the memory back so that the next notification reuses its capacity.
    chunk_ = std::move(chunk);
}

// Takes text that is already hexadecimal, past the session; frames it completes are delivered
// before this returns.
void BluetoothConnect::analyticalData(const std::string& text)
{
    extractor_.append(text);
}

ReadingRecord BluetoothConnect::parse7310Data(std::string_view frameText)
{
    // A new decoder per frame, as if made, used and dropped.
    return QV7310protocal::recordOfText(frameText);
}

void BluetoothConnect::viewState(int state)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stored before the notification goes out, so an observer that reads the key finds the new
    // state. Values other than 0 and 1 are stored but not announced.
    defaults.setInteger(state, kBlueStateKey);
    defaults.synchronize();
    if (state == 0 || state == 1)
        NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, std::to_string(state), this);
}

void BluetoothConnect::openTesterSession()
{
    if (!controller_)
        controller_ = &EADSessionController::sharedController();
    // openSession() uses the accessory and protocol stored here, so the setup has to come first.
    controller_->setupControllerForAccessory(measuredevice_, strprotocol_);
    controller_->openSession();
}

void BluetoothConnect::deliverFrame(std::string_view frameText)
{
    // Copied because the view points into the extractor's buffer, which is trimmed after the scan,
    // and set before the call so the delegate can already read lastFrameText().
    lastFrameText_.assign(frameText);
    if (delegate_)
        delegate_->didReceive7310Data(parse7310Data(frameText), true);
}

} // namespace norvalis
