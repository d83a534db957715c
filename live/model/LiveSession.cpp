/*
 * Passes each reading to the display model, then to the verdict, then to the listener, and keeps
 * the latest link state. Readings arrive through the delegate set in initBlue, link states through
 * a notification that has to be subscribed to separately.
 */
#include "live/model/LiveSession.h"

#include "frame/NumberText.h"
#include "link/BluetoothConnect.h"
#include "live/model/LiveSessionListener.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "verdict/VerdictDefaults.h"

#include <algorithm>

namespace norvalis {

LiveSession::LiveSession(ServiceDao* dao)
{
    if (dao)
        capture_ = std::make_unique<MeasurementCapture>(*dao);
}

LiveSession::~LiveSession()
{
    // The observer and the delegate can both point at this session, so they are removed before it
    // goes. The link handler must still exist here.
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

void LiveSession::judgeBySettings()
{
    // The revision is noted before the settings are read, so a change in between is seen as new at
    // the next reading.
    settingsRevision_ = UserDefaults::standardUserDefaults().revision();
    verdict_.setJudge(VerdictDefaults::judge());
}

void LiveSession::followSettings()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.refresh();
    if (defaults.revision() != *settingsRevision_)
        judgeBySettings();
}

void LiveSession::didReceive7310Data(ReadingRecord record, bool success)
{
    if (settingsRevision_)
        followSettings();
    // A capture keeps the frame text of the reading the display shows.
    if (capture_ && link_)
        capture_->frameReceived(link_->lastFrameText());
    model_.didReceive7310Data(record, success);
    // The verdict is given the model after it has presented this reading, and the listener is
    // called once both are up to date.
    verdict_.present(record, model_);
    if (listener_)
        listener_->readingPresented();
}

void LiveSession::viewStatus(int state)
{
    model_.viewStatus(state);
    if (state == 0)
        verdict_.clear();
}

void LiveSession::getblueView(const Notification& notification)
{
    bluestate_ = stateOf(notification.text);
    // A listener takes over the display change and has to call viewStatus itself; without one it
    // is applied here.
    if (listener_)
        listener_->linkStateChanged(bluestate_);
    else
        viewStatus(bluestate_);
}

int LiveSession::stateOf(const std::string& text)
{
    // Leading white space and a plus sign are read over, as a decimal integer text allows.
    const std::size_t start = std::min(text.find_first_not_of(" \t\n"), text.size());
    // Blank text gives a start equal to its size, hence an empty view and state 0; " +2" gives 2.
    const char* first = text.data() + start;
    if (first != text.data() + text.size() && *first == '+')
        ++first;
    return NumberText::leading<int>(std::string_view(first, static_cast<std::size_t>(text.data() + text.size() - first))).value_or(0);
}

} // namespace norvalis
