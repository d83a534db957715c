"""Reads JSON Lines on standard input with Python's json module and prints every member of each
object as "path<TAB>kind<TAB>payload", so a test can compare what a reader nobody here wrote
sees: kinds bool, int, float (payload: the double's 8 bytes, big-endian hex), str (payload: the
UTF-8 bytes in hex) and null. A line that is not one JSON object fails the run."""
import json
import struct
import sys


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def unique_members(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("duplicate member")
    return dict(pairs)


def emit(path, value):
    if isinstance(value, dict):
        for key, member in value.items():
            emit(path + "." + key if path else key, member)
    elif isinstance(value, bool):
        print(f"{path}\tbool\t{int(value)}")
    elif isinstance(value, int):
        print(f"{path}\tint\t{value}")
    elif isinstance(value, float):
        print(f"{path}\tfloat\t{struct.pack('>d', value).hex()}")
    elif isinstance(value, str):
        print(f"{path}\tstr\t{value.encode('utf-8').hex()}")
    elif value is None:
        print(f"{path}\tnull\t")
    else:
        print(f"{path}\t{type(value).__name__}\t")


lines = sys.stdin.buffer.read().decode("utf-8").split("\n")
if lines[-1] != "":
    sys.exit("the last line has no line break")
for line in lines[:-1]:
    record = json.loads(line, parse_constant=reject_constant, object_pairs_hook=unique_members)
    if not isinstance(record, dict):
        sys.exit("a line is not an object")
    print("record")
    emit("", record)
