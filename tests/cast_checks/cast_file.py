"""Checks a file as asciicast v2: the header line is a JSON object of version 2, 80 x 25
(with an optional title and env), each line after it an output event [time, "o", text]
with times that strictly increase. Prints the problem and exits 1 when it is not so.

Usage: python3 cast_file.py FILE.cast
"""
import json
import sys


def problem(text):
    print(text)
    sys.exit(1)


def main(path):
    with open(path, encoding="utf-8") as cast:
        lines = cast.read().split("\n")
    if lines[-1] != "":
        problem("the last line does not end in a newline")
    header = json.loads(lines[0])
    if header.get("version") != 2 or header.get("width") != 80 or header.get("height") != 25:
        problem(f"header {lines[0]!r} is not version 2 at 80 x 25")
    if not isinstance(header.get("title", ""), str) or not isinstance(header.get("env", {}), dict):
        problem("the header's title or env is malformed")
    last = None
    for number, line in enumerate(lines[1:-1], start=2):
        event = json.loads(line)
        if not (isinstance(event, list) and len(event) == 3 and event[1] == "o" and isinstance(event[2], str)
                and isinstance(event[0], (int, float))):
            problem(f"line {number} is not an output event: {line[:80]!r}")
        if last is not None and event[0] <= last:
            problem(f"line {number}: time {event[0]} does not follow {last}")
        last = event[0]
    if last is None:
        problem("no events")


if __name__ == "__main__":
    main(sys.argv[1])
