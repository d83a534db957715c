#include "live/model/MeasurementCapture.h"

#include "live/model/DisplayModel.h"
#include "storage/ServiceDao.h"

#include <QDateTime>
#include <QString>

namespace norvalis {

namespace {
constexpr const char* kComments = " ";
const std::string kNamePrefix = "S_";
} // namespace

std::string MeasurementCapture::dateTimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string MeasurementCapture::receivedAtText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString();
}

void MeasurementCapture::frameReceived(const std::string& frameText)
{
    if (frameText.empty())
        frame_.reset();
    else
        frame_ = CaptureFrame{0, frameText, receivedAtText(QDateTime::currentDateTimeUtc())};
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
        .comments = kComments,
    };
}

MeasurementCapture::Outcome MeasurementCapture::capture(const DisplayModel& model)
{
    if (!model.strfunction())
        return Outcome::NothingToCapture;
    // One time text for the row and the stored measurement, so the two always agree.
    CaptureRow row = buildRow(static_cast<int>(array_.size()) + 1, model, getTimeNow());
    MeasureData measure;
    measure.setRecordId(0);
    measure.setDataName(row.dataName);
    measure.setFunction(row.function);
    measure.setParameters(row.parameters);
    measure.setResult(row.result);
    measure.setDateTime(row.dateTime);
    measure.setComments(row.comments);
    measure.setRecordName(std::string());
    const int dataId = frame_ ? dao_.addMeasureForm(measure, *frame_) : dao_.addMeasureForm(measure);
    // A row that is not in the database would be lost on saving: only a stored reading counts.
    if (dataId == 0)
        return Outcome::NotStored;
    measure.setDataId(dataId);
    med_ = std::move(measure);
    array_.push_back(std::move(row));
    return Outcome::Stored;
}

} // namespace norvalis
