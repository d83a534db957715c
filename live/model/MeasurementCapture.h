#pragma once

#include "live/model/CaptureRow.h"
#include "storage/CaptureFrame.h"
#include "storage/MeasureData.h"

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
    };

    explicit MeasurementCapture(ServiceDao& dao) : dao_(dao) {}

    // Captures the display's current capture texts, with the frame they came from when known.
    Outcome capture(const DisplayModel& model);
    // The frame text of the reading the display shows now, received at this moment.
    void frameReceived(const std::string& frameText);
    // Empties the session list; the stored measurements stay. The next capture is S_1.
    void clear() { array_.clear(); }

    const std::vector<CaptureRow>& rows() const { return array_; }
    // The measurement of the last capture that reached the store.
    const MeasureData& med() const { return med_; }

    // Local time as "yyyy-MM-dd HH:mm:ss".
    static std::string getTimeNow();
    static std::string dateTimeText(const QDateTime& time);
    // UTC with milliseconds, "yyyy-MM-ddTHH:mm:ss.zzzZ".
    static std::string receivedAtText(const QDateTime& time);
    // The session row of capture `number` (1-based) of the display's current texts.
    static CaptureRow buildRow(int number, const DisplayModel& model, const std::string& dateTime);

private:
    ServiceDao& dao_;
    std::vector<CaptureRow> array_;
    MeasureData med_;
    std::optional<CaptureFrame> frame_;
};

} // namespace norvalis
