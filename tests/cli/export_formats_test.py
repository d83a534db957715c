#!/usr/bin/env python3
"""norvalis-cli export --json and --rfc4180, read back with Python's json and csv modules and
compared with what the database holds (read with Python's sqlite3)."""
import csv
import io
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

from texts_command_test import frame
from verdict_command_test import FRAME_TABLE, MEASURE_TABLE, RECORD_TABLE, VERDICT_TABLE, rcd_x1

CLI = None

RECORD = ("Tarsel, \"Elektro\"", "Olvan", "Corvella 3\nupstairs", "2026-12-18 10:11:12", "2026-12-18 ",
          "10:11:12", 3, "QV-7310-0042", "Mill Lane Ω")
# The verdicts the first two were given at capture (the third predates verdicts).
VERDICTS = [(1, "fail", "301", "ms", "≤ 300 ms", "RCD ×1 ≤ 300 ms", "", "rcdRatedCurrent=30"),
            (2, "pass", "25.3", "MΩ", "≥ 1.0 MΩ", "Insulation ≥ 1.0 MΩ", "Reference 0.5MΩ", "rcdRatedCurrent=30")]
MEASURES = [  # dataName, function, parameters, result, and the frame kept with it
    ("S_1", "X1", "RCD=X1,Trip current=30mA,Type Of RCD=AC G,0°/180°=0°", "301mS", rcd_x1(301)),
    ("S_2", "INSULATION", "Terminal voltage=500,Reference=0.5MΩ", "25.3MΩ,512V",
     frame("2", (2, 0, 1, 2, 0), ((253, 0x01), (512, 0x00), (0, 0), (0, 0)), test_state=0x04)),
    ("S_3", "VOLTAGE/PHASE,Voltage", "V/Phase=L-PE", "a \"quoted\", two\r\nlines", None),
]
MEASURE_COLUMNS = ["dataId", "recordId", "dataName", "function", "parameters", "result", "dateTime", "comments",
                   "recordName"]
RECORD_COLUMNS = ["dataId", "company", "operators", "addres", "startTime", "endTime", "dates", "samples", "serial",
                  "projectname"]


