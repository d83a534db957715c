/*
 * Obtains a tester's socket from BlueZ through asynchronous calls and signals on the system bus.
 * watch() opens the bus and subscribes; after each arrival of org.bluez come GetManagedObjects,
 * RegisterProfile and ConnectProfile, in that order. The socket takes a separate path, through the
 * profile's callback into accept(), and may arrive before ConnectProfile is answered. Signals keep
 * objects_ current and can bring an attempt forward, while failures and lost links go through
 * scheduleRetry() back to tryConnect(). There the flags decide whether to register, to connect or
 * to do nothing.
 */
#include "platform/accessory/bluez/BluezAccessoryBackend.h"

#include "platform/Log.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "platform/accessory/bluez/BluezProfile.h"
#include "platform/accessory/bluez/SystemBus.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace norvalis {

namespace {
// BlueZ may take long to page a device and open the channel.
constexpr int kConnectTimeoutMs = 60000;
constexpr int kCallTimeoutMs = 10000;

// Falls back to the error's name when the message is empty, so the log line still says something.
std::string reason(const QDBusError& error)
{
    return (error.message().isEmpty() ? error.name() : error.message()).toStdString();
}
} // namespace

std::unique_ptr<AccessoryBackend> BluezAccessoryBackend::create(const std::string& argument, std::string* error)
{
    // Six pairs of hex digits joined by colons, in either case. An empty argument skips the check
    // and stands for any paired tester.
    static const QRegularExpression kAddress(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    const QString address = QString::fromStdString(argument);
    if (!address.isEmpty() && !kAddress.match(address).hasMatch()) {
        if (error)
            *error = "bluez: takes a device address AA:BB:CC:DD:EE:FF or nothing, got \"" + argument + "\"";
        return nullptr;
    }
    // Upper case is what wanted() compares with, so "aa:bb:cc:dd:ee:ff" finds the same device as
    // its upper-case form.
    return std::make_unique<BluezAccessoryBackend>(address.toUpper().toStdString());
}

void BluezAccessoryBackend::registerScheme()
{
    AccessoryBackendRegistry::registerScheme("bluez", &BluezAccessoryBackend::create);
}

BluezAccessoryBackend::BluezAccessoryBackend(std::string address, Timing timing)
    : address_(std::move(address)), timing_(timing), backoff_(timing.firstRetry)
{
    // Has to come before the first reply or signal is read, as Qt can unpack the nested maps only
    // once their types are registered.
    BluezObjects::registerTypes();
    retryTimer_.setSingleShot(true);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, [this] { tryConnect(); });
}

BluezAccessoryBackend::~BluezAccessoryBackend()
{
    // Unanswered calls are dropped with their watchers, before the bus goes.
    qDeleteAll(findChildren<QDBusPendingCallWatcher*>());
    watcher_.reset();
    // The object leaves the bus while profile_ is still alive, as the members are destroyed only
    // after this body. bus_ starts without a name, so a backend that was never watched closes
    // nothing.
    if (profile_)
        bus_.unregisterObject(profilePath_);
    if (!bus_.name().isEmpty())
        SystemBus::close(bus_);
}

std::string BluezAccessoryBackend::uri() const
{
    return address_.empty() ? "bluez" : "bluez:" + address_;
}

std::string BluezAccessoryBackend::name() const
{
    // Reads current_, which accept() fills and detached() empties, so the name is meaningful only
    // while a device is attached.
    return current_.alias.empty() ? current_.address : current_.alias;
}

std::string BluezAccessoryBackend::deviceIdentity() const
{
    return "bluez:" + current_.address;
}

void BluezAccessoryBackend::watch()
{
    // If the bus cannot be used, it ends here: no timer is armed and no signal is subscribed to.
    if (openBus())
        bluezAppeared();
}

