#include "team/TeamPusher.h"

#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "storage/ServiceDao.h"
#include "team/TeamPush.h"
#include "team/TeamUri.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <thread>

namespace norvalis {

namespace {

// The push's UTC time as the local "HH:mm".
std::string localClock(const std::string& utc)
{
    const QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("HH:mm")).toStdString() : std::string();
}

} // namespace

// What a push thread hands back. The pusher lets go of it when it is destroyed, so a thread
// still waiting for a silent server finds no one to tell and simply ends.
struct TeamPusher::Shared {
    QPointer<TeamPusher> owner;
};

TeamPusher::TeamPusher(std::filesystem::path database, std::function<std::optional<std::string>()> uri, QObject* parent)
    : QObject(parent), database_(std::move(database)), uri_(std::move(uri)), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TeamPusher::pushNow);
}

TeamPusher::TeamPusher(QObject* parent)
    : TeamPusher(DocumentsFolder::path() / ServiceDao::kFileName,
                 [] { return UserDefaults::standardUserDefaults().stringForKey(TeamUri::kSettingKey); }, parent)
{
}

TeamPusher::~TeamPusher()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    shared_->owner = nullptr;
}

void TeamPusher::start()
{
    NotificationCenter::defaultCenter().addObserver(this, kSavedNotification, [this](const Notification&) { pushNow(); });
    timer_.start();
    pushNow();
}

void TeamPusher::pushNow()
{
    const std::optional<std::string> uri = uri_();
    state_.configured = uri && !uri->empty();
    if (!state_.configured) {
        emit stateChanged();
        return;
    }
    if (state_.pushing) {
        again_ = true;
        return;
    }
    state_.pushing = true;
    emit stateChanged();
    // The thread owns copies of all it needs; it reports through queued calls to this object's
    // thread, which are dropped once the pusher is gone.
    std::thread([shared = shared_, database = database_, text = *uri, previous = state_] {
        auto report = [&shared](TeamPushState state) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shared, state] {
                    if (shared->owner)
                        shared->owner->finished(state);
                },
                Qt::QueuedConnection);
        };
        TeamPushState state = previous;
        ServiceDao dao(database);
        const TeamPush::Result result =
            TeamPush::run(dao, TeamUri::parse(text), {}, [&](std::size_t waiting, const std::string& lastPush) {
                state.waiting = waiting;
                state.lastPush = localClock(lastPush);
                report(state); // still pushing: the count shows while the server is awaited
            });
        state.pushing = false;
        state.waiting = result.waiting;
        state.lastPush = localClock(result.lastPush);
        state.problem = result.problem;
        if (state.problem.empty() && !result.refused.empty())
            state.problem = "the server refused record " + result.refused.front().globalId + ": " +
                            result.refused.front().reason;
        if (!state.problem.empty() && state.problem != previous.problem)
            Log::line("team push: " + state.problem);
        report(state);
    }).detach();
}

void TeamPusher::finished(const TeamPushState& state)
{
    state_ = state;
    emit stateChanged();
    if (state_.pushing || !again_)
        return;
    again_ = false;
    pushNow();
}

} // namespace norvalis