class ExportFormats(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.documents = os.path.join(self.folder.name, "documents")
        os.makedirs(self.documents)
        self.database = os.path.join(self.documents, "norvalis.sqlite")
        with sqlite3.connect(self.database) as db:
            for table in (MEASURE_TABLE, RECORD_TABLE, FRAME_TABLE, VERDICT_TABLE):
                db.execute(table)
            db.execute("INSERT INTO recordfrom (company, operators, addres, startTime, endTime, dates, samples, "
                       "serial, projectname) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", RECORD)
            for name, function, parameters, result, kept in MEASURES:
                cursor = db.execute(
                    "INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, comments, "
                    "recordName) VALUES (1, ?, ?, ?, ?, '2026-12-18 10:11:12', ' ', ?)",
                    (name, function, parameters, result, RECORD[-1]))
                if kept:
                    db.execute("INSERT INTO captureframe VALUES (?, ?, '2026-12-18T10:11:12.345Z')",
                               (cursor.lastrowid, kept.hex()))
            db.executemany("INSERT INTO captureverdict VALUES (?, ?, ?, ?, ?, ?, ?, ?)", VERDICTS)
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.folder.name, QT_QPA_PLATFORM="offscreen")

    def tearDown(self):
        self.folder.cleanup()

    def stored(self, sql):
        with sqlite3.connect(self.database) as db:
            return db.execute(sql).fetchall()

    def export(self, flag, name, *more):
        output = os.path.join(self.folder.name, name)
        done = subprocess.run([CLI, "export", "1", flag, *more, "--documents", self.documents, "--output", output],
                              capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.decode().strip(), output)
        with open(output, "rb") as exported:
            return exported.read()

    def test_json_holds_the_record_its_measurements_readings_and_verdicts(self):
        document = json.loads(self.export("--json", "record.json").decode("utf-8"))
        record = dict(zip(RECORD_COLUMNS, self.stored("SELECT * FROM recordfrom")[0]))
        self.assertEqual(document["record"], {
            "recordId": record["dataId"], "projectName": record["projectname"], "company": record["company"],
            "operators": record["operators"], "addres": record["addres"], "startTime": record["startTime"],
            "endTime": record["endTime"], "dates": record["dates"], "samples": record["samples"],
            "serial": record["serial"]})
        stored = [dict(zip(MEASURE_COLUMNS, row)) for row in self.stored("SELECT * FROM measurefrom ORDER BY dataId")]
        frames = dict(self.stored("SELECT dataId, frame FROM captureframe"))
        measures = document["measurements"]
        self.assertEqual([{k: m[k] for k in MEASURE_COLUMNS} for m in measures], stored)
        for m in measures:
            kept = frames.get(m["dataId"])
            self.assertEqual(m["frame"] and m["frame"]["text"], kept)
        self.assertEqual(measures[0]["frame"]["receivedAt"], "2026-12-18T10:11:12.345Z")
        self.assertEqual(measures[0]["reading"]["iFunction"], ord("6"))
        self.assertEqual(measures[0]["reading"]["strValue1"], "301")
        self.assertEqual((measures[0]["verdict"]["result"], measures[0]["verdict"]["rule"]), ("fail", "RCD ×1 ≤ 300 ms"))
        self.assertEqual(measures[1]["reading"]["ValData1"]["ValD1"], 25.3)
        self.assertEqual(measures[1]["verdict"]["result"], "pass")
        self.assertEqual(measures[1]["verdict"]["note"], "Reference 0.5MΩ")
        self.assertEqual((measures[2]["frame"], measures[2]["reading"], measures[2]["verdict"]), (None, None, None))

    def test_rfc4180_has_a_header_and_one_quoted_row_per_measurement(self):
        data = self.export("--rfc4180", "record.csv")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf\"recordId\","))
        self.assertTrue(data.endswith(b"\r\n"))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(rows[0], ["recordId", "projectName", "dataId", "dataName", "function", "parameters",
                                   "result", "dateTime", "comments", "frame", "receivedAt", "verdict",
                                   "verdictValue", "verdictUnit", "verdictLimit", "verdictRule", "verdictNote"])
        body = [dict(zip(rows[0], row)) for row in rows[1:]]
        stored = self.stored("SELECT dataId, dataName, function, parameters, result, dateTime, comments "
                             "FROM measurefrom ORDER BY dataId")
        self.assertEqual([(int(r["dataId"]), r["dataName"], r["function"], r["parameters"], r["result"],
                           r["dateTime"], r["comments"]) for r in body], stored)
        self.assertEqual({r["projectName"] for r in body}, {"Mill Lane Ω"})
        frames = dict(self.stored("SELECT dataId, frame FROM captureframe"))
        self.assertEqual([r["frame"] for r in body], [frames.get(int(r["dataId"]), "") for r in body])
        self.assertEqual([(r["verdict"], r["verdictValue"], r["verdictUnit"], r["verdictLimit"]) for r in body],
                         [("fail", "301", "ms", "≤ 300 ms"), ("pass", "25.3", "MΩ", "≥ 1.0 MΩ"), ("", "", "", "")])
        self.assertEqual(body[1]["verdictNote"], "Reference 0.5MΩ")

    def test_rejudge_adds_todays_verdict_beside_the_stored_one(self):
        document = json.loads(self.export("--json", "record.json", "--rejudge").decode("utf-8"))
        measures = document["measurements"]
        self.assertEqual([m["verdict"] and m["verdict"]["settings"] for m in measures],
                         [{"rcdRatedCurrent": "30"}, {"rcdRatedCurrent": "30"}, None])
        self.assertEqual([m["rejudged"] and m["rejudged"]["result"] for m in measures], ["fail", "pass", None])
        self.assertNotIn("rejudged", json.loads(self.export("--json", "plain.json"))["measurements"][0])
        rows = list(csv.reader(io.StringIO(self.export("--rfc4180", "r.csv", "--rejudge").decode("utf-8-sig"),
                                           newline="")))
        self.assertEqual(rows[0][11:], ["verdict", "verdictValue", "verdictUnit", "verdictLimit", "verdictRule",
                                        "verdictNote", "rejudged", "rejudgedValue", "rejudgedUnit",
                                        "rejudgedLimit", "rejudgedRule", "rejudgedNote"])
        self.assertEqual([(r[11], r[17]) for r in rows[1:]], [("fail", "fail"), ("pass", "pass"), ("", "")])
        done = subprocess.run([CLI, "export", "1", "--csv", "--rejudge", "--documents", self.documents],
                              capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 2)

    def test_a_comment_is_stored_and_exported_but_leaves_the_report_csv_alone(self):
        before = self.export("--csv", "before.csv")
        done = subprocess.run([CLI, "comment", "2", "Socket 4, 'behind the fridge'", "--documents", self.documents],
                              capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.stored("SELECT comments FROM measurefrom WHERE dataId = 2"),
                         [("Socket 4, 'behind the fridge'",)])
        document = json.loads(self.export("--json", "record.json").decode("utf-8"))
        self.assertEqual([m["comments"] for m in document["measurements"]], [" ", "Socket 4, 'behind the fridge'", " "])
        self.assertEqual(self.export("--csv", "after.csv"), before)
        subprocess.run([CLI, "comment", "2", "", "--documents", self.documents], check=True, env=self.env, timeout=60)
        self.assertEqual(self.stored("SELECT comments FROM measurefrom WHERE dataId = 2"), [(" ",)])
        for args, code in ((["99", "nowhere"], 2), (["x", "text"], 2), (["2"], 2)):
            done = subprocess.run([CLI, "comment", *args, "--documents", self.documents], capture_output=True,
                                  env=self.env, timeout=60)
            self.assertEqual(done.returncode, code, args)
        done = subprocess.run([CLI, "comment", "1", "text", "--documents", self.folder.name], capture_output=True,
                              env=self.env, timeout=60)
        self.assertEqual(done.returncode, 2, "no database there")
        self.assertFalse(os.path.exists(os.path.join(self.folder.name, "norvalis.sqlite")), "none is created")

    def test_rfc4180_fields_a_spreadsheet_would_run_begin_with_an_apostrophe(self):
        cases = [  # stored, written
            ("=HYPERLINK(\"http://example.org\")", "'=HYPERLINK(\"http://example.org\")"),
            ("+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"), ("@SUM(A1:A9)", "'@SUM(A1:A9)"),
            ("\t=1", "'\t=1"), ("\r=1", "'\r=1"), ("-2+3", "'-2+3"), ("-", "'-"), ("-A1", "'-A1"),
            ("-12.5", "-12.5"), ("-0.5e-3", "-0.5e-3"), ("-.5", "-.5"), ("25.3MΩ", "25.3MΩ"), ("a=b", "a=b"),
        ]
        with sqlite3.connect(self.database) as db:
            db.execute("UPDATE recordfrom SET projectname = '=1+1' WHERE dataId = 1")
            db.execute("DELETE FROM measurefrom")
            for stored, _ in cases:
                db.execute("INSERT INTO measurefrom (recordId, dataName, function, parameters, result, dateTime, "
                           "comments, recordName) VALUES (1, ?, ?, ?, ?, ?, ?, '=1+1')",
                           (stored, stored, stored, stored, stored, stored))
        rows = list(csv.reader(io.StringIO(self.export("--rfc4180", "formulas.csv").decode("utf-8-sig"),
                                           newline="")))
        body = [dict(zip(rows[0], row)) for row in rows[1:]]
        self.assertEqual({r["projectName"] for r in body}, {"'=1+1"})
        for column in ("dataName", "function", "parameters", "result", "dateTime", "comments"):
            self.assertEqual([r[column] for r in body], [written for _, written in cases], column)
        # The report's UTF-16 file holds the texts as stored, byte for byte.
        report = subprocess.run([CLI, "report", "1", "--documents", self.documents], capture_output=True,
                                env=self.env, timeout=60)
        self.assertEqual(report.returncode, 0, report.stderr)
        self.assertEqual(self.export("--csv", "formulas-report.csv"),
                         b"\xff\xfe" + report.stdout.decode("utf-8").encode("utf-16-le"))

    def test_the_report_csv_is_unchanged(self):
        data = self.export("--csv", "report.csv")
        self.assertTrue(data.startswith(b"\xff\xfe"), "UTF-16 after its byte-order mark, as before")
        self.assertIn("Mill Lane Ω", data.decode("utf-16"))

    def test_an_unknown_record_exports_an_empty_document(self):
        output = os.path.join(self.folder.name, "none.json")
        done = subprocess.run([CLI, "export", "7", "--json", "--documents", self.documents, "--output", output],
                              capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(output, encoding="utf-8") as exported:
            self.assertEqual(json.load(exported), {"record": None, "measurements": []})


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
