"""A private dbus-daemon given to programs as their system bus, with the BlueZ stand-in on it."""
import os
import signal
import subprocess

STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bluez_standin.py")
TESTER = "/org/bluez/hci0/dev_00_11_22_33_44_55"


class BluezBus:
    def __init__(self):
        done = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                              capture_output=True, text=True, check=True)
        address, pid = done.stdout.split("\n")[:2]
        self.address = address.strip()
        self.pid = int(pid)
        self.standin = None

    def env(self, base):
        return dict(base, DBUS_SYSTEM_BUS_ADDRESS=self.address)

    def start(self, *options):
        """Starts the stand-in (options such as "--feed", "CMD") and waits until it owns org.bluez."""
        self.standin = subprocess.Popen(["/usr/bin/python3", STANDIN, *options], stdout=subprocess.PIPE,
                                        env=self.env(os.environ))
        if self.standin.stdout.readline().strip() != b"ready":
            raise RuntimeError("the BlueZ stand-in did not start")

    def control(self, method, *arguments):
        """Calls the stand-in's control interface through dbus-send (arguments as "type:value")."""
        return subprocess.run(["dbus-send", "--bus=" + self.address, "--print-reply", "--dest=org.norvalis.StandIn",
                               "/standin", "org.norvalis.StandIn." + method, *arguments],
                              capture_output=True, text=True, check=True, timeout=30).stdout

    def stop(self):
        if self.standin is not None:
            self.standin.terminate()
            self.standin.wait(timeout=30)
            self.standin.stdout.close()
            self.standin = None

    def close(self):
        self.stop()
        os.kill(self.pid, signal.SIGTERM)
