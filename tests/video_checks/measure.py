"""Measures for the video checks.

  measure.py hold DEMO CAST   the first long wait for the player that the demo records
                              (WAIT:MS of 3 s or more): the poll that waits, and a moment
                              in the middle of the still stretch that the cast shows there,
                              the first about as long as the wait ("POLL SECONDS")
  measure.py lag WAV RAW      how far the sound of RAW (16-bit mono at 48000 Hz) is behind
                              the WAV's, found by matching their loudness over time
                              ("MILLISECONDS CORRELATION")
"""
import json
import re
import struct
import sys
import wave

RATE = 48000
WINDOW = 48  # 1 ms of samples per loudness step
MOST_LAG = 20  # ms either way
LONG_WAIT_MS = 3000
NEAR_WAIT = 0.5  # s: the wait's own polls and pauses take a little of its hold


def hold(demo_path, cast_path):
    with open(demo_path, encoding="utf-8") as demo:
        tokens = re.sub(r"#[^\n]*", "", demo.read()).split()
    polls = 0
    wait = None
    for token in tokens:
        if token.startswith("WAIT:"):
            if int(token[5:]) >= LONG_WAIT_MS:
                wait = int(token[5:]) / 1000
                break
        elif token.startswith("@") or token.startswith("CUT:"):
            continue
        elif re.fullmatch(r"\.[0-9]+", token):
            polls += int(token[1:])
        else:
            polls += 1
    if wait is None:
        sys.exit("the demo records no long wait")
    with open(cast_path, encoding="utf-8") as cast:
        times = [json.loads(line)[0] for line in cast.read().splitlines()[1:]]
    for before, after in zip(times, times[1:]):
        if abs(after - before - wait) <= NEAR_WAIT:
            print(polls, f"{(before + after) / 2:.3f}")
            return
    sys.exit("the cast shows no still stretch as long as the wait")


def loudness(samples):
    return [sum(abs(s) for s in samples[i:i + WINDOW]) for i in range(0, len(samples) - WINDOW + 1, WINDOW)]


def lag(wav_path, raw_path):
    with wave.open(wav_path) as wav:
        ours = wav.readframes(wav.getnframes())
    with open(raw_path, "rb") as raw:
        theirs = raw.read()
    a = loudness(struct.unpack(f"<{len(ours) // 2}h", ours))
    b = loudness(struct.unpack(f"<{len(theirs) // 2}h", theirs))
    n = min(len(a), len(b)) - 2 * MOST_LAG
    mean_a = sum(a[MOST_LAG:MOST_LAG + n]) / n
    best = None
    for shift in range(-MOST_LAG, MOST_LAG + 1):
        xs = a[MOST_LAG:MOST_LAG + n]
        ys = b[MOST_LAG + shift:MOST_LAG + shift + n]
        mean_b = sum(ys) / n
        cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(xs, ys))
        var_a = sum((x - mean_a) ** 2 for x in xs)
        var_b = sum((y - mean_b) ** 2 for y in ys)
        r = cov / (var_a * var_b) ** 0.5 if var_a and var_b else 0
        if best is None or r > best[1]:
            best = (shift, r)
    print(best[0], f"{best[1]:.3f}")


if __name__ == "__main__":
    commands = {"hold": hold, "lag": lag}
    if len(sys.argv) != 4 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](sys.argv[2], sys.argv[3])