bool BluezAccessoryBackend::openBus()
{
    std::string error;
    bus_ = SystemBus::open(QStringLiteral("norvalis-bluez"), &error);
    if (!bus_.isConnected()) {
        noteProblem(error + "; Bluetooth stays off");
        return false;
    }
    // BlueZ delivers the connection as a file descriptor inside a bus message, so without this
    // capability no socket could ever arrive.
    if (!(bus_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        noteProblem("the system bus cannot pass file descriptors; Bluetooth stays off");
        return false;
    }
    // The count is shared by all backends of the process, so each opening exports its profile
    // under a path of its own: profile1, then profile2.
    static unsigned long profiles = 0;
    profilePath_ = QStringLiteral("/org/norvalis/bluez/profile%1").arg(++profiles);
    BluezProfile::Callbacks callbacks;
    callbacks.connected = [this](const std::string& device, int fd) { return accept(device, fd); };
    callbacks.disconnectionRequested = [this](const std::string& device) { disconnectionRequested(device); };
    callbacks.released = [this] { profileReleased(); };
    profile_ = std::make_unique<BluezProfile>(std::move(callbacks));
    profile_->exportOn(bus_, profilePath_);

    watcher_ = std::make_unique<QDBusServiceWatcher>(BluezObjects::kService, bus_,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                         bluezOwnerChanged(oldOwner, newOwner);
                     });
    // Subscribed before bluezAppeared() asks for the object list, so a change that follows the
    // list is not missed. Signals that come before the list are ignored by the slots, since the
    // list already contains what they tell.
    const QString service = BluezObjects::kService;
    bus_.connect(service, QStringLiteral("/"), BluezObjects::kObjectManagerInterface, QStringLiteral("InterfacesAdded"),
                 this, SLOT(onInterfacesAdded(QDBusMessage)));
    bus_.connect(service, QStringLiteral("/"), BluezObjects::kObjectManagerInterface,
                 QStringLiteral("InterfacesRemoved"), this, SLOT(onInterfacesRemoved(QDBusMessage)));
    // The empty path matches every object: PropertiesChanged is sent by the adapter or device
    // concerned, unlike the two signals above, which come from the root object.
    bus_.connect(service, QString(), BluezObjects::kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QDBusMessage)));
    return true;
}

// Runs handler(call) once the call is answered, unless org.bluez went or came in between or
// the backend is gone.
template <typename Handler>
void BluezAccessoryBackend::whenAnswered(const QDBusPendingCall& call, Handler handler)
{
    // Being a child of this object, the watcher can be found and deleted by the destructor while
    // its call is still unanswered.
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    // The lambda keeps the generation of the time of the call. Say a call goes out in generation 1
    // and BlueZ restarts: vanishing makes it 2, appearing 3, and the late answer is discarded
    // because 1 is not 3. Its watcher is deleted all the same.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, watcher, handler, generation = generation_] {
                         watcher->deleteLater();
                         if (generation == generation_)
                             (this->*handler)(*watcher);
                     });
}

void BluezAccessoryBackend::bluezOwnerChanged(const QString& oldOwner, const QString& newOwner)
{
    // A change from one owner straight to another runs both branches, and in this order, so the
    // old state is gone before the new list is asked for.
    if (!oldOwner.isEmpty())
        bluezVanished();
    if (!newOwner.isEmpty())
        bluezAppeared();
}

void BluezAccessoryBackend::bluezAppeared()
{
    // Also sets aside the answer to a list request that is still open, so only the newest one is
    // loaded.
    ++generation_;
    QDBusMessage call = QDBusMessage::createMethodCall(BluezObjects::kService, QStringLiteral("/"),
                                                       BluezObjects::kObjectManagerInterface,
                                                       QStringLiteral("GetManagedObjects"));
    whenAnswered(bus_.asyncCall(call, kCallTimeoutMs), &BluezAccessoryBackend::objectsLoaded);
}

