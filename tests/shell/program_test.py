#!/usr/bin/env python3
"""The norvalis program: its command line, no display, and a first launch under offscreen Qt."""
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None


class NorvalisProgram(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.documents = os.path.join(self.folder.name, "documents")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.folder.name, "config")
        # A plain launch looks for Bluetooth testers: never on the machine's own bus.
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.folder.name, "no-system-bus")

    def tearDown(self):
        self.folder.cleanup()

    def run_program(self, *args, env=None):
        return subprocess.run([PROGRAM, *args], capture_output=True, env=env or self.env, timeout=60)

    def test_without_a_display_says_so_in_one_line(self):
        cases = [self.env, dict(self.env, QT_QPA_PLATFORM="xcb"), dict(self.env, QT_QPA_PLATFORM="wayland")]
        for env in cases:
            with self.subTest(platform=env.get("QT_QPA_PLATFORM")):
                done = self.run_program("--accessory", "sim", env=env)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                lines = done.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("no display", lines[0])

    def test_an_unreachable_display_is_one_line_too(self):
        done = self.run_program(env=dict(self.env, DISPLAY=":97531"))
        self.assertEqual(done.returncode, 2)
        self.assertEqual(len(done.stderr.decode().splitlines()), 1, done.stderr)

    def test_bad_options(self):
        for args in (["--bogus"], ["--screen"], ["--screen", "wide"], ["--accessory", "nosuch:thing"]):
            with self.subTest(args=args):
                done = self.run_program(*args, env=dict(self.env, QT_QPA_PLATFORM="offscreen"))
                self.assertEqual(done.returncode, 2)
                self.assertNotEqual(done.stderr, b"")

    def test_every_refused_screen_or_scale_gives_one_message_and_the_usage(self):
        usage = self.run_program("--help").stdout.decode()
        for option, values, message in (
                ("--screen", ["10x10", "99999x99999", "239x568", "320x1367", "wide", "320x"],
                 "norvalis: --screen takes WIDTHxHEIGHT in points, 240-1024 x 320-1366"),
                ("--scale", ["0", "9", "big", "1.5x"], "norvalis: --scale takes a factor from 0.5 to 4, e.g. 1.5")):
            for value in values + [None]:
                with self.subTest(option=option, value=value):
                    args = [option] if value is None else [option, value]
                    done = self.run_program(*args, env=dict(self.env, QT_QPA_PLATFORM="offscreen"))
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stderr.decode(), message + "\n" + usage)

    def logged(self, prefix, *args, env=None):
        """The first log line that starts with prefix; the program is ended once it came."""
        app = subprocess.Popen([PROGRAM, "--documents", self.documents, *args], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env or dict(self.env, QT_QPA_PLATFORM="offscreen"))
        try:
            for line in app.stderr:
                if line.startswith(prefix.encode()):
                    return line.decode().strip()
            return None
        finally:
            app.terminate()
            app.communicate(timeout=30)

    def scale_logged(self, *args, env=None):
        """The factor the program logs at start."""
        return self.logged("window ", *args, env=env)

    def test_a_plain_launch_uses_the_setting_accessory_else_bluez(self):
        self.assertRegex(self.logged("bluez:"), r"^bluez: no system bus at unix:path=.*no-system-bus")
        capture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "captures",
                               "tour.hex")
        defaults = os.path.join(self.folder.name, "config", "norvalis", "defaults.conf")
        os.makedirs(os.path.dirname(defaults), exist_ok=True)
        for value, line in (("replay:%s@max" % capture, "accessory connected: replay:"),
                            ("  nosuch:thing   replay:%s@max " % capture, "accessory connected: replay:"),
                            ("nosuch:thing", "setting accessory: --accessory nosuch:thing: unknown accessory scheme")):
            with self.subTest(value=value):
                with open(defaults, "w", encoding="utf-8") as out:
                    out.write('accessory="%s"\n' % value)
                self.assertIsNotNone(self.logged(line))
        # --accessory still comes first.
        self.assertIsNotNone(self.logged("accessory connected: replay:", "--accessory", "replay:" + capture))

    def test_the_window_scale_is_asked_fitted_or_set(self):
        self.assertEqual(self.scale_logged("--scale", "2.25"), "window scale 2.25")
        fitted = self.scale_logged()
        self.assertRegex(fitted, r"^window 320x(568|480) at \d+(\.\d*)?(: 320x568 would open at \d+(\.\d*)?)?$")
        factor = float(fitted.split()[3].rstrip(":"))
        self.assertGreaterEqual(factor, 1.0)
        self.assertEqual(factor * 8, int(factor * 8))
        # A smaller window asked for fits more times, and keeps its layout.
        small = self.scale_logged("--screen", "240x320")
        self.assertRegex(small, r"^window 240x320 at [\d.]+$")
        self.assertGreater(float(small.split()[-1]), factor)
        defaults = os.path.join(self.folder.name, "config", "norvalis", "defaults.conf")
        os.makedirs(os.path.dirname(defaults), exist_ok=True)
        with open(defaults, "w", encoding="utf-8") as out:
            out.write("scale=3\n")
        self.assertEqual(self.scale_logged(), "window scale 3")
        self.assertEqual(self.scale_logged("--scale", "1"), "window scale 1")
        os.remove(defaults)
        self.assertEqual(self.scale_logged(env=dict(self.env, QT_QPA_PLATFORM="offscreen", QT_SCALE_FACTOR="1.25")),
                         "window scale: QT_SCALE_FACTOR 1.25")

    def test_help(self):
        done = self.run_program("--help")
        self.assertEqual(done.returncode, 0)
        self.assertIn(b"--accessory", done.stdout)

    def tables(self, database):
        if not os.path.exists(database):
            return []
        with sqlite3.connect(database, timeout=5) as db:
            return [row[0] for row in db.execute(
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")]

    def wait_while_running(self, app, condition, failure):
        """Waits until the condition holds, the program still running."""
        deadline = time.monotonic() + 30
        while not condition() and app.poll() is None:
            self.assertLess(time.monotonic(), deadline, failure)
            time.sleep(0.05)
        self.assertIsNone(app.poll(), "the program ended early")

    def test_first_launch_creates_the_database(self):
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", self.documents, "--screen", "375x667"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        database = os.path.join(self.documents, "norvalis.sqlite")
        defaults = os.path.join(self.folder.name, "config", "norvalis", "defaults.conf")
        expected = ["captureframe", "captureverdict", "measurefrom", "recordfrom", "recordglobalid"]
        try:
            # The file appears on open, before the tables are made: wait for the tables themselves.
            self.wait_while_running(app, lambda: self.tables(database) == expected, "the tables did not appear")
        finally:
            app.terminate()
            app.communicate(timeout=30)
        self.assertEqual(self.tables(database), expected)
        with open(defaults, encoding="utf-8") as stored:
            self.assertIn("firstiZan", stored.read())

    def start(self, *args):
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        return subprocess.Popen([PROGRAM, "--documents", self.documents, *args],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)

    def test_a_capture_that_cannot_be_read_is_a_log_line_and_not_connected(self):
        os.mkdir(os.path.join(self.folder.name, "folder"))
        cases = {
            "missing": (os.path.join(self.folder.name, "missing.bin"), "cannot read the capture (No such file"),
            "folder": (os.path.join(self.folder.name, "folder"), "cannot read the capture (Is a directory)"),
        }
        defaults = os.path.join(self.folder.name, "config", "norvalis", "defaults.conf")
        for name, (path, logged) in cases.items():
            with self.subTest(name):
                app = self.start("--accessory", "replay:" + path)
                try:
                    self.wait_while_running(app, lambda: os.path.exists(defaults), "the link state was not stored")
                    time.sleep(0.5)
                    self.assertIsNone(app.poll(), "the program ended")
                finally:
                    app.terminate()
                    _, err = app.communicate(timeout=30)
                self.assertIn(logged, err.decode())
                with open(defaults, encoding="utf-8") as stored:
                    self.assertIn("bluestate=0", stored.read().splitlines())
                os.remove(defaults)

    def test_a_fifo_without_a_writer_does_not_hold_up_start_up(self):
        fifo = os.path.join(self.folder.name, "live.bin")
        os.mkfifo(fifo)
        app = self.start("--accessory", "replay:" + fifo)
        database = os.path.join(self.documents, "norvalis.sqlite")
        try:
            self.wait_while_running(app, lambda: self.tables(database) == ["captureframe", "captureverdict", "measurefrom", "recordfrom", "recordglobalid"],
                                    "start-up did not finish")
        finally:
            app.terminate()
            app.communicate(timeout=30)

    def lines_until(self, app, text):
        """The standard error lines of a running program, up to the first holding the text."""
        lines = []
        for line in app.stderr:
            lines.append(line.decode(errors="replace"))
            if text in lines[-1]:
                break
        return lines

    def test_one_window_per_documents_folder_and_the_lock_goes_with_the_window(self):
        database = os.path.join(self.documents, "norvalis.sqlite")
        message = "Norvalis is already running on the documents folder %s." % self.documents
        first = self.start("--accessory", "sim")
        try:
            self.wait_while_running(first, lambda: len(self.tables(database)) == 5, "start-up did not finish")
            second = self.start("--accessory", "sim")
            try:
                lines = self.lines_until(second, "already running")
                self.assertEqual(lines[-1], "norvalis: " + message + "\n")
            finally:
                # It waits for its "Tips" to be answered (desktop_test presses its OK).
                second.terminate()
                _, err = second.communicate(timeout=30)
            self.assertEqual(second.returncode, 0, err[-2000:])
            self.assertIsNone(first.poll(), "the first window goes on")
        finally:
            first.kill()  # dies: the kernel releases the lock
            first.communicate(timeout=30)
        third = self.start("--accessory", "sim")
        try:
            lines = self.lines_until(third, "状态:")
            self.assertTrue(lines and "状态:" in lines[-1], lines)
            self.assertFalse(any("already running" in line for line in lines), lines)
            self.assertIsNone(third.poll())
        finally:
            third.terminate()
            third.communicate(timeout=30)

    def test_sigint_and_sigterm_end_the_program_cleanly(self):
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number.name):
                app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", self.documents],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
                # A first log line says main() runs: from there on a signal is held until the loop
                # can take it.
                self.assertNotEqual(app.stderr.readline(), b"", "the program ended early")
                app.send_signal(number)
                _, err = app.communicate(timeout=30)
                self.assertEqual(app.returncode, 0, err[-2000:])
                self.assertIn(b"quit on signal %d" % number, err)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
