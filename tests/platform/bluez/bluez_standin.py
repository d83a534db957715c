#!/usr/bin/python3
"""A stand-in for BlueZ on the bus at $DBUS_SYSTEM_BUS_ADDRESS, speaking BlueZ's own D-Bus API.

It owns org.bluez with an object manager at /, a profile manager at /org/bluez, an adapter
hci0 and three devices: a paired tester with the serial port profile, a paired headset without
it and an unpaired tester. Device1.ConnectProfile hands the registered Profile1's
NewConnection one end of a socket pair; the other end is the standard output of the --feed
command (none: the end is held open and silent). The tests steer it through
org.norvalis.StandIn at /standin: properties, failures, dropped links, the calls it received.
It prints "ready" once both names are owned, and stops its feeders on SIGTERM.
"""
import argparse
import json
import os
import shlex
import signal
import socket
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SPP = "00001101-0000-1000-8000-00805f9b34fb"
HEADSET_UUIDS = ["0000110b-0000-1000-8000-00805f9b34fb", "0000111e-0000-1000-8000-00805f9b34fb"]
PROPERTIES = "org.freedesktop.DBus.Properties"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
PROFILE_MANAGER = "org.bluez.ProfileManager1"
CONTROL = "org.norvalis.StandIn"

TESTER = "/org/bluez/hci0/dev_00_11_22_33_44_55"
HEADSET = "/org/bluez/hci0/dev_00_11_22_33_44_66"
UNPAIRED = "/org/bluez/hci0/dev_00_11_22_33_44_77"


class Failed(dbus.DBusException):
    def __init__(self, name, message):
        super().__init__(message, name=name)


