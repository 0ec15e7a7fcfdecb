#!/usr/bin/env python3
"""Rhyme test of one speech command, scored at several time offsets of the same sound.

The recogniser of ../shared/tts-bench/rhyme.py cuts the sound into 10 ms frames, so one run's score moves by a
few words with where the frames happen to fall. Here every word is synthesised once and recognised with the
sound shifted by 0, 10/N, 20/N ... ms of leading silence; the mean over the N offsets is a steadier figure to
compare two builds with. Confusions are listed with how many of the offsets made them.

usage: rhyme_offsets.py [--offsets N] [--threads T] [--show-errors] ENSEMBLES 'CMD with {text} and {wav}'
example: bench/rhyme_offsets.py --show-errors ../shared/tts-bench/rhyme-ensembles.txt \
             'build/bin/zeph-say -o {wav} "{text}"'
"""
import argparse
import collections
import concurrent.futures as cf
import os
import subprocess
import tempfile

from recogniser_input import to_16k_after_silence


def recognise(wav16, ensemble, grammar):
    with open(grammar, "w") as g:
        g.write("#JSGF V1.0;\ngrammar t;\npublic <s> = please say [the word] ( %s ) again;\n"
                % " | ".join(ensemble))
    return subprocess.run(["pocketsphinx_continuous", "-jsgf", grammar, "-infile", wav16],
                          capture_output=True, text=True).stdout.strip()


def score_word(cmd, ensemble, word, offsets_ms, tmp):
    base = os.path.join(tmp, f"{ensemble[0]}-{word}")
    wav = base + ".wav"
    text = f"please say the word {word} again"
    made = subprocess.run(cmd.format(text=text, wav=wav), shell=True, capture_output=True)
    if made.returncode != 0 or not os.path.exists(wav):
        return word, [""] * len(offsets_ms)
    heard = []
    for i, offset in enumerate(offsets_ms):
        wav16 = f"{base}-{i}-16k.wav"
        to_16k_after_silence(wav, wav16, offset)
        heard.append(recognise(wav16, ensemble, f"{base}-{i}.gram"))
    return word, heard


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--offsets", type=int, default=4)
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--show-errors", action="store_true")
    parser.add_argument("ensembles")
    parser.add_argument("command")
    args = parser.parse_args()
    ensembles = [line.split() for line in open(args.ensembles) if line.strip()]
    offsets_ms = [10.0 * i / args.offsets for i in range(args.offsets)]
    with tempfile.TemporaryDirectory() as tmp:
        with cf.ThreadPoolExecutor(args.threads) as ex:
            results = list(ex.map(lambda item: score_word(args.command, item[0], item[1], offsets_ms, tmp),
                                  [(e, w) for e in ensembles for w in e]))
    scores = [sum(1 for word, heard in results if word in heard[i].split()) for i in range(len(offsets_ms))]
    total = len(results)
    mean = sum(scores) / len(scores)
    print(f"{', '.join(map(str, scores))} = {mean:.1f}/{total} ({100.0 * mean / total:.1f}%) :: {args.command}")
    if args.show_errors:
        for word, heard in results:
            wrong = collections.Counter(h.split()[-2] if len(h.split()) >= 2 else h
                                        for h in heard if word not in h.split())
            if wrong:
                print(f"   {word} -> " + ", ".join(f"{w or '(nothing)'} {n}" for w, n in wrong.most_common()))


if __name__ == "__main__":
    main()
