#!/usr/bin/env python3
"""norvalis-cli texts: one JSON line per reading with the live display's texts and states."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

CLI = None

LABELS = (["D1Value", "D1Unit", "D2Value", "D2Unit"]
          + [f"RCD{n}Value" for n in range(1, 7)] + [f"RCD{n}Row" for n in range(1, 7)]
          + [f"RCD{n}Angle" for n in range(1, 7)] + [f"RCD{n}Unit" for n in range(1, 7)])
TRIP_TIMES = [f"RCD{n}Value" for n in range(1, 7)]
RCD_ROWS = [f"RCD{n}{part}" for n in range(1, 7) for part in ("Row", "Angle", "Unit")]
READINGS = ["D1Value", "D1Unit", "D2Value", "D2Unit"]


def frame(function, settings=(0, 0, 0, 0, 0), values=((0, 0),) * 4, indicator=0, value_state=0,
          test_state=0, voltage_a=0, voltage_b=0):
    """The tester's 36-byte frame, written from its layout independently of the C++ builder."""
    out = bytearray(36)
    out[0:3] = b"\x7e\x0d\x1e"
    out[3:8] = bytes(settings)
    out[8:10] = b"\x55\xaa"
    out[10] = ord(function)
    for n, (raw, status) in enumerate(values):
        out[12 + 3 * n:15 + 3 * n] = struct.pack("<HB", raw, status)
    out[24], out[25], out[26] = indicator, value_state, test_state
    out[27:31] = struct.pack("<HH", voltage_a, voltage_b)
    return bytes(out)


def insulation(alarm=False):
    # 500 V, beeper off, lock on, reference 0.5 MΩ; 25.3 MΩ at 512 V
    return frame("2", (2, 0, 1, 2, 0), ((253, 0x01), (512, 0x00), (0, 0), (0, 0)),
                 test_state=0x01 if alarm else 0)


def rcd_auto(trip_time, step, rated=0):
    # Auto, 30 mA (rated: index into 30, 100, 300, 500, 650, 1000, 10 mA), AC G; supplies present
    # (value 3 is N-PE); UF 12.5; UL 50; test flag set
    return frame("6", (0, rated, 0, 0, 0), ((trip_time, step), (125, 0x01), (0, 0), (50, 0)),
                 indicator=0x08, test_state=0x02, voltage_a=230, voltage_b=230)


def auto_sequence():
    frames = [rcd_auto(0, 0)]
    for time, step in zip((15, 16, 20, 21, 9, 10), (0, 1, 2, 3, 6, 7)):
        frames += [rcd_auto(0, step), rcd_auto(time, step)]
    return frames


WORKED_AUTO_RESULT = ("x1/2 0° :15ms,x1/2 180°:16ms,x1  0° :20ms,x1  180°:21ms,x5  0° :9ms,"
                      "x5  180°:10ms,,L-PE=230V,N-PE=0V,L-N=230V,UF:12.5V,UL:50V")


def visible(reading):
    return {name for name, label in reading["labels"].items() if not label["hidden"]}


class TextsCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.folder.name, QT_QPA_PLATFORM="offscreen")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def run_cli(self, *args, expect=0):
        done = subprocess.run([CLI, "texts", *args], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, expect, done.stderr.decode())
        return done

    def readings(self, *args):
        out = self.run_cli(*args).stdout.decode("utf-8")
        return [json.loads(line) for line in out.splitlines()]

    def test_insulation_then_rcd_auto_sequence_from_raw_bytes(self):
        path = self.write("tour.bin", b"\x00\xff" + insulation() + b"".join(auto_sequence()))
        readings = self.readings(path)
        self.assertEqual(len(readings), 14)

        first = readings[0]
        self.assertEqual(list(first["labels"]), LABELS)
        self.assertEqual(first["strfunction"], "INSULATION")
        self.assertEqual(first["intfunctions"], ord("2"))
        self.assertEqual(first["parameters"], "Terminal voltage=500,Beeper=OFF,Lock=ON,Reference=0.5MΩ")
        self.assertEqual(first["results"], "25.3MΩ,512V")
        self.assertEqual(first["labels"]["D1Unit"], {"text": "MΩ", "hidden": False})
        self.assertEqual(visible(first), set(READINGS + TRIP_TIMES))
        self.assertEqual(first["highlight"], "fun1")
        self.assertFalse(first["alarm"])

        switched = readings[1]
        self.assertEqual(visible(switched), set(RCD_ROWS + TRIP_TIMES))
        self.assertEqual(switched["rcdStep"], 1)
        self.assertEqual(switched["labels"]["D1Value"], {"text": "25.3", "hidden": True})

        last = readings[-1]
        self.assertEqual(last["strfunction"], "Auto")
        self.assertEqual(last["intfunctions"], ord("7"))
        self.assertEqual(last["parameters"], "Trip current=30mA,Type Of RCD=AC G")
        self.assertEqual(last["results"], WORKED_AUTO_RESULT)
        self.assertEqual(last["highlight"], "fun6")
        self.assertEqual((last["rcdStep"], last["lastRcdSubFunc"]), (0, 0))
        self.assertEqual(visible(last), set(RCD_ROWS + ["RCD6Value"]))
        self.assertEqual([last["labels"][n]["text"] for n in TRIP_TIMES], ["15", "16", "20", "21", "9", "10"])
        self.assertEqual(last["labels"]["RCD3Row"]["text"], "x1 ")
        self.assertEqual(last["labels"]["RCD2Angle"]["text"], "180°:")

    def test_hex_text_gives_the_same_readings(self):
        data = insulation() + b"".join(auto_sequence()[:4])
        raw = self.run_cli(self.write("part.bin", data)).stdout
        hex_text = data.hex().upper()
        spaced = "\n".join(hex_text[i:i + 17] for i in range(0, len(hex_text), 17)) + "\n"
        self.assertEqual(self.run_cli("--hex", self.write("part.hex", spaced.encode())).stdout, raw)
        self.assertEqual(len(raw.splitlines()), 5)

    def test_frame_lines_and_a_frame_that_fails_validation(self):
        good = insulation(alarm=True).hex()
        bad = good[:20] + "37" + good[22:]  # function byte '7' is rejected
        readings = self.readings("--frame", self.write("frames.txt", f"  {good}\n\n{bad}\n".encode()))
        self.assertEqual(len(readings), 2)
        self.assertTrue(readings[0]["alarm"])
        undecoded = readings[1]
        self.assertIsNone(undecoded["strfunction"])
        self.assertIsNone(undecoded["highlight"])
        self.assertFalse(undecoded["alarm"])
        self.assertEqual(undecoded["intfunctions"], 0)
        self.assertEqual(undecoded["results"], "")
        self.assertEqual(undecoded["parameters"], readings[0]["parameters"])
        self.assertEqual(undecoded["labels"]["D1Value"], {"text": "", "hidden": False})

    def test_count_stops_early(self):
        path = self.write("tour.bin", b"".join(auto_sequence()))
        self.assertEqual(len(self.readings("--count", "3", path)), 3)

    def test_standard_input(self):
        done = subprocess.run([CLI, "texts"], input=insulation(), capture_output=True, env=self.env, timeout=60)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(json.loads(done.stdout)["results"], "25.3MΩ,512V")

    def test_bad_input_prints_nothing(self):
        cases = [
            ("--hex", self.write("bad.hex", b"7e0d1e zz")),
            (os.path.join(self.folder.name, "missing.bin"),),
            ("--hex", "--frame", "x"),
            ("--count", "-1"),
            ("--accessory", "sim", "file.bin"),
            ("--bogus",),
        ]
        for args in cases:
            with self.subTest(args=args):
                done = self.run_cli(*args, expect=2)
                self.assertEqual(done.stdout, b"")
                self.assertTrue(done.stderr.startswith(b"norvalis-cli texts: "), done.stderr)
        self.assertIn(b"offset 7", self.run_cli("--hex", self.write("bad2.hex", b"7e0d1e zz"), expect=2).stderr)

    def test_accessory_link_gives_the_same_readings(self):
        data = insulation() + b"".join(auto_sequence())
        path = self.write("capture.bin", data)
        from_file = self.readings(path)
        from_link = self.readings("--accessory", f"replay:{path}@0", "--count", str(len(from_file)))
        self.assertEqual(from_link, from_file)


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
