/*
 * Gives tests a BlueZ they can control: a dbus-daemon of its own, whose address is published as
 * the system bus, and a Python script on it that plays BlueZ. The daemon comes up first, then the
 * environment variable, then the script, which gets no address argument and inherits the variable.
 * Tests steer the script and read its recorded calls through blocking calls on a separate
 * connection. The variable is process-wide, so only one instance can be in use at a time.
 */
#include "tests/platform/bluez/BluezStandIn.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>

#include <cstdlib>

namespace norvalis::test {

namespace {
// Bounds each single wait here; the destructor has two, so it can take up to 40 s.
constexpr int kStartTimeoutMs = 20000;
constexpr const char* kStandInScript = NORVALIS_SOURCE_DIR "/tests/platform/bluez/bluez_standin.py";
} // namespace

BluezStandIn::BluezStandIn(QStringList options, bool startNow) : options_(std::move(options))
{
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the child process that terminate() reaches, and its
    // address arrives on standard output, where it is read below.
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    daemon_.setStandardErrorFile(QProcess::nullDevice()); // its notes on fd limits
    daemon_.start();
    if (daemon_.waitForReadyRead(kStartTimeoutMs))
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    if (startNow)
        start();
}

BluezStandIn::~BluezStandIn()
{
    // The script goes before the bus it is connected to, and the control connection is closed
    // while the daemon still runs.
    stop();
    if (!controlName_.isEmpty())
        QDBusConnection::disconnectFromBus(controlName_);
    daemon_.terminate();
    daemon_.waitForFinished(kStartTimeoutMs);
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

QStringList BluezStandIn::simulatorFeed()
{
    // The command with its arguments is a single option value, so its spaces do not split it here.
    return {QStringLiteral("--feed"), QStringLiteral(NORVALIS_CLI " simulate --output -")};
}

bool BluezStandIn::start()
{
    standIn_.setProgram(QStringLiteral("/usr/bin/python3"));
    standIn_.setArguments(QStringList{QString(kStandInScript)} + options_);
    standIn_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standIn_.start();
    // True only if the first line printed within the limit is "ready"; a timeout or other output
    // gives false.
    return standIn_.waitForReadyRead(kStartTimeoutMs) && standIn_.readLine().trimmed() == "ready";
}

void BluezStandIn::stop()
{
    // Lets the destructor follow a test that has already called stop().
    if (standIn_.state() == QProcess::NotRunning)
        return;
    standIn_.terminate();
    standIn_.waitForFinished(kStartTimeoutMs);
}

QVariant BluezStandIn::control(const QString& method, const QVariantList& arguments)
{
    if (controlName_.isEmpty()) {
        // Qt keeps connection names for the whole process, and a reused name would return the
        // existing connection, so each instance takes a new number.
        static int made = 0;
        controlName_ = QStringLiteral("standin-control-%1").arg(++made);
        QDBusConnection::connectToBus(address_, controlName_);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.norvalis.StandIn"), QStringLiteral("/standin"),
                                                       QStringLiteral("org.norvalis.StandIn"), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection(controlName_).call(call, QDBus::Block, kStartTimeoutMs);
    // A reply without arguments gives an invalid QVariant.
    return reply.arguments().value(0);
}

QJsonArray BluezStandIn::calls()
{
    // The list travels as JSON text; text that does not parse gives an empty array, which count()
    // reports as 0.
    return QJsonDocument::fromJson(control(QStringLiteral("Calls"), {}).toString().toUtf8()).array();
}

int BluezStandIn::count(const QString& method, const QString& path)
{
    int found = 0;
    // Fetches the whole list anew on each count; an empty path matches every device.
    for (const auto& call : calls())
        if (call[QStringLiteral("method")] == method && (path.isEmpty() || call[QStringLiteral("path")] == path))
            ++found;
    return found;
}

void BluezStandIn::setDeviceProperty(const QString& path, const QString& name, const QVariant& value)
{
    // The QDBusVariant wrapper sends the value as a D-Bus variant, so one method can take a
    // property of any type.
    control(QStringLiteral("SetProperty"),
            {path, QStringLiteral("org.bluez.Device1"), name, QVariant::fromValue(QDBusVariant(value))});
}

void BluezStandIn::setAdapterPowered(bool powered)
{
    control(QStringLiteral("SetProperty"), {QStringLiteral("/org/bluez/hci0"), QStringLiteral("org.bluez.Adapter1"),
                                            QStringLiteral("Powered"), QVariant::fromValue(QDBusVariant(powered))});
}

void BluezStandIn::setFailure(const QString& path, const QString& name, const QString& message)
{
    control(QStringLiteral("SetFailure"), {path, name, message});
}

void BluezStandIn::dropLink(const QString& path, bool disconnected)
{
    // With true the device's Connected property turns false as well; with false only the link
    // closes.
    control(QStringLiteral("DropLink"), {path, disconnected});
}

void BluezStandIn::removeDevice(const QString& path)
{
    control(QStringLiteral("RemoveDevice"), {path});
}

} // namespace norvalis::test
