#pragma once

#include "platform/accessory/ChannelBackend.h"
#include "platform/accessory/bluez/BluezObjects.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QDBusPendingCall;
class QDBusServiceWatcher;

namespace norvalis {

class BluezProfile;

// bluez[:ADDRESS]: a paired tester reached through BlueZ on the system bus, with no root and no
// rfcomm binding. It registers one serial-port-profile client of ours, asks BlueZ to connect a
// tester (Device1.ConnectProfile) and reads the socket BlueZ hands over; it never writes to it.
// Without ADDRESS it takes the first paired tester that connects. The device's end of stream,
// its Connected turning false or its removal is a disconnect; it connects again as soon as the
// device is connected or reappears, else after a back-off from kFirstRetry doubling to
// kLongestRetry, one ConnectProfile at a time. BlueZ missing, no adapter or a powered-off
// adapter is one log line, and it waits for org.bluez to come (back) or the adapter to be powered.
class BluezAccessoryBackend : public QObject, public ChannelBackend {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};
    static constexpr const char* kProfileName = "Norvalis";
    struct Timing {
        std::chrono::milliseconds firstRetry;
        std::chrono::milliseconds longestRetry;
        std::chrono::milliseconds quickestAttempt; // the least time between two attempts
    };
    static constexpr Timing kTiming{kFirstRetry, kLongestRetry, kFirstRetry};

    // Factory of the "bluez" scheme: argument empty or a device address AA:BB:CC:DD:EE:FF.
    static std::unique_ptr<AccessoryBackend> create(const std::string& argument, std::string* error = nullptr);
    static void registerScheme();

    // address: the one device to take ("" any paired tester), upper case.
    explicit BluezAccessoryBackend(std::string address, Timing timing = kTiming);
    ~BluezAccessoryBackend() override;

    std::string uri() const override;
    // The connected device's alias, and its address as the identity that keeps its connection ID.
    std::string name() const override;
    std::string deviceIdentity() const override;
    // The tester's link carries its frames one way.
    bool hasSpaceAvailable() const override { return false; }
    long write(const std::uint8_t*, std::size_t) override { return -1; }

private Q_SLOTS:
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    using Device = BluezObjects::Device;

    void watch() override;
    void detached() override;
    bool openBus();
    void bluezOwnerChanged(const QString& oldOwner, const QString& newOwner);
    void bluezAppeared();
    void bluezVanished();
    void objectsLoaded(const QDBusPendingCall& call);
    void registerProfile();
    void profileRegistered(const QDBusPendingCall& call);
    void tryConnect();
    void tryConnectSoon();
    void connectProfile(const Device& device);
    void connectAnswered(const QDBusPendingCall& call);
    bool accept(const std::string& devicePath, int fd);
    void disconnectionRequested(const std::string& devicePath);
    void profileReleased();
    bool wanted(const Device& device) const;
    bool reportAdapter();
    void scheduleRetry();
    void noteProblem(const std::string& problem);
    template <typename Handler>
    void whenAnswered(const QDBusPendingCall& call, Handler handler);

    std::string address_;
    Timing timing_;
    QDBusConnection bus_{QString()};
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    std::unique_ptr<BluezProfile> profile_;
    QString profilePath_;
    BluezObjects objects_;
    unsigned long generation_ = 0; // counts org.bluez's comings; answers of an earlier one are dropped
    bool objectsKnown_ = false;
    bool registering_ = false;
    bool registered_ = false;
    bool connecting_ = false; // a ConnectProfile is in flight
    std::size_t nextCandidate_ = 0;
    Device current_; // the device whose socket is attached
    QTimer retryTimer_;
    QElapsedTimer sinceAttempt_;
    std::chrono::milliseconds backoff_;
    std::string lastProblem_; // logged once until it changes
};

} // namespace norvalis
