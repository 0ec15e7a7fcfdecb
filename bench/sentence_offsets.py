#!/usr/bin/env python3
"""Sentence word errors of speech commands, each sentence scored at several time offsets of the same sound.

The open-vocabulary recogniser of ../shared/tts-bench/sentences.py turns small changes of the sound (a new
dither, frames falling 2 ms later) into whole words, so one run moves by 10 words or more. Here every
sentence is synthesised once per command and recognised with 0, 10/N, 20/N ... ms of leading silence; the
mean over the N offsets compares two voices more steadily. A sentence whose sound is byte for byte the
first command's takes the first command's counts without being heard again, so two voices that differ in
a few sentences are compared in the time those take. Sentences whose mean differs from the first
command's by a word or more are listed, and how many sentences each command changed. J synthesisers and
recognisers run at a time (3 by default: the machine is shared).

usage: sentence_offsets.py [--offsets N] [--jobs J] SENTENCES 'CMD with {text} and {wav}'...
example: bench/sentence_offsets.py ../shared/tts-bench/sentences.txt \
             'build/bin/zeph-say -o {wav} "{text}"' 'build/bin/zeph-say -o {wav} "[:dv gf -6] {text}"'
"""
import argparse
import concurrent.futures as cf
import os
import pathlib
import subprocess
import sys
import tempfile

from recogniser_input import to_16k_after_silence

# Words and their edit distance are scored exactly as the sentence bench scores them.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "shared" / "tts-bench"))
from sentences import edit_distance, words  # noqa: E402


def synthesise(cmd, sentence, wav):
    subprocess.run(cmd.format(text=sentence.replace('"', ""), wav=wav), shell=True, capture_output=True)


def same_sound(wav, other):
    with open(wav, "rb") as a, open(other, "rb") as b:
        return a.read() == b.read()


def errors_at_offset(sentence, wav, offset_ms, tmp):
    wav16 = os.path.join(tmp, f"{os.path.basename(wav)}-{offset_ms:.3f}.wav")
    to_16k_after_silence(wav, wav16, offset_ms)
    heard = subprocess.run(["pocketsphinx_continuous", "-infile", wav16], capture_output=True, text=True).stdout
    os.remove(wav16)
    return edit_distance(words(sentence), words(heard))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--offsets", type=int, default=6)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("sentences")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    sentences = [line.strip() for line in open(args.sentences) if line.strip()]
    offsets = [k * 10.0 / args.offsets for k in range(args.offsets)]
    with tempfile.TemporaryDirectory() as tmp, cf.ThreadPoolExecutor(args.jobs) as pool:
        wavs = {(c, i): os.path.join(tmp, f"{c}-{i}.wav") for c in range(len(args.commands))
                for i in range(len(sentences))}
        list(pool.map(lambda key: synthesise(args.commands[key[0]], sentences[key[1]], wavs[key]), wavs))
        changed = {key for key in wavs if key[0] == 0 or not same_sound(wavs[key], wavs[(0, key[1])])}
        keys = [(c, i, o) for (c, i) in sorted(changed) for o in offsets]
        counts = pool.map(lambda k: errors_at_offset(sentences[k[1]], wavs[k[:2]], k[2], tmp), keys)
        mean = [[0.0] * len(sentences) for _ in args.commands]
        for (c, i, _), e in zip(keys, counts):
            mean[c][i] += e / len(offsets)
        for c, i in wavs:
            if (c, i) not in changed:
                mean[c][i] = mean[0][i]
    total = sum(len(words(s)) for s in sentences)
    for c, cmd in enumerate(args.commands):
        sounds = "" if c == 0 else f", {sum(1 for key in changed if key[0] == c)} sentences changed"
        print(f"{sum(mean[c]):7.1f}/{total} words wrong (mean of {len(offsets)} offsets{sounds}) :: {cmd}")
    for i, sentence in enumerate(sentences):
        diffs = [mean[c][i] - mean[0][i] for c in range(1, len(args.commands))]
        if any(abs(d) >= 1 for d in diffs):
            print(f"  {mean[0][i]:4.1f} " + " ".join(f"{d:+5.1f}" for d in diffs) + f"  {sentence}")


if __name__ == "__main__":
    main()
