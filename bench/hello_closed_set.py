#!/usr/bin/env python3
"""Closed-set check of the device's "Hello!" key: zeph-say speaks "PREFIX Hello!" for each PREFIX (voice
commands, e.g. the device's "[:np :rate 175 :dv ap 120 pr 40]"), and pocketsphinx (en-us, JSGF grammar)
picks one of hello hollow yellow fellow mellow jello halo hallow.

usage: hello_closed_set.py ZEPH_SAY PREFIX [PREFIX...]
"""
import os
import subprocess
import sys
import tempfile

WORDS = "hello hollow yellow fellow mellow jello halo hallow".split()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as tmp:
        grammar, wav, wav16 = (os.path.join(tmp, n) for n in ("h.gram", "h.wav", "h16.wav"))
        with open(grammar, "w") as g:
            g.write("#JSGF V1.0;\ngrammar t;\npublic <s> = ( %s );\n" % " | ".join(WORDS))
        for prefix in sys.argv[2:]:
            subprocess.run([sys.argv[1], "-o", wav, prefix + "Hello!"], check=True)
            subprocess.run(["sox", wav, "-r", "16000", "-c", "1", "-b", "16", wav16], check=True)
            heard = subprocess.run(["pocketsphinx_continuous", "-jsgf", grammar, "-infile", wav16],
                                   capture_output=True, text=True).stdout.strip()
            print(f"{prefix!r}: {heard}")


if __name__ == "__main__":
    main()
