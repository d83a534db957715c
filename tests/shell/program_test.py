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

    def test_first_launch_creates_the_database(self):
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", self.documents, "--screen", "375x667"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        database = os.path.join(self.documents, "norvalis.sqlite")
        defaults = os.path.join(self.folder.name, "config", "norvalis", "defaults.conf")
        expected = ["measurefrom", "recordfrom"]
        try:
            # The file appears on open, before the tables are made: wait for the tables themselves.
            deadline = time.monotonic() + 30
            while self.tables(database) != expected and app.poll() is None:
                self.assertLess(time.monotonic(), deadline, "the tables did not appear")
                time.sleep(0.05)
            self.assertIsNone(app.poll(), "the program ended early")
        finally:
            app.terminate()
            app.communicate(timeout=30)
        self.assertEqual(self.tables(database), expected)
        with open(defaults, encoding="utf-8") as stored:
            self.assertIn("firstiZan", stored.read())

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
