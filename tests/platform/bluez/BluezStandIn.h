#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace norvalis::test {

// A private dbus-daemon, named to this process as its system bus, with the BlueZ stand-in
// (bluez_standin.py) on it and a connection of the test's own that steers the stand-in.
class BluezStandIn {
public:
    static constexpr const char* kTester = "/org/bluez/hci0/dev_00_11_22_33_44_55";
    static constexpr const char* kHeadset = "/org/bluez/hci0/dev_00_11_22_33_44_66";
    static constexpr const char* kUnpaired = "/org/bluez/hci0/dev_00_11_22_33_44_77";

    // options: the stand-in's own ("--feed", "CMD", "--powered-off"...); started unless told not to.
    explicit BluezStandIn(QStringList options = {}, bool start = true);
    ~BluezStandIn();
    BluezStandIn(const BluezStandIn&) = delete;
    BluezStandIn& operator=(const BluezStandIn&) = delete;

    // The simulated tester feeding every link.
    static QStringList simulatorFeed();

    bool start();
    void stop();
    const QString& busAddress() const { return address_; }

    // The calls BlueZ received, oldest first: {"method", "path", "time", ...}.
    QJsonArray calls();
    int count(const QString& method, const QString& path = QString());
    void setDeviceProperty(const QString& path, const QString& name, const QVariant& value);
    void setAdapterPowered(bool powered);
    void setFailure(const QString& path, const QString& name, const QString& message);
    // Closes the far end of the link; with disconnected, the device's Connected turns false too.
    void dropLink(const QString& path, bool disconnected);
    void removeDevice(const QString& path);

private:
    QVariant control(const QString& method, const QVariantList& arguments);

    QStringList options_;
    QProcess daemon_;
    QProcess standIn_;
    QString address_;
    QString controlName_;
};

} // namespace norvalis::test