void BluezAccessoryBackend::bluezVanished()
{
    // Answers still under way no longer count from here on, which is why the in-flight flags must
    // be cleared by hand: their handlers will not run to do it.
    ++generation_;
    objectsKnown_ = registering_ = registered_ = connecting_ = false;
    objects_.clear();
    detach("BlueZ stopped");
    // Stopped after detach(), because detached() arms this timer and there is nothing to connect
    // to until org.bluez returns.
    retryTimer_.stop();
    noteProblem(std::string(BluezObjects::kNotRunning) + "; waiting for it");
}

void BluezAccessoryBackend::objectsLoaded(const QDBusPendingCall& call)
{
    const QDBusPendingReply<BluezObjects::ManagedObjects> reply = call;
    if (reply.isError()) {
        // No retry is needed in this case, as the service watcher calls bluezAppeared() when
        // org.bluez gets an owner.
        if (BluezObjects::notRunning(reply.error())) {
            noteProblem(std::string(BluezObjects::kNotRunning) + "; waiting for it");
        } else {
            noteProblem("cannot list the Bluetooth devices (" + reason(reply.error()) + ")");
            scheduleRetry();
        }
        return;
    }
    objects_.load(reply.value());
    // From here on the signal slots act on what they receive, and tryConnect() may go ahead.
    objectsKnown_ = true;
    if (reportAdapter())
        tryConnect();
}

// Logs what keeps Bluetooth off; true when an adapter is powered.
bool BluezAccessoryBackend::reportAdapter()
{
    const BluezObjects::AdapterState state = objects_.adapterState();
    if (state == BluezObjects::AdapterState::PoweredOn)
        return true;
    const bool none = state == BluezObjects::AdapterState::None;
    noteProblem(BluezObjects::adapterProblem(state) + (none ? "; waiting for one" : "; waiting for it to be powered on"));
    return false;
}

void BluezAccessoryBackend::registerProfile()
{
    // Keeps a single registration in flight, however often tryConnect() comes by. The answer or
    // the end of BlueZ clears registering_.
    if (registering_ || registered_)
        return;
    registering_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(BluezObjects::kService, BluezObjects::kProfileManagerPath,
                                                       BluezObjects::kProfileManagerInterface,
                                                       QStringLiteral("RegisterProfile"));
    const QVariantMap options{{QStringLiteral("Role"), QStringLiteral("client")},
                              {QStringLiteral("Name"), QString(kProfileName)},
                              {QStringLiteral("AutoConnect"), true}};
    call << QVariant::fromValue(QDBusObjectPath(profilePath_)) << QString(BluezObjects::kSerialPortUuid) << options;
    whenAnswered(bus_.asyncCall(call, kCallTimeoutMs), &BluezAccessoryBackend::profileRegistered);
}

void BluezAccessoryBackend::profileRegistered(const QDBusPendingCall& call)
{
    registering_ = false;
    const QDBusPendingReply<> reply = call;
    // AlreadyExists counts as success, since the profile is then in place. After another error the
    // retry timer leads back through tryConnect(), which finds registered_ false and registers
    // again.
    if (reply.isError() && reply.error().name() != QStringLiteral("org.bluez.Error.AlreadyExists")) {
        noteProblem("cannot register the serial port profile (" + reason(reply.error()) + ")");
        scheduleRetry();
        return;
    }
    registered_ = true;
    tryConnect();
}

bool BluezAccessoryBackend::wanted(const Device& device) const
{
    // The address from BlueZ is put in upper case to match address_, which is stored that way. An
    // empty address_ accepts each device that passes tester().
    return device.tester() && (address_.empty() || QString::fromStdString(device.address).toUpper().toStdString() == address_);
}

