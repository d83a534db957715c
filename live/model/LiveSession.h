#pragma once

#include "link/BusinessCommunicationDelegate.h"
#include "live/model/DisplayModel.h"
#include "live/model/LiveVerdict.h"
#include "live/model/MeasurementCapture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace norvalis {

class BluetoothConnect;
class LiveSessionListener;
class ServiceDao;
struct Notification;

// One live session without widgets: the link handler's readings presented by one display
// model, the link state the handler announces, and the capture of readings into the session
// list. The live screen shows a session, `norvalis-cli texts` prints one. The caller creates
// the link handler and the data-access object and keeps them for the session's life.
class LiveSession : public BusinessCommunicationDelegate {
public:
    // Without a data-access object the session captures nothing (capture() is nullptr).
    explicit LiveSession(ServiceDao* dao = nullptr);
    ~LiveSession() override;
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    void setListener(LiveSessionListener* listener) { listener_ = listener; }

    // Runs the link handler's start-up search (it stores and announces the state it finds),
    // then makes `delegate` the handler's delegate: the session itself, or an object that
    // hands each reading on to didReceive7310Data (the live screen).
    void initBlue(BluetoothConnect& link, BusinessCommunicationDelegate* delegate = nullptr);
    // Follows the link-state notification from now on.
    void observeLinkState();

    // From now on readings are judged by the verdict settings of the standard user defaults,
    // read now and again whenever they change (one check before each reading). Without it a
    // session keeps the judge it was given.
    void judgeBySettings();

    // A reading: presented by the display model and judged, then the listener hears of it.
    void didReceive7310Data(ReadingRecord record, bool success) override;
    // A link-state notification: bluestate takes its state, then the listener shows it.
    void getblueView(const Notification& notification);
    // What a link state does to the display (and to the verdict, which goes with the readings).
    void viewStatus(int state);

    DisplayModel& model() { return model_; }
    const DisplayModel& model() const { return model_; }
    LiveVerdict& verdict() { return verdict_; }
    const LiveVerdict& verdict() const { return verdict_; }
    MeasurementCapture* capture() const { return capture_.get(); }
    BluetoothConnect* link() const { return link_; }
    int bluestate() const { return bluestate_; }

    // The state a link-state notification carries as decimal text; 0 when it holds none.
    static int stateOf(const std::string& text);

private:
    void followSettings();

    DisplayModel model_;
    LiveVerdict verdict_;
    std::unique_ptr<MeasurementCapture> capture_;
    BluetoothConnect* link_ = nullptr;
    LiveSessionListener* listener_ = nullptr;
    int bluestate_ = 0;
    std::optional<std::uint64_t> settingsRevision_; // of the settings the judge was made from
};

} // namespace norvalis
