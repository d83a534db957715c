#!/usr/bin/env python3
"""norvalis-cli testers against a system bus that takes the connection and never answers."""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

CLI = None
LIMIT = 3  # seconds the open waits for the bus's first answer


class SilentBus:
    """A unix socket that accepts every connection and keeps it open, unread and unanswered."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        self.held = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        try:
            while True:
                self.held.append(self.listener.accept()[0])
        except OSError:
            pass  # closed

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        for held in self.held:
            held.close()


class SilentBusTesters(unittest.TestCase):
    def test_testers_says_the_bus_does_not_answer_and_exits_as_without_a_bus(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "system_bus_socket")
            bus = SilentBus(path)
            self.addCleanup(bus.close)
            address = "unix:path=" + path
            env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address, XDG_CONFIG_HOME=os.path.join(folder, "config"))
            start = time.monotonic()
            done = subprocess.run([CLI, "testers", "--serial-folder", os.path.join(folder, "by-id")],
                                  capture_output=True, text=True, env=env, timeout=15)
            took = time.monotonic() - start
            self.assertTrue(bus.held, "the program never connected to the bus")
            self.assertEqual((done.returncode, done.stdout), (0, ""))
            self.assertEqual(done.stderr, "norvalis-cli testers: Bluetooth: system bus at %s does not answer "
                                          "(nothing in %d s)\n" % (address, LIMIT))
            self.assertGreaterEqual(took, LIMIT - 0.1)
            self.assertLess(took, LIMIT + 7)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
