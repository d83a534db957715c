#pragma once

#include "live/model/CaptureRow.h"
#include "storage/MeasureData.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

class QDateTime;

namespace norvalis {

class DisplayModel;
class ServiceDao;

// The capture behind the record button: the session list and the store of each captured
// reading as an unsaved measurement. Widget-free; the live screen shows its rows.
class MeasurementCapture {
public:
    enum class Outcome {
        NothingToCapture, // no decoded reading yet, or the last one was undecoded
        Stored,           // a row was added and the measurement stored
        NotStored,        // the store failed: no row was added
        Waiting,          // another program holds the database: retryWaiting() stores it later
    };
    // How long a capture waits for another program's lock before it fails.
    static constexpr std::chrono::milliseconds kLockWait{5000};

    // The capture never waits inside SQLite, so the thread that shows the readings never stops:
    // it sets the database's busy wait to nothing.
    explicit MeasurementCapture(ServiceDao& dao);

    // Captures the display's current capture texts, with the time of now. While an earlier
    // capture waits, this one waits behind it: captures are stored, and named, in order.
    Outcome capture(const DisplayModel& model);
    // Tries the waiting captures again, oldest first, and gives up on one whose lock wait is over.
    // The outcomes of those that ended (Stored or NotStored), in order.
    std::vector<Outcome> retryWaiting();
    bool waiting() const { return !pending_.empty(); }
    std::size_t pending() const { return pending_.size(); }
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    // Empties the session list; the stored measurements stay. The next capture is S_1.
    void clear() { array_.clear(); }

    const std::vector<CaptureRow>& rows() const { return array_; }
    // The measurement of the last capture that reached the store.
    const MeasureData& med() const { return med_; }

    // Local time as "yyyy-MM-dd HH:mm:ss".
    static std::string getTimeNow();
    static std::string dateTimeText(const QDateTime& time);
    // The session row of capture `number` (1-based) of the display's current texts.
    static CaptureRow buildRow(int number, const DisplayModel& model, const std::string& dateTime);

private:
    struct Pending {
        CaptureRow row; // its name is given when it is stored
        std::chrono::steady_clock::time_point deadline;
    };
    Outcome store(CaptureRow row);

    ServiceDao& dao_;
    std::vector<CaptureRow> array_;
    MeasureData med_;
    std::deque<Pending> pending_;
    std::chrono::milliseconds lockWait_ = kLockWait;
};

} // namespace norvalis