// Asks BlueZ to connect the next wanted device, when nothing is connected or in flight. A
// tester that is already connected is asked first.
void BluezAccessoryBackend::tryConnect()
{
    // reportAdapter() stands last because it may log: the adapter is mentioned only when nothing
    // else holds the attempt back.
    if (!objectsKnown_ || present() || connecting_ || !reportAdapter())
        return;
    if (!registered_) {
        registerProfile(); // a ConnectProfile before it would be dropped at once
        return;
    }
    std::vector<Device> candidates;
    // Checks the device's own adapter, as reportAdapter() is content with one powered adapter
    // while the device may belong to another that is off.
    for (const Device& device : objects_.serialPortDevices())
        if (wanted(device) && objects_.adapterPowered(device.adapter))
            candidates.push_back(device);
    if (candidates.empty())
        return; // until a tester is paired, appears or is powered
    std::stable_partition(candidates.begin(), candidates.end(), [](const Device& d) { return d.connected; });
    // The attempt replaces a pending retry; connectAnswered() arms the timer again if no socket
    // comes.
    retryTimer_.stop();
    // The counter runs on from one attempt to the next, so a tester that fails does not keep the
    // others waiting. With three candidates the places picked are 0, 1, 2 and then 0 again. The
    // list is not empty here, so the division is defined.
    connectProfile(candidates[nextCandidate_++ % candidates.size()]);
}

// An event that may let a device connect (it connected, appeared, was paired, its adapter was
// powered): try now, though never sooner than quickestAttempt after the last attempt, so a
// device that flickers cannot make a busy loop.
void BluezAccessoryBackend::tryConnectSoon()
{
    const std::chrono::milliseconds quickest = timing_.quickestAttempt;
    // Before the first attempt the clock is not valid, and the full interval is assumed to have
    // passed, so that attempt starts at once.
    const auto since = sinceAttempt_.isValid() ? std::chrono::milliseconds(sinceAttempt_.elapsed()) : quickest;
    if (since >= quickest)
        tryConnect();
    else if (!retryTimer_.isActive() || retryTimer_.remainingTime() > (quickest - since).count())
        retryTimer_.start(quickest - since);
}

void BluezAccessoryBackend::connectProfile(const Device& device)
{
    // Set before the call goes out and cleared by connectAnswered() or bluezVanished(); in
    // between, neither tryConnect() nor scheduleRetry() does anything.
    connecting_ = true;
    sinceAttempt_.start();
    QDBusMessage call = QDBusMessage::createMethodCall(BluezObjects::kService, QString::fromStdString(device.path),
                                                       BluezObjects::kDeviceInterface, QStringLiteral("ConnectProfile"));
    call << QString(BluezObjects::kSerialPortUuid);
    whenAnswered(bus_.asyncCall(call, kConnectTimeoutMs), &BluezAccessoryBackend::connectAnswered);
}

void BluezAccessoryBackend::connectAnswered(const QDBusPendingCall& call)
{
    connecting_ = false;
    const QDBusPendingReply<> reply = call;
    if (present())
        return; // the socket came (an error then is only BlueZ saying it is connected already)
    if (reply.isError())
        noteProblem("cannot connect the tester (" + reason(reply.error()) + "), retrying");
    // Reached without an error too: BlueZ may report success while no socket has been accepted,
    // and the timer then makes sure of another attempt.
    scheduleRetry();
}

bool BluezAccessoryBackend::accept(const std::string& devicePath, int fd)
{
    // Refuses a socket when one is already attached, when the path is not in objects_, or when the
    // device is not wanted. That matters because BlueZ can also bring connections this backend did
    // not ask for.
    const Device* device = objects_.device(devicePath);
    if (present() || !device || !wanted(*device))
        return false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A copy, since the entry in objects_ may be changed or erased while the socket is in use. It
    // is made before attach(), so name() and deviceIdentity() already answer for this device when
    // the channel comes up.
    current_ = *device;
    // The next loss starts again from the shortest wait, and a problem logged before this
    // connection may be logged once more.
    backoff_ = timing_.firstRetry;
    lastProblem_.clear();
    retryTimer_.stop();
    attach(fd);
    return true;
}

void BluezAccessoryBackend::disconnectionRequested(const std::string& devicePath)
{
    // A request for a device other than the attached one changes nothing.
    if (present() && devicePath == current_.path)
        detach("BlueZ asked to disconnect");
}