class Node(dbus.service.Object):
    """An object with BlueZ interfaces and their properties."""

    def __init__(self, world, path, interfaces):
        super().__init__(world.bus, path)
        self.world = world
        self.path = path
        self.interfaces = interfaces

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.interfaces[interface][name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.interfaces.get(interface, {})

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        self.change(interface, name, value)

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def change(self, interface, name, value):
        self.interfaces[interface][name] = value
        self.PropertiesChanged(interface, {name: value}, [])


class Device(Node):
    def __init__(self, world, path, address, alias, paired, uuids):
        super().__init__(world, path, {DEVICE: {
            "Address": address, "Alias": alias, "Name": alias, "Paired": dbus.Boolean(paired),
            "Trusted": dbus.Boolean(paired), "Connected": dbus.Boolean(False),
            "UUIDs": dbus.Array(uuids, signature="s"), "Adapter": dbus.ObjectPath("/org/bluez/hci0")}})
        self.failure = None

    @dbus.service.method(DEVICE, in_signature="s", async_callbacks=("reply", "error"))
    def ConnectProfile(self, uuid, reply, error):
        self.world.record("ConnectProfile", self.path)
        props = self.interfaces[DEVICE]
        profile = self.world.profiles.get(uuid.lower())
        if self.failure:
            error(Failed(*self.failure))
        elif not props["Paired"]:
            error(Failed("org.bluez.Error.Failed", "Device not paired"))
        elif uuid.lower() not in [u.lower() for u in props["UUIDs"]] or profile is None:
            error(Failed("org.bluez.Error.NotAvailable", "Operation currently not available"))
        elif self.path in self.world.links:
            error(Failed("org.bluez.Error.AlreadyConnected", "Already Connected"))
        else:
            self.world.link(self, profile, reply, error)

    @dbus.service.method(DEVICE, in_signature="s")
    def DisconnectProfile(self, uuid):
        self.world.record("DisconnectProfile", self.path)
        self.world.unlink(self.path)


class Adapter(Node):
    pass


class ProfileManager(dbus.service.Object):
    def __init__(self, world):
        super().__init__(world.bus, "/org/bluez")
        self.world = world

    @dbus.service.method(PROFILE_MANAGER, in_signature="osa{sv}", sender_keyword="sender")
    def RegisterProfile(self, path, uuid, options, sender=None):
        plain = {str(k): bool(v) if isinstance(v, dbus.Boolean) else str(v) for k, v in options.items()}
        self.world.record("RegisterProfile", str(path), {"uuid": str(uuid), "options": plain})
        if uuid.lower() in self.world.profiles:
            raise Failed("org.bluez.Error.AlreadyExists", "Already Exists")
        self.world.profiles[uuid.lower()] = (str(sender), str(path))

    @dbus.service.method(PROFILE_MANAGER, in_signature="o", sender_keyword="sender")
    def UnregisterProfile(self, path, sender=None):
        self.world.record("UnregisterProfile", str(path))
        for uuid, owner in list(self.world.profiles.items()):
            if owner == (str(sender), str(path)):
                del self.world.profiles[uuid]


class Root(dbus.service.Object):
    def __init__(self, world):
        super().__init__(world.bus, "/")
        self.world = world

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        self.world.record("GetManagedObjects", "/")
        return {node.path: node.interfaces for node in self.world.nodes.values()}

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OBJECT_MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class Control(dbus.service.Object):
    def __init__(self, world):
        super().__init__(world.bus, "/standin")
        self.world = world

    @dbus.service.method(CONTROL, out_signature="s")
    def Calls(self):
        return json.dumps(self.world.calls)

    @dbus.service.method(CONTROL, in_signature="sssv")
    def SetProperty(self, path, interface, name, value):
        self.world.nodes[path].change(interface, name, value)

    @dbus.service.method(CONTROL, in_signature="sss")
    def SetFailure(self, path, name, message):
        self.world.nodes[path].failure = (name, message) if name else None

    @dbus.service.method(CONTROL, in_signature="sb")
    def DropLink(self, path, disconnected):
        """Closes the far end of the device's link; with disconnected, Connected turns false too."""
        self.world.unlink(path, disconnected)

    @dbus.service.method(CONTROL, in_signature="s")
    def RemoveDevice(self, path):
        self.world.unlink(path, True)
        node = self.world.nodes.pop(path)
        node.remove_from_connection()
        self.world.root.InterfacesRemoved(path, list(node.interfaces))

    @dbus.service.method(CONTROL, out_signature="i")
    def Links(self):
        return len(self.world.links)


class World:
    def __init__(self, bus, feed, adapter, powered):
        self.bus = bus
        self.feed = feed
        self.calls = []
        self.profiles = {}  # uuid -> (owner, path)
        self.links = {}  # device path -> (feeder process or None, held socket or None)
        self.root = Root(self)
        self.manager = ProfileManager(self)
        self.control = Control(self)
        self.nodes = {}
        if adapter:
            self.nodes["/org/bluez/hci0"] = Adapter(self, "/org/bluez/hci0", {ADAPTER: {
                "Address": "00:AA:BB:CC:DD:01", "Name": "stand-in", "Alias": "stand-in",
                "Powered": dbus.Boolean(powered)}})
        for path, address, alias, paired, uuids in (
                (TESTER, "00:11:22:33:44:55", "QV7310 Tester", True, [SPP]),
                (HEADSET, "00:11:22:33:44:66", "Headset", True, HEADSET_UUIDS),
                (UNPAIRED, "00:11:22:33:44:77", "QV7310 Spare", False, [SPP])):
            self.nodes[path] = Device(self, path, address, alias, paired, uuids)

    def record(self, method, path, details=None):
        self.calls.append({"method": method, "path": path, "time": time.monotonic(), **(details or {})})

    def link(self, device, profile, reply, error):
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
        feeder = None
        held = None
        if self.feed:
            feeder = subprocess.Popen(self.feed, stdout=ours.fileno(), stdin=subprocess.DEVNULL)
            ours.close()
        else:
            held = ours
        self.links[device.path] = (feeder, held)
        device.change(DEVICE, "Connected", dbus.Boolean(True))
        owner, path = profile
        target = self.bus.get_object(owner, path, introspect=False)
        fd = dbus.types.UnixFd(theirs)
        theirs.close()

        def failed(exception):
            self.unlink(device.path, True)
            error(Failed("org.bluez.Error.Failed", "NewConnection failed: %s" % exception))
        target.NewConnection(dbus.ObjectPath(device.path), fd, dbus.Dictionary({}, signature="sv"),
                             dbus_interface="org.bluez.Profile1", reply_handler=reply, error_handler=failed)

    def unlink(self, path, disconnected=True):
        feeder, held = self.links.pop(path, (None, None))
        if feeder is not None:
            feeder.terminate()
            feeder.wait()
        if held is not None:
            held.close()
        if disconnected and path in self.nodes and DEVICE in self.nodes[path].interfaces:
            self.nodes[path].change(DEVICE, "Connected", dbus.Boolean(False))

    def stop(self):
        for path in list(self.links):
            self.unlink(path, False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--feed", default="", help="the command whose standard output feeds a link")
    parser.add_argument("--no-adapter", action="store_true")
    parser.add_argument("--powered-off", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
    world = World(bus, shlex.split(args.feed), not args.no_adapter, not args.powered_off)
    names = [dbus.service.BusName("org.bluez", bus), dbus.service.BusName(CONTROL, bus)]
    loop = GLib.MainLoop()

    def stop(*_):
        world.stop()
        loop.quit()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    bus.call_on_disconnection(lambda _: stop())
    print("ready", flush=True)
    loop.run()
    del names


if __name__ == "__main__":
    sys.exit(main())
