#include "live/model/LiveSession.h"

#include "link/BluetoothConnect.h"
#include "live/model/LiveSessionListener.h"
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <charconv>

namespace norvalis {

LiveSession::LiveSession(ServiceDao* dao)
{
    if (dao)
        capture_ = std::make_unique<MeasurementCapture>(*dao);
}

LiveSession::~LiveSession()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (link_)
        link_->setDelegate(nullptr);
}

void LiveSession::initBlue(BluetoothConnect& link, BusinessCommunicationDelegate* delegate)
{
    link_ = &link;
    link.initBlue();
    link.setDelegate(delegate ? delegate : this);
}

void LiveSession::observeLinkState()
{
    NotificationCenter::defaultCenter().addObserver(this, kBlueViewNotification,
                                                    [this](const Notification& n) { getblueView(n); });
}

void LiveSession::didReceive7310Data(ReadingRecord record, bool success)
{
    model_.didReceive7310Data(record, success);
    if (listener_)
        listener_->readingPresented();
}

void LiveSession::getblueView(const Notification& notification)
{
    bluestate_ = stateOf(notification.text);
    if (listener_)
        listener_->linkStateChanged(bluestate_);
    else
        viewStatus(bluestate_);
}

int LiveSession::stateOf(const std::string& text)
{
    // Leading white space and a plus sign are read over, as a decimal integer text allows.
    const std::size_t start = std::min(text.find_first_not_of(" \t\n"), text.size());
    const char* first = text.data() + start;
    if (first != text.data() + text.size() && *first == '+')
        ++first;
    int state = 0;
    std::from_chars(first, text.data() + text.size(), state);
    return state;
}

} // namespace norvalis
