#!/usr/bin/env python3
"""The loudness of the device's speech: peak and RMS in dBFS of what the device plays (the default voice
through the speech front end and the voice channel, build/bench/speech_levels) at every speaker volume
step, beside the engine's own samples and espeak-ng's default on the same texts.

    python3 bench/speech_levels.py [--build DIR] [TEXT_FILE...]

Each text file (default: bench/speech_paragraph.txt) holds one utterance per line. The peak is the
largest sample; the RMS is taken over the 10 ms blocks within 40 dB of the loudest block (the pauses left
out); "clipped" counts samples at full scale.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import wave
from array import array


def samples_of(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: not 16-bit")
        frames = w.readframes(w.getnframes())
        rate, channels = w.getframerate(), w.getnchannels()
    data = array("h")
    data.frombytes(frames)
    if sys.byteorder == "big":
        data.byteswap()
    return data[::channels], rate


def db(value):
    return 20 * math.log10(value) if value > 0 else -math.inf


def levels(samples, rate):
    """(peak dBFS, active RMS dBFS, clipped samples)."""
    peak = max((abs(s) for s in samples), default=0)
    block = max(1, rate // 100)
    powers = [sum(s * s for s in samples[i:i + block]) / block for i in range(0, len(samples) - block + 1, block)]
    loudest = max(powers, default=0)
    active = [p for p in powers if p > 0 and p >= loudest * 1e-4]
    rms = math.sqrt(sum(active) / len(active)) if active else 0
    clipped = sum(1 for s in samples if s >= 32767 or s <= -32768)
    return db(peak / 32768), db(rms / 32768), clipped


def measure(command, lines, work):
    path = os.path.join(work, "out.wav")
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(command(path), input="\n".join(lines) + "\n", text=True, check=True,
                   stdout=subprocess.DEVNULL)
    return levels(*samples_of(path))


def row(name, figures):
    peak, rms, clipped = figures
    print(f"  {name:<46} {peak:7.1f} {rms:7.1f} {clipped:8d}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("texts", nargs="*", default=[os.path.join(os.path.dirname(__file__), "speech_paragraph.txt")])
    args = parser.parse_args()
    device = os.path.join(args.build, "bench", "speech_levels")
    material = []
    for name in args.texts:
        with open(name, encoding="utf-8") as f:
            material += [line.strip() for line in f if line.strip()]
    espeak = lambda path: ["espeak-ng", "--stdin", "-w", path]
    played = lambda step: lambda path: [device, str(step), path]
    engine = lambda path: [device, "--engine", "20", path]
    hello = ["Hello!"]
    with tempfile.TemporaryDirectory() as work:
        print(f"{len(material)} lines of material; figures in dBFS: peak, RMS of the speech, clipped samples")
        print(f"  {'':<46} {'peak':>7} {'RMS':>7} {'clipped':>8}")
        row("espeak-ng default, \"Hello!\"", measure(espeak, hello, work))
        row("espeak-ng default, the material", measure(espeak, material, work))
        row("the engine's own samples, step 20, \"Hello!\"", measure(engine, hello, work))
        row("the engine's own samples, step 20, the material", measure(engine, material, work))
        print("the device (voice channel), per speaker volume step: \"Hello!\" peak, RMS; the material peak, RMS,"
              " clipped")
        for step in range(21):
            h, m = measure(played(step), hello, work), measure(played(step), material, work)
            print(f"  {step:2d}   {h[0]:7.1f} {h[1]:7.1f}   {m[0]:7.1f} {m[1]:7.1f} {m[2] + h[2]:6d}")


if __name__ == "__main__":
    main()
