/*
 * Turns the display's current texts into stored session rows, and queues captures that meet a
 * locked database. capture() stores at once when nothing is queued; retryWaiting() works through
 * the queue from the front, and both go through store(). Nothing here retries by itself, so the
 * owner has to keep calling retryWaiting() while waiting() is true. frameReceived() has to precede
 * capture() for the frame to be stored with its reading.
 */
#include "live/model/MeasurementCapture.h"

#include "live/model/DisplayModel.h"
#include "storage/ServiceDao.h"

#include <QDateTime>
#include <QString>

namespace norvalis {

namespace {
const std::string kNamePrefix = "S_";
} // namespace

std::string MeasurementCapture::dateTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string MeasurementCapture::receivedAtText(std::int64_t msecs)
{
    // The quoted T and Z are literal characters, and the Z is true only because the time is built
    // in UTC. A value of 0 gives 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))
        .toStdString();
}

void MeasurementCapture::frameReceived(const std::string& frameText)
{
    frameText_.assign(frameText);
    frameReceivedAt_ = QDateTime::currentMSecsSinceEpoch();
}

std::optional<CaptureFrame> MeasurementCapture::currentFrame() const
{
    if (frameText_.empty())
        return std::nullopt;
    return CaptureFrame{0, frameText_, receivedAtText(frameReceivedAt_)};
}

std::string MeasurementCapture::getTimeNow()
{
    return dateTimeText(QDateTime::currentDateTime());
}

CaptureRow MeasurementCapture::buildRow(int number, const DisplayModel& model, const std::string& dateTime)
{
    return CaptureRow{
        .dataName = kNamePrefix + std::to_string(number),
        .function = model.strfunction().value_or(std::string()),
        .parameters = model.parameters().value_or(std::string()),
        .result = model.results().value_or(std::string()),
        .dateTime = dateTime,
        .comments = kNoComment,
        .dataId = 0,
        .verdict = std::nullopt,
    };
}

MeasurementCapture::MeasurementCapture(ServiceDao& dao) : dao_(dao)
{
    // With no busy wait a lock shows up as an immediate failure, which capture() turns into a
    // queued row with a deadline of its own.
    dao_.setBusyTimeout(0);
}

MeasurementCapture::Outcome MeasurementCapture::capture(const DisplayModel& model, std::optional<CaptureVerdict> verdict)
{
    if (!model.strfunction())
        return Outcome::NothingToCapture;
    // One time text for the row and the stored measurement, so the two always agree.
    CaptureRow row = buildRow(0, model, getTimeNow());
    row.verdict = std::move(verdict);
    // The frame is copied now, since later frames overwrite frameText_ while this capture waits.
    std::optional<CaptureFrame> frame = currentFrame();
    if (!pending_.empty()) {
        wait(std::move(row), std::move(frame));
        return Outcome::Waiting;
    }
    // store() takes its own copy of the row, so the row is still whole if it has to be queued
    // below.
    const Outcome outcome = store(row, frame);
    if (outcome == Outcome::NotStored && dao_.lastFailureWasLock()) {
        wait(std::move(row), std::move(frame));
        return Outcome::Waiting;
    }
    return outcome;
}

void MeasurementCapture::wait(CaptureRow row, std::optional<CaptureFrame> frame)
{
    pending_.push_back({std::move(row), std::chrono::steady_clock::now() + lockWait_, std::move(frame)});
}

bool MeasurementCapture::setComment(std::size_t index, const std::string& comments)
{
    // The database is updated first, so the list never shows a comment that was refused. An index
    // past the end returns before the dao is called.
    if (index >= array_.size() || !dao_.updateComments(array_[index].dataId, comments))
        return false;
    array_[index].comments = comments;
    return true;
}

std::vector<MeasurementCapture::Outcome> MeasurementCapture::retryWaiting()
{
    std::vector<Outcome> ended;
    while (!pending_.empty()) {
        const Outcome outcome = store(pending_.front().row, pending_.front().frame);
        // The deadline is checked only after a failed try, so even an overdue capture gets one
        // more attempt. A failure other than a lock ends the capture at once and lets the next one
        // have its turn.
        if (outcome == Outcome::NotStored && dao_.lastFailureWasLock()
            && std::chrono::steady_clock::now() < pending_.front().deadline)
            break; // still locked: the ones behind it wait too
        ended.push_back(outcome);
        pending_.pop_front();
    }
    return ended;
}

MeasurementCapture::Outcome MeasurementCapture::store(CaptureRow row, const std::optional<CaptureFrame>& frame)
{
    // The number comes from the rows stored so far, so a failure leaves no gap: with two rows this
    // is S_3, and if it fails the next capture is S_3 again.
    row.dataName = kNamePrefix + std::to_string(array_.size() + 1);
    MeasureData measure;
    measure.setRecordId(0);
    measure.setDataName(row.dataName);
    measure.setFunction(row.function);
    measure.setParameters(row.parameters);
    measure.setResult(row.result);
    measure.setDateTime(row.dateTime);
    measure.setComments(row.comments);
    measure.setRecordName(std::string());
    const std::int64_t dataId = dao_.addCapture(measure, frame, row.verdict);
    // A row that is not in the database would be lost on saving: only a stored reading counts.
    if (dataId == 0)
        return Outcome::NotStored;
    measure.setDataId(dataId);
    row.dataId = dataId;
    if (row.verdict)
        row.verdict->dataId = dataId;
    // The last measurement and the list change only after the insert succeeded, so they hold
    // stored captures only.
    med_ = std::move(measure);
    array_.push_back(std::move(row));
    return Outcome::Stored;
}

} // namespace norvalis