// BlueZ dropped our profile (it is shutting down, or it was unregistered): register again.
void BluezAccessoryBackend::profileReleased()
{
    // With the flag down, the next tryConnect() registers the profile before it asks for a
    // connection.
    registered_ = false;
    detach("profile released by BlueZ");
    scheduleRetry();
}

void BluezAccessoryBackend::detached()
{
    current_ = Device{};
    scheduleRetry();
}

void BluezAccessoryBackend::scheduleRetry()
{
    // Neither case needs the timer: connectAnswered() schedules once the call is answered, and
    // detached() does so when the link is lost.
    if (connecting_ || present())
        return;
    // With the default timing the waits are 1, 2, 4, 8 and 16 s, then 30 s, as the doubled 32 is
    // cut to the limit.
    retryTimer_.start(backoff_);
    backoff_ = std::min(backoff_ * 2, timing_.longestRetry);
}

void BluezAccessoryBackend::onInterfacesAdded(const QDBusMessage& message)
{
    // Before the object list is loaded a signal has nothing to update. The two arguments needed
    // are the object's path and its interfaces.
    if (!objectsKnown_ || message.arguments().size() < 2)
        return;
    const std::string path = qvariant_cast<QDBusObjectPath>(message.arguments().at(0)).path().toStdString();
    objects_.addInterfaces(path, qdbus_cast<BluezObjects::Interfaces>(message.arguments().at(1)));
    tryConnectSoon();
}

void BluezAccessoryBackend::onInterfacesRemoved(const QDBusMessage& message)
{
    if (!objectsKnown_ || message.arguments().size() < 2)
        return;
    const std::string path = qvariant_cast<QDBusObjectPath>(message.arguments().at(0)).path().toStdString();
    objects_.removeInterfaces(path, message.arguments().at(1).toStringList());
    // Looks the device up again after the removal, because an object can lose some other interface
    // and still be a device; the link is then kept.
    if (present() && path == current_.path && !objects_.device(path))
        detach("device removed");
    // Called for its log line alone, in case the adapter was what went away.
    reportAdapter();
}

void BluezAccessoryBackend::onPropertiesChanged(const QDBusMessage& message)
{
    if (!objectsKnown_ || message.arguments().size() < 2)
        return;
    const std::string path = message.path().toStdString();
    const QString interface = message.arguments().at(0).toString();
    const Device* before = objects_.device(path);
    // These are copied out as plain values because before points into objects_, and
    // changeProperties() alters that same entry. Compared afterwards through the pointer, old and
    // new would be equal.
    const bool wasWanted = before && wanted(*before);
    const bool wasConnected = before && before->connected;
    // One slot serves adapters and devices: for a device's path adapterPowered() is false both
    // times, and for an adapter's path the device pointers are null.
    const bool wasPowered = objects_.adapterPowered(path);
    objects_.changeProperties(path, interface, qdbus_cast<QVariantMap>(message.arguments().at(1)));

    const Device* after = objects_.device(path);
    // Catches a link that BlueZ reports as down, without waiting for the socket to show it.
    if (after && present() && path == current_.path && !after->connected)
        detach("device disconnected");
    const bool nowWanted = after && wanted(*after);
    // Only a change for the better starts an attempt: the device became wanted, a wanted one
    // became connected, or the adapter was switched on. A new alias on a tester already wanted
    // starts nothing.
    if ((nowWanted && (!wasWanted || (after->connected && !wasConnected))) || (!wasPowered && objects_.adapterPowered(path)))
        tryConnectSoon();
    else if (wasPowered && !objects_.adapterPowered(path))
        reportAdapter();
}

void BluezAccessoryBackend::noteProblem(const std::string& problem)
{
    // Retries repeat the same failure, so only a text that differs from the last one is logged.
    // accept() empties lastProblem_, which starts this afresh.
    if (problem == lastProblem_)
        return;
    lastProblem_ = problem;
    Log::line(uri() + ": " + problem);
}

} // namespace norvalis
