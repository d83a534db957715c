#!/usr/bin/python3
"""The Settings screen's Team database section in the norvalis program under a real X server.

Uses the Xvfb, session bus and accessibility helpers of desktop_test.py. At two scales: the
keyboard alone (Tab from the top of the screen) reaches the URI field, which scrolls into view;
the section says the pushes are off; Enter stores a URI of a loopback port that accepts the
connection and never answers, and the state line shows what waits while the push goes on; Tab
reaches "Push now" and Enter presses it. A URI holding a password is refused and the password
never shows. Screenshots of the section go to the folder given as the third argument.
"""
import os
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_test  # noqa: E402

OFF = ("Off: saved records stay on this laptop only. To send them to the firm's PostgreSQL server too, "
       "type its URI above and press Enter.")
SECRET = "hunter2-Zq"


# Only this file's walks run (named team_...), not those of desktop_test it builds on.
class TeamSection(desktop_test.Desktop):
    def type_text(self, text):
        self.atspi.Registry.generateKeyboardEvent(0, text, self.atspi.KEY_STRING)
        time.sleep(0.3)

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def label_starting(self, prefix):
        def found():
            return [node for node in self.showing_where(lambda n, _: n.getRoleName() == "label" and
                                                        n.name.startswith(prefix))]
        deadline = time.monotonic() + desktop_test.TIMEOUT
        while time.monotonic() < deadline and not found():
            time.sleep(0.1)
        self.assertTrue(found(), "no label starting %r among %r" % (prefix, self.every_text()))
        return found()[-1]

    def every_text(self):
        return [node.name for node in self.showing_where(lambda n, _: n.getRoleName() == "label")] + \
               [self.text_of(node) for node in self.showing_where(lambda n, _: n.getRoleName() == "text")]

    def team_section_by_keyboard_at_two_scales(self):
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)  # the kernel takes the connections; nobody ever answers
        port = silent.getsockname()[1]
        try:
            for scale, name in (("1", "1x"), ("1.5", "1.5x")):
                with self.subTest(scale=scale):
                    self.walk(scale, name, port)
        finally:
            silent.close()

    def walk(self, scale, name, port):
        documents = os.path.join(self.folder.name, "documents-team-" + name)
        env = dict(self.program_env(), XDG_CONFIG_HOME=os.path.join(self.folder.name, "config-team-" + name))
        self.app = subprocess.Popen([desktop_test.PROGRAM, "--accessory", "sim", "--documents", documents,
                                     "--scale", scale], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        try:
            # One saved record, for the push to have something to send.
            self.capture(os.path.join(documents, "norvalis.sqlite"), 1)
            self.press("Save")
            self.front("Save Record", "label")
            self.press("Save")  # the form's, in front of the bar's
            self.wait_for("the form to close", lambda: not self.showing("Save Record", "label"))
            self.open_settings(scale)
            self.front(OFF, "label")

            field = self.tab_to("Server URI", "text", most=120)
            self.shot("team-off-" + name)
            self.type_text("postgresql://alice:%s@127.0.0.1:%d/team" % (SECRET, port))
            self.key("Return")
            self.label_starting("Refused: teamDatabase must not hold a password")
            self.assertEqual(self.text_of(field), "postgresql://alice@127.0.0.1:%d/team" % port)
            self.assertFalse([text for text in self.every_text() if SECRET in text])
            self.shot("team-refused-" + name)

            # Enter again stores what is left, and the push to the silent port starts.
            self.key("Return")
            self.front("pushes to 127.0.0.1:%d/team" % port, "label")
            self.label_starting("1 record waiting · pushing…")
            self.tab_to("Push now")
            self.key("Return")
            self.shot("team-pushing-" + name)
            settings = os.path.join(env["XDG_CONFIG_HOME"], "norvalis", "defaults.conf")
            with open(settings, encoding="utf-8") as stored:
                text = stored.read()
            self.assertIn("teamDatabase=\"postgresql://alice@127.0.0.1:%d/team\"" % port, text)
            self.assertNotIn(SECRET, text)
        finally:
            err = self.end()
        self.assertEqual(self.app.returncode, 0, err[-2000:])
        self.assertNotIn(SECRET, err)


if __name__ == "__main__":
    desktop_test.PROGRAM = sys.argv.pop(1)
    desktop_test.CLI = sys.argv.pop(1)
    desktop_test.SHOTS = sys.argv.pop(1)
    desktop_test.SCREEN = "1024x900x24"  # the whole window at 1.5x (852 pixels high)
    os.makedirs(desktop_test.SHOTS, exist_ok=True)
    loader = unittest.TestLoader()
    loader.testMethodPrefix = "team_"
    unittest.main(testLoader=loader, verbosity=2)
