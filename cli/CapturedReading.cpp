/*
 * Looks up the frame stored for a measurement and decodes its text afresh, so the reading comes
 * from the frame, not from stored result columns.
 */
#include "cli/CapturedReading.h"

#include "frame/QV7310protocal.h"
#include "storage/ServiceDao.h"

namespace norvalis::cli {

std::optional<CapturedReading> CapturedReading::of(ServiceDao& dao, int dataId)
{
    std::optional<CaptureFrame> frame = dao.findCaptureFrame(dataId);
    if (!frame)
        return std::nullopt;
    // The record is decoded before the frame is moved into the result, as decoding still needs its
    // text.
    QV7310protocal decoder;
    ReadingRecord record = decoder.initFromString(frame->frame).getAllDataStructValue();
    return CapturedReading{std::move(*frame), std::move(record)};
}

} // namespace norvalis::cli
