#!/usr/bin/env python3
"""norvalis-cli with BlueZ: texts over the bluez accessory, and the testers listing."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "bluez"))
from bluez_bus import BluezBus  # noqa: E402

CLI = None


class BluezCommands(unittest.TestCase):
    def setUp(self):
        self.bus = BluezBus()
        self.folder = tempfile.TemporaryDirectory()
        self.env = self.bus.env(dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.folder.name, "config")))

    def tearDown(self):
        self.bus.close()
        self.folder.cleanup()

    def run_cli(self, *args, env=None):
        return subprocess.run([CLI, *args], capture_output=True, text=True, env=env or self.env, timeout=60)

    def test_texts_and_decode_over_bluez_show_the_simulated_readings(self):
        # texts runs in the documents program; decode is handed over to it when given a link.
        for command in ("texts", "decode"):
            with self.subTest(command=command):
                self.bus.start("--feed", CLI + " simulate --scenario insulation --output -")
                done = self.run_cli(command, "--accessory", "bluez", "--count", "3")
                self.bus.stop()
                self.assertEqual(done.returncode, 0, done.stderr)
                readings = [json.loads(line) for line in done.stdout.splitlines()]
                self.assertEqual(len(readings), 3)
                self.assertTrue(all(reading["strfunction"] for reading in readings), readings)
                self.assertIn("accessory connected: QV7310 Tester (connection 1)", done.stderr)

    def test_testers_lists_the_serial_port_profile_devices_and_the_serial_ports(self):
        by_id = os.path.join(self.folder.name, "by-id")
        os.mkdir(by_id)
        os.symlink("/dev/null", os.path.join(by_id, "usb-FTDI_FT232R_Tester_A1-if00-port0"))
        os.symlink(os.path.join(self.folder.name, "gone"), os.path.join(by_id, "usb-unplugged"))
        serial = {"kind": "serial", "name": "usb-FTDI_FT232R_Tester_A1-if00-port0",
                  "path": os.path.join(by_id, "usb-FTDI_FT232R_Tester_A1-if00-port0"), "device": "/dev/null",
                  "uri": "serial:" + os.path.join(by_id, "usb-FTDI_FT232R_Tester_A1-if00-port0") + "@9600"}

        done = self.run_cli("testers", "--serial-folder", by_id)
        self.assertEqual(done.returncode, 0)
        self.assertEqual([json.loads(line) for line in done.stdout.splitlines()], [serial])
        self.assertEqual(done.stderr,
                         "norvalis-cli testers: Bluetooth: BlueZ is not running (no org.bluez on the system bus)\n")

        self.bus.start()
        self.bus.control("SetProperty", "string:" + "/org/bluez/hci0/dev_00_11_22_33_44_55",
                         "string:org.bluez.Device1", "string:Connected", "variant:boolean:true")
        done = self.run_cli("testers", "--serial-folder", by_id)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, "")
        self.assertEqual([json.loads(line) for line in done.stdout.splitlines()], [
            {"kind": "bluetooth", "name": "QV7310 Tester", "address": "00:11:22:33:44:55", "paired": True,
             "connected": True, "uri": "bluez:00:11:22:33:44:55"},
            {"kind": "bluetooth", "name": "QV7310 Spare", "address": "00:11:22:33:44:77", "paired": False,
             "connected": False, "uri": "bluez:00:11:22:33:44:77"},
            serial])

    def test_testers_without_a_bus_or_a_folder_still_answers(self):
        env = dict(self.env, DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + os.path.join(self.folder.name, "no-bus"))
        for folder in (os.path.join(self.folder.name, "missing"), "/etc/passwd"):
            with self.subTest(folder=folder):
                done = self.run_cli("testers", "--serial-folder", folder, env=env)
                self.assertEqual((done.returncode, done.stdout), (0, ""))
                self.assertRegex(done.stderr, r"^norvalis-cli testers: Bluetooth: no system bus at .*\n$")
        self.assertEqual(self.run_cli("testers", "--bogus").returncode, 2)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()
