#!/usr/bin/python3
"""The norvalis program under a real X server, driven through its accessible names.

Starts its own Xvfb (a free display number) and a private D-Bus session with the
accessibility bus, runs norvalis on fresh documents and settings folders with the simulated
tester, and walks: capture a reading, open the left menu, Help, Safety Tips, back, back, close
the menu; then SIGTERM, which must end the program cleanly with the capture kept. A second
launch opens About and its visit button, with a stand-in browser that records what it was
given: the mail password must not reach it. A third walk uses the keyboard alone: capture,
the save form, back, save, the record list, the report, the export menu, Escape, the detail,
back; then Ctrl+Q. A screenshot of every screen passed is written to the folder given as the
second argument.
"""
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "bluez"))
from bluez_bus import BluezBus, TESTER  # noqa: E402

PROGRAM = None
CLI = None
SHOTS = None
TIMEOUT = 30
SCREEN = "1024x768x24"


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def start_session_bus(env):
    done = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                          capture_output=True, text=True, env=env, check=True)
    address, pid = done.stdout.split("\n")[:2]
    return address.strip(), int(pid)


class Desktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.xvfb, display = start_xvfb()
        cls.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS")}
        cls.env.update(DISPLAY=display, XDG_CONFIG_HOME=os.path.join(cls.folder.name, "config"),
                       XDG_RUNTIME_DIR=cls.folder.name, NO_AT_BRIDGE="0")
        address, cls.bus_pid = start_session_bus(cls.env)
        cls.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.update(cls.env)
        import pyatspi  # after the environment names the private bus and display
        cls.atspi = pyatspi
        pyatspi.Registry.getDesktop(0)  # starts the accessibility bus and registry before the program

    @classmethod
    def tearDownClass(cls):
        os.kill(cls.bus_pid, signal.SIGTERM)
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=10)
        cls.folder.cleanup()

    # Finding and acting ------------------------------------------------------------------------
    def application(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "norvalis" and app.get_process_id() == self.app.pid:
                return app
        return None

    def showing_where(self, test):
        """Every showing element that passes the test (given the node and its states), in tree
        order (front screens last)."""
        found = []

        def walk(node, depth):
            if node is None or depth > 25:
                return
            try:
                states = node.getState()
                if not states.contains(self.atspi.STATE_SHOWING):
                    return
                if test(node, states):
                    found.append(node)
                children = list(node)
            except Exception:
                return
            for child in children:
                walk(child, depth + 1)

        app = self.application()
        if app is not None:
            walk(app, 0)
        return found

    def showing(self, name, role=None):
        """Every showing element of that name (and role), in tree order (front screens last)."""
        return self.showing_where(lambda node, _: node.name == name and (role is None or node.getRoleName() == role))

    def wait_for(self, what, condition):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            result = condition()
            if result:
                return result
            self.assertIsNone(self.app.poll(), "norvalis ended while waiting for " + what)
            time.sleep(0.1)
        self.fail("timed out waiting for " + what)

    def front(self, name, role=None):
        return self.wait_for(name, lambda: (self.showing(name, role) or [None])[-1])

    def press(self, name):
        button = self.front(name, "push button")
        action = button.queryAction()
        self.assertEqual(action.getName(0), "Press")
        action.doAction(0)

    def centre(self, node):
        box = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def click_at(self, x, y):
        self.atspi.Registry.generateMouseEvent(x, y, self.atspi.MOUSE_B1C)

    def left_of(self, name):
        return self.front(name, "push button").queryComponent().getExtents(self.atspi.DESKTOP_COORDS).x

    def shot(self, name):
        time.sleep(0.5)  # the slide or presentation has ended
        path = os.path.join(SHOTS, "desktop-%s.png" % name)
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", path], check=True,
                       env=self.env, timeout=30)
        self.assertGreater(os.path.getsize(path), 1000)

    # The keyboard ------------------------------------------------------------------------------
    KEYS = {"Tab": 0xff09, "Return": 0xff0d, "Escape": 0xff1b, "Delete": 0xffff}

    def key(self, name):
        self.atspi.Registry.generateKeyboardEvent(self.KEYS[name], None, self.atspi.KEY_SYM)
        time.sleep(0.15)

    def focused(self):
        """The showing element that has the keyboard focus, or None."""
        found = self.showing_where(lambda _, states: states.contains(self.atspi.STATE_FOCUSED))
        return found[0] if found else None

    def tab_to(self, name, role="push button", most=30):
        """Presses Tab until the element of that name (and role) has the focus."""
        for _ in range(most):
            node = self.focused()
            if node is not None and node.name == name and node.getRoleName() == role:
                return node
            self.key("Tab")
        self.fail("Tab never reached %s %r" % (role, name))

    def open_settings(self, scale):
        """Opens the menu and clicks its Settings row; returns once the screen shows."""
        closed_x = self.left_of("Record")
        self.press("Information")
        self.wait_for("the menu to open", lambda: self.left_of("Record") > closed_x + 100)
        # Accessibility gives points; the pointer moves in pixels (the window sits at 0, 0).
        x, y = self.centre(self.front("Settings", "label"))
        self.click_at(int(x * float(scale)), int(y * float(scale)))
        self.front("Refresh", "push button")

    def measurements(self, database):
        if not os.path.exists(database):
            return 0
        with sqlite3.connect(database, timeout=5) as db:
            return db.execute("SELECT count(*) FROM measurefrom").fetchone()[0]

    def program_env(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # Under AddressSanitizer: the X keyboard library gives strndup buffers that end without a
        # zero (with their length), which the strict string check reports inside that library.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
        return env

    def capture(self, database, count, record=None):
        """Presses Record (or records the given way) until the database holds count captures
        (none before a reading came)."""
        def captured():
            (record or (lambda: self.press("Record")))()
            time.sleep(0.3)
            return self.measurements(database) >= count
        self.wait_for("capture %d in the database" % count, captured)

    def end(self):
        self.app.send_signal(signal.SIGTERM)
        try:
            out, err = self.app.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.app.kill()
            out, err = self.app.communicate()
        return err.decode(errors="replace")

    # A plain launch finds the paired tester through BlueZ ----------------------------------------
    def test_a_plain_launch_shows_the_paired_bluetooth_testers_readings(self):
        documents = os.path.join(self.folder.name, "bluetooth-documents")
        database = os.path.join(documents, "norvalis.sqlite")
        bluez = BluezBus()
        try:
            bluez.start("--feed", CLI + " simulate --scenario insulation --output -")
            self.app = subprocess.Popen([PROGRAM, "--documents", documents], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=bluez.env(self.program_env()))
            try:
                self.front("Information", "push button")
                self.capture(database, 1)
                self.wait_for("the connection message to go", lambda: not self.showing("Not Connected"))
                self.shot("bluetooth-live")

                bluez.control("DropLink", "string:" + TESTER, "boolean:true")  # out of reach
                self.front("Not Connected")
                self.shot("bluetooth-gone")
                bluez.control("SetProperty", "string:" + TESTER, "string:org.bluez.Device1", "string:Connected",
                              "variant:boolean:true")  # back in reach
                self.wait_for("the connection message to go again", lambda: not self.showing("Not Connected"))
                self.capture(database, 2)
            finally:
                err = self.end()
        finally:
            bluez.close()
        self.assertEqual(self.app.returncode, 0, err[-2000:])
        self.assertIn("accessory connected: QV7310 Tester (connection 1)", err)
        self.assertIn("bluez: device went away", err)
        self.assertEqual(err.count("accessory connected: QV7310 Tester (connection 1)"), 2, err[-2000:])

    def test_the_browser_the_about_screen_starts_does_not_inherit_the_mail_password(self):
        bin_folder = os.path.join(self.folder.name, "bin")
        os.makedirs(bin_folder, exist_ok=True)
        seen = os.path.join(self.folder.name, "browser-environment")
        with open(os.path.join(bin_folder, "xdg-open"), "w") as browser:
            browser.write("#!/bin/sh\n{ echo \"opened $*\"; env; } > '%s.part' && mv '%s.part' '%s'\n" % (seen, seen, seen))
        os.chmod(os.path.join(bin_folder, "xdg-open"), 0o755)
        env = {k: v for k, v in self.env.items() if k not in ("BROWSER", "DEFAULT_BROWSER")}
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NORVALIS_SMTP_PASSWORD="pw-about-9x",
                   PATH=bin_folder + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
        self.app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents",
                                     os.path.join(self.folder.name, "documents-about"), "--scale", "1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            closed_x = self.left_of("Record")
            self.press("Information")
            self.wait_for("the menu to open", lambda: self.left_of("Record") == closed_x + 270)
            self.click_at(*self.centre(self.front("About", "label")))
            self.press("Visit:www.norvalis.example")
            self.wait_for("the browser to start", lambda: os.path.exists(seen))
            self.shot("8-about")
        finally:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.communicate()
        with open(seen) as started:
            text = started.read()
        self.assertIn("opened https://www.norvalis.example/", text)
        self.assertNotIn("NORVALIS_SMTP_PASSWORD", text)
        self.assertNotIn("pw-about-9x", text)

    # The walk ---------------------------------------------------------------------------------
    def test_a_second_window_on_the_folder_says_so_and_ends_on_ok(self):
        documents = os.path.join(self.folder.name, "documents-twice")
        env = self.program_env()
        first = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", documents],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            self.app = first
            self.front("Information", "push button")
            self.app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", documents],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
            message = "Norvalis is already running on the documents folder %s." % documents
            self.front("Tips", "label")
            self.front(message, "label")
            self.shot("second-window")
            self.press("OK")
            out, err = self.app.communicate(timeout=30)
            self.assertEqual(self.app.returncode, 0, err.decode(errors="replace")[-2000:])
            self.assertIn(("norvalis: %s\n" % message).encode(), err)
            self.assertIsNone(first.poll(), "the first window goes on")
        finally:
            first.send_signal(signal.SIGTERM)
            first.communicate(timeout=30)
            if self.app is not first and self.app.poll() is None:
                self.app.kill()
                self.app.communicate()

    def test_settings_from_the_menu_at_two_scales_list_the_paired_tester_and_choose_a_scenario(self):
        for scale, name in (("1", "1x"), ("1.5", "1.5x")):
            with self.subTest(scale=scale):
                documents = os.path.join(self.folder.name, "documents-settings-" + name)
                bluez = BluezBus()
                try:
                    bluez.start("--feed", CLI + " simulate --scenario loop --output -")
                    self.app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", documents,
                                                 "--scale", scale], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                                env=bluez.env(self.program_env()))
                    try:
                        self.open_settings(scale)
                        self.front("QV7310 Tester", "push button")  # the paired tester of the stand-in, by name
                        self.shot("settings-" + name)
                        self.press("loop")
                        self.front("Connected: sim:loop", "label")
                        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "norvalis", "defaults.conf")
                        with open(settings, encoding="utf-8") as stored:
                            self.assertIn('accessory="sim:loop"', stored.read())
                        self.press("Back")
                        self.wait_for("the settings to close", lambda: not self.showing("Refresh", "push button"))
                    finally:
                        err = self.end()
                finally:
                    bluez.close()
                self.assertEqual(self.app.returncode, 0, err[-2000:])

    def test_walk_through_the_menu_and_quit_on_sigterm(self):
        documents = os.path.join(self.folder.name, "documents")
        database = os.path.join(documents, "norvalis.sqlite")
        env = self.program_env()
        captured = None
        # At 1x the points the walk measures are the pixels it clicks (a 768-pixel screen would
        # otherwise open the short layout at 1.25).
        self.app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", documents, "--scale", "1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            self.front("Information", "push button")

            # Until the first reading has arrived the record button has nothing to capture.
            self.capture(database, 1)
            captured = self.measurements(database)
            self.shot("1-live")

            # The record button moves with the live screen when the content slides.
            closed_x = self.left_of("Record")
            self.press("Information")
            self.wait_for("the menu to open", lambda: self.left_of("Record") == closed_x + 270)
            self.shot("2-menu")

            self.click_at(*self.centre(self.front("Help", "label")))
            self.front("Safety Tips", "push button")
            self.shot("3-help")

            self.press("Safety Tips")
            self.front("Safety Tips", "label")
            self.shot("4-safety-tips")

            self.press("Back")
            self.wait_for("the safety tips to close", lambda: not self.showing("Safety Tips", "label"))
            self.front("Bluetooth Connection Help", "push button")
            self.shot("5-help-again")

            self.press("Back")
            self.wait_for("the help to close", lambda: not self.showing("Bluetooth Connection Help"))
            self.assertEqual(self.left_of("Record"), closed_x + 270, "the menu is no longer open")
            self.shot("6-menu-again")

            # The visible strip of the live screen, right of the menu.
            window = self.showing("Norvalis")[0].queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
            self.click_at(window.x + window.width - 20, window.y + window.height // 2)
            self.wait_for("the menu to close", lambda: self.left_of("Record") == closed_x)
            self.shot("7-closed")
        finally:
            err = self.end()
        self.assertEqual(self.app.returncode, 0, err[-2000:])
        self.assertIn("quit on signal 15", err)
        self.assertEqual(self.measurements(database), captured, "a capture was lost")


    def test_walk_with_the_keyboard_alone_and_quit_on_ctrl_q(self):
        documents = os.path.join(self.folder.name, "documents-keys")
        database = os.path.join(documents, "norvalis.sqlite")
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_CONFIG_HOME=os.path.join(self.folder.name, "config-keys"))
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
        self.app = subprocess.Popen([PROGRAM, "--accessory", "sim", "--documents", documents],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            self.front("Record", "push button")

            # Capture: Enter on the record button, once a reading has arrived.
            self.tab_to("Record")

            self.capture(database, 1, lambda: self.key("Return"))
            captured = self.measurements(database)

            # The save form, and back without saving.
            self.tab_to("Save")
            self.key("Return")
            self.front("Save Record", "label")
            self.shot("k1-save-form")
            self.tab_to("Back")
            self.key("Return")
            self.wait_for("the form to close", lambda: not self.showing("Save Record", "label"))
            self.assertEqual(self.measurements(database), captured)

            # The form again (the keyboard is back on the bar button), and save.
            self.assertEqual(self.focused().name, "Save", "the keyboard went back to the bar button")
            self.key("Return")
            self.front("Save Record", "label")
            for _ in range(30):  # the form's own save button, right of its back button
                node = self.focused()
                if node is not None and node.name == "Save" and self.showing("Back", "push button"):
                    break
                self.key("Tab")
            self.key("Return")
            self.wait_for("the form to close", lambda: not self.showing("Save Record", "label"))

            # The record list: its row has the focus frame, Delete shows the row's button only.
            self.tab_to("History")
            self.key("Return")
            self.front("History", "label")
            self.tab_to("Records", "filler")
            self.key("Delete")
            self.front("Delete", "push button")
            self.shot("k2-record-list-delete")
            self.key("Escape")
            self.wait_for("the delete button to go", lambda: not self.showing("Delete", "push button"))
            self.assertTrue(self.showing("History", "label"), "Escape put away only the delete button")

            # The report, its export menu closed by Escape, a detail, and back.
            self.key("Return")
            self.front("Share", "push button")
            self.shot("k3-report")
            self.tab_to("Share")
            self.key("Return")
            self.front("Export to CSV", "push button")
            self.shot("k4-export-menu")
            self.key("Escape")
            self.wait_for("the menu to close", lambda: not self.showing("Export to CSV", "push button"))
            self.tab_to("Measurements", "filler")
            self.key("Return")
            self.front("Measurement detail", "filler")
            self.shot("k5-detail")
            self.tab_to("Back")
            self.key("Return")
            self.wait_for("the detail to close", lambda: not self.showing("Measurement detail", "filler"))
            self.front("Share", "push button")
            self.shot("k6-report-again")

            # Ctrl+Q ends the program at once, every capture stored.
            self.atspi.Registry.generateKeyboardEvent(37, None, self.atspi.KEY_PRESS)  # Control_L
            self.atspi.Registry.generateKeyboardEvent(24, None, self.atspi.KEY_PRESSRELEASE)  # q
            self.atspi.Registry.generateKeyboardEvent(37, None, self.atspi.KEY_RELEASE)
            out, err = self.app.communicate(timeout=30)
        finally:
            if self.app.poll() is None:
                self.app.kill()
                self.app.communicate()
        self.assertEqual(self.app.returncode, 0, err.decode(errors="replace")[-2000:])
        with sqlite3.connect(database, timeout=5) as db:
            self.assertEqual(db.execute("SELECT count(*) FROM recordfrom").fetchone()[0], 1)
        self.assertEqual(self.measurements(database), captured)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    CLI = sys.argv.pop(1)
    SHOTS = sys.argv.pop(1)
    os.makedirs(SHOTS, exist_ok=True)
    unittest.main(verbosity=2)
