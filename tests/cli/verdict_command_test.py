#!/usr/bin/env python3
"""norvalis-cli decode, texts and measurements with --verdict: the reading judged against the
wiring rules' limits (for measurements, the verdict stored at capture, and with --rejudge today's
beside it), read back with Python's json module."""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

from texts_command_test import frame, rcd_auto

CLI = None

MEASURE_TABLE = ("CREATE TABLE measurefrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,recordId INTEGER, "
                 "dataName varchar(30), function varchar(30), parameters varchar(30), result varchar(30), "
                 "dateTime varchar(30), comments varchar(30), recordName varchar(30))")
RECORD_TABLE = ("CREATE TABLE recordfrom (dataId INTEGER PRIMARY KEY AUTOINCREMENT,company varchar(30), "
                "operators varchar(30), addres varchar(30), startTime varchar(30), endTime varchar(20), "
                "dates varchar(20), samples INTEGER, serial varchar(20), projectname varchar(30))")
FRAME_TABLE = ("CREATE TABLE captureframe(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
               "frame TEXT NOT NULL, receivedAt TEXT NOT NULL)")
VERDICT_TABLE = ("CREATE TABLE IF NOT EXISTS captureverdict(dataId INTEGER PRIMARY KEY REFERENCES measurefrom(dataId), "
                 "result TEXT NOT NULL, value TEXT NOT NULL, unit TEXT NOT NULL, limitText TEXT NOT NULL, "
                 "rule TEXT NOT NULL, note TEXT NOT NULL, settings TEXT NOT NULL)")


def voltage(mode, tenths):
    # voltage/phase mode 0 L-PE, 1 N-PE, 2 L-N; value in tenths of a volt; 50.0 Hz
    return frame("4", (mode, 0, 0, 0, 0), ((tenths, 0x11), (500, 0x01), (0, 0), (0, 0)))


def loop(zs_hundredths):
    # Loop L-PE, finished: Zs in hundredths of an ohm, the fault current 0.61 kA
    return frame("5", (0, 0, 0, 0, 0), ((zs_hundredths, 0x02), (61, 0x11), (0, 0), (0, 0)), test_state=0x04)


def rcd_x1(ms, rcd_type=0):
    # X1 at 30 mA, finished (test result bit), trip time in whole ms
    return frame("6", (2, 0, rcd_type, 0, 0), ((ms, 0x00), (125, 0x01), (0, 0), (50, 0)), test_state=0x04)


