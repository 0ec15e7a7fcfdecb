#!/usr/bin/env python3
"""Level of a voice's noise (frication, bursts, aspiration) against its voicing, over a set of WAV files.

Each file is cut into 20 ms frames (10 ms apart), measured against its own loudest frame; frames more than
40 dB below it are left out. A frame with most of its energy above 2.5 kHz is a noise frame, one with most
below 1 kHz a voiced frame. Printed: the 90th percentile of each, pooled over the files, and noise minus
voiced in dB. Needs numpy.

usage: noise_balance.py WAV...
"""
import sys
import wave

import numpy as np


def frame_levels(path):
    with wave.open(path) as w:
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).astype(float)
    length = int(0.02 * rate)
    window = np.hanning(length)
    freq = np.fft.rfftfreq(length, 1 / rate)
    rows = []
    for start in range(0, len(x) - length, length // 2):
        frame = x[start:start + length]
        power = np.abs(np.fft.rfft(frame * window)) ** 2
        total = power.sum() + 1e-9
        rows.append((10 * np.log10(np.mean(frame ** 2) + 1e-9),
                     power[freq < 1000].sum() / total, power[freq > 2500].sum() / total))
    rows = np.array(rows)
    rows[:, 0] -= rows[:, 0].max()
    return rows[rows[:, 0] > -40]


def main():
    voiced, noise = [], []
    for path in sys.argv[1:]:
        rows = frame_levels(path)
        voiced += list(rows[rows[:, 1] > 0.6, 0])
        noise += list(rows[rows[:, 2] > 0.6, 0])
    v, n = np.percentile(voiced, 90), np.percentile(noise, 90)
    print(f"voiced frames {len(voiced)} at {v:.1f} dB, noise frames {len(noise)} at {n:.1f} dB, "
          f"noise - voiced {n - v:+.1f} dB")


if __name__ == "__main__":
    main()
