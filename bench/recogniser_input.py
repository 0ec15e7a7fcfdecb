"""The recogniser's input made from a synthesised WAV: 16 kHz mono, after some milliseconds of silence.

The recogniser cuts its input into 10 ms frames; a few milliseconds of leading silence move where they fall.
sox runs in its repeatable mode (-R): its dither is seeded the same way each time, so the same WAV always
gives the recogniser the same input, and two voices compared side by side differ only where their sound does.
"""
import subprocess


def to_16k_after_silence(wav, wav16, offset_ms):
    subprocess.run(["sox", "-R", wav, "-r", "16000", "-c", "1", "-b", "16", wav16,
                    "pad", f"{offset_ms / 1000:.5f}"], capture_output=True)