class VerdictCommands(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.folder.name, QT_QPA_PLATFORM="offscreen")

    def tearDown(self):
        self.folder.cleanup()

    def lines(self, *args, stdin=b""):
        done = subprocess.run([CLI, *args], input=stdin, capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]

    def test_decode_adds_the_verdict_of_each_frame(self):
        frames = [voltage(0, 2161), voltage(2, 2530), voltage(1, 2300), rcd_x1(301), rcd_x1(129, rcd_type=1)]
        text = "\n".join(f.hex() for f in frames) + "\nnot a frame\n"
        records = self.lines("decode", "--frame", "--verdict", stdin=text.encode())
        self.assertEqual(len(records), 6)
        self.assertEqual(records[0]["verdict"], {
            "result": "fail", "value": 216.1, "unit": "V", "limit": "216.2–253.0 V",
            "rule": "U L-PE 230 V +10 % / −6 %", "note": None})
        self.assertEqual(records[1]["verdict"]["result"], "pass")
        self.assertEqual(records[2]["verdict"], {"result": None, "value": None, "unit": "", "limit": None,
                                                 "rule": None, "note": None}, "N-PE has no limit")
        self.assertEqual((records[3]["verdict"]["result"], records[3]["verdict"]["rule"]),
                         ("fail", "RCD ×1 ≤ 300 ms"))
        self.assertEqual((records[4]["verdict"]["result"], records[4]["verdict"]["limit"]), ("fail", "130–500 ms"))
        self.assertIsNone(records[5]["verdict"]["result"], "a line that is not a frame")
        plain = self.lines("decode", "--frame", stdin=text.encode())
        self.assertNotIn("verdict", plain[0])
        self.assertEqual([{k: v for k, v in r.items() if k != "verdict"} for r in records], plain)

    def test_the_verdict_settings_are_set_with_the_settings_command(self):
        loop = frame("5", (0, 0, 0, 0, 0), ((110, 0x02), (61, 0x11), (0, 0), (0, 0)), test_state=0x04)
        text = (loop.hex() + "\n").encode()
        self.assertIsNone(self.lines("decode", "--frame", "--verdict", stdin=text)[0]["verdict"]["result"])
        for key, value in (("protectiveDevice", "B32"), ("breakingCapacity", "6")):
            done = subprocess.run([CLI, "settings", key, value], capture_output=True, env=self.env, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
        verdict = self.lines("decode", "--frame", "--verdict", stdin=text)[0]["verdict"]
        self.assertEqual((verdict["result"], verdict["rule"]), ("fail", "Zs ≤ 1.09 Ω (B32, 80 % of 1.37 Ω)"))
        self.assertEqual(verdict["value"], 1.1)
        self.assertEqual([(c["result"], c["rule"]) for c in verdict["checks"]], [("fail", "PFC ≤ 6.0 kA")])

    def test_texts_judges_the_auto_sequence_over_the_table(self):
        steps = [(300, 0x80), (300, 0x81), (28, 2), (31, 3), (41, 6), (14, 7)]  # ×½ steps did not trip
        data = rcd_auto(0, 0x40)
        for time, status in steps:
            data += rcd_auto(0, 0x40 | (status & 0x0F)) + rcd_auto(time, status)
        path = os.path.join(self.folder.name, "auto.bin")
        with open(path, "wb") as out:
            out.write(data)
        readings = self.lines("texts", "--verdict", path)
        last = readings[-1]["verdict"]
        self.assertEqual(last["result"], "fail")
        self.assertEqual([c["result"] for c in last["checks"]], ["pass", "pass", "pass", "pass", "fail", "pass"])
        self.assertEqual(last["checks"][4]["rule"], "RCD ×5 ≤ 40 ms")
        self.assertEqual(last["checks"][4]["value"], 41)
        # Four steps passed and two to come: no verdict yet; the failed step fails the sequence at once.
        self.assertIsNone(readings[8]["verdict"]["result"])
        self.assertEqual(readings[8]["verdict"]["checks"][3]["result"], "pass")
        self.assertEqual(readings[10]["verdict"]["result"], "fail")

    def test_the_x5_steps_are_judged_at_10_ma_and_not_from_300_ma(self):
        steps = [(300, 0x80), (300, 0x81), (28, 2), (31, 3), (12, 6), (41, 7)]
        for rated, name, count, results in ((6, "10mA", 6, ["pass", "pass", "pass", "pass", "pass", "fail"]),
                                            (2, "300mA", 4, ["pass", "pass", "pass", "pass", None, None])):
            with self.subTest(rated=name):
                data = rcd_auto(0, 0x40, rated) + b"".join(
                    rcd_auto(0, 0x40 | (status & 0x0F), rated) + rcd_auto(time, status, rated)
                    for time, status in steps[:count])
                path = os.path.join(self.folder.name, name + ".bin")
                with open(path, "wb") as out:
                    out.write(data)
                last = self.lines("texts", "--verdict", path)[-1]
                self.assertEqual([c["result"] for c in last["verdict"]["checks"]], results)
                self.assertEqual(last["verdict"]["result"], "fail" if rated == 6 else "pass")
        # The ×5 frame alone: its own step judged at 10 mA.
        alone = self.lines("decode", "--verdict", stdin=rcd_auto(41, 7, 6))[-1]
        self.assertEqual(alone["strF2Value"], "10mA")
        self.assertEqual(alone["verdict"]["checks"][5]["result"], "fail")
        self.assertEqual(alone["verdict"]["checks"][5]["rule"], "RCD ×5 ≤ 40 ms")

    def database(self, with_frames=True):
        """Three captures with their frames and the verdicts they were given (the loop under B16), and
        one from before frames and verdicts were kept; without frames, a database from before both."""
        documents = os.path.join(self.folder.name, "documents")
        os.makedirs(documents, exist_ok=True)
        with sqlite3.connect(os.path.join(documents, "norvalis.sqlite")) as db:
            db.execute(MEASURE_TABLE)
            db.execute(RECORD_TABLE)
            db.execute("INSERT INTO recordfrom (projectname, samples) VALUES ('Mill Lane', 4)")
            rows = [("S_1", "X1", "30.1ms"), ("S_2", "X1", "28ms"), ("S_3", "LOOP/PFC", "1.10Ω"),
                    ("S_4", "VOLTAGE/PHASE,Voltage", "230V")]
            for name, function, result in rows:
                db.execute("INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, "
                           "comments, recordName) VALUES (1, ?, ?, '', ?, '2026-12-18 10:11:12', ' ', 'Mill Lane')",
                           (name, function, result))
            if with_frames:
                db.execute(FRAME_TABLE)
                db.execute(VERDICT_TABLE)
                for data_id, kept in ((1, rcd_x1(301)), (2, rcd_x1(28)), (3, loop(110))):
                    db.execute("INSERT INTO captureframe VALUES (?, ?, '2026-12-18T10:11:12.000Z')",
                               (data_id, kept.hex()))
                db.executemany("INSERT INTO captureverdict VALUES (?, ?, ?, ?, ?, ?, ?, ?)", [
                    (1, "fail", "301", "ms", "≤ 300 ms", "RCD ×1 ≤ 300 ms", "", "rcdRatedCurrent=30"),
                    (2, "pass", "28", "ms", "≤ 300 ms", "RCD ×1 ≤ 300 ms", "", "rcdRatedCurrent=30"),
                    (3, "pass", "1.1", "Ω", "≤ 2.18 Ω", "Zs ≤ 2.18 Ω (B16, 80 % of 2.73 Ω)", "",
                     "protectiveDevice=B16\nrcdRatedCurrent=30")])
        return documents

    def test_measurements_give_the_verdict_stored_at_capture_and_rejudge_adds_todays(self):
        documents = self.database()
        done = subprocess.run([CLI, "settings", "protectiveDevice", "B32"], capture_output=True, env=self.env,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        listed = self.lines("measurements", "1", "--documents", documents, "--verdict")
        self.assertEqual([m["dataName"] for m in listed], ["S_1", "S_2", "S_3", "S_4"])
        self.assertEqual([m["verdict"] and m["verdict"]["result"] for m in listed], ["fail", "pass", "pass", None])
        self.assertEqual(listed[2]["verdict"], {
            "result": "pass", "value": 1.1, "unit": "Ω", "limit": "≤ 2.18 Ω",
            "rule": "Zs ≤ 2.18 Ω (B16, 80 % of 2.73 Ω)", "note": None,
            "settings": {"protectiveDevice": "B16", "rcdRatedCurrent": "30"}})
        self.assertIsNone(listed[3]["verdict"], "captured before verdicts were kept")
        self.assertNotIn("rejudged", listed[0])
        plain = self.lines("measurements", "1", "--documents", documents)
        self.assertEqual([{k: v for k, v in m.items() if k != "verdict"} for m in listed], plain)

        rejudged = self.lines("measurements", "1", "--documents", documents, "--rejudge")
        self.assertEqual([m["verdict"] for m in rejudged], [m["verdict"] for m in listed], "the stored one stays")
        self.assertEqual([m["rejudged"] and m["rejudged"]["result"] for m in rejudged], ["fail", "pass", "fail", None])
        self.assertEqual(rejudged[2]["rejudged"]["rule"], "Zs ≤ 1.09 Ω (B32, 80 % of 1.37 Ω)")

    def test_measurements_of_a_database_from_before_frames(self):
        listed = self.lines("measurements", "1", "--documents", self.database(with_frames=False), "--rejudge")
        self.assertEqual([(m["verdict"], m["rejudged"]) for m in listed], [(None, None)] * 4)

    def test_records_takes_no_verdict(self):
        done = subprocess.run([CLI, "records", "--verdict"], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"--verdict", done.stderr)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
