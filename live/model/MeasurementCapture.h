#pragma once

#include "live/model/CaptureRow.h"
#include "storage/CaptureFrame.h"
#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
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

    // Captures the display's current capture texts, with the time of now and the frame they came
    // from when known. While an earlier
    // capture waits, this one waits behind it: captures are stored, and named, in order.
    // `verdict` is the reading's verdict at this moment, stored with it and never judged again.
    Outcome capture(const DisplayModel& model, std::optional<CaptureVerdict> verdict = std::nullopt);
    // Tries the waiting captures again, oldest first, and gives up on one whose lock wait is over.
    // The outcomes of those that ended (Stored or NotStored), in order.
    std::vector<Outcome> retryWaiting();
    bool waiting() const { return !pending_.empty(); }
    std::size_t pending() const { return pending_.size(); }
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    // The frame text of the reading the display shows now, received at this moment.
    void frameReceived(const std::string& frameText);
    // Stores the comment of row `index` (0-based) and shows it; false (nothing changed) when the
    // database refused it, with the cause in the dao's lastError().
    bool setComment(std::size_t index, const std::string& comments);
    // The comment of a capture never commented.
    static constexpr const char* kNoComment = " ";
    // The text stored for a comment typed: the blank of a capture never commented when it is
    // empty or only white space. (In a file of its own: norvalis-cli's comment command uses it
    // without the capture, which uses Qt.)
    static std::string storedComment(const std::string& typed);
    // Empties the session list; the stored measurements stay. The next capture is S_1.
    void clear() { array_.clear(); }

    const std::vector<CaptureRow>& rows() const { return array_; }
    // The measurement of the last capture that reached the store.
    const MeasureData& med() const { return med_; }

    // Local time as "yyyy-MM-dd HH:mm:ss".
    static std::string getTimeNow();
    static std::string dateTimeText(const QDateTime& time);
    // The time `msecs` after the epoch in UTC with milliseconds, "yyyy-MM-ddTHH:mm:ss.zzzZ".
    static std::string receivedAtText(std::int64_t msecs);
    // The session row of capture `number` (1-based) of the display's current texts.
    static CaptureRow buildRow(int number, const DisplayModel& model, const std::string& dateTime);

private:
    struct Pending {
        CaptureRow row; // its name is given when it is stored
        std::chrono::steady_clock::time_point deadline;
        std::optional<CaptureFrame> frame;
    };
    Outcome store(CaptureRow row, const std::optional<CaptureFrame>& frame);
    void wait(CaptureRow row, std::optional<CaptureFrame> frame);

    ServiceDao& dao_;
    std::vector<CaptureRow> array_;
    MeasureData med_;
    // The frame behind the current reading, when known; a frame's time is kept as a number and
    // given its text only when a capture stores it (frames come up to 100 a second).
    std::optional<CaptureFrame> currentFrame() const;
    std::string frameText_;
    std::int64_t frameReceivedAt_ = 0; // milliseconds since the epoch
    std::deque<Pending> pending_;
    std::chrono::milliseconds lockWait_ = kLockWait;
};

} // namespace norvalis
