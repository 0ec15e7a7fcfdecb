#!/usr/bin/env python3
"""Builds the name-origin trigram tables (data/speech/lts/name_trigrams.txt) from word lists.

usage: gen_name_trigrams.py OUT.txt [--check NAMES.txt]

By hand, after `apt-get install wamerican wfrench wngerman wirish witalian wpolish wspanish`: each origin
class takes its letter trigrams from the words of one language list (Slavic from Polish); Japanese, for
which no romanised list is packaged, from words made of random runs of two to four Hepburn morae. Words
are lower-cased and their accents removed; words with other characters are left out. A trigram is kept
for a class when it makes at least MIN_SHARE of the class's trigrams; its score (1-63) grows with the log
of its count, bit 7 marks one found mostly among a word's first three trigrams, bit 6 one found mostly
among its last three. --check prints how the classifier (the engine's, rewritten here) classes the names
of a names file ("Class: Name Name ..." lines), which must be kept out of the word lists' use here.
"""
import collections
import math
import random
import sys
import unicodedata

CLASSES = ["English", "French", "Germanic", "Irish", "Italian", "Japanese", "Slavic", "Spanish"]
WORD_LISTS = {"English": "american-english", "French": "french", "Germanic": "ngerman", "Irish": "irish",
              "Italian": "italian", "Slavic": "polish", "Spanish": "spanish"}
WORDS_PER_CLASS = 40000
MIN_SHARE = 0.0002
SEED = 1
MORAE = ("a i u e o ka ki ku ke ko sa shi su se so ta chi tsu te to na ni nu ne no ha hi fu he ho ma mi mu "
         "me mo ya yu yo ra ri ru re ro wa n ga gi gu ge go za ji zu ze zo da de do ba bi bu be bo pa pi pu "
         "pe po kya kyu kyo sha shu sho cha chu cho nya nyu nyo hya hyu hyo mya myu myo rya ryu ryo gya gyu "
         "gyo ja ju jo bya byu byo").split()
SPECIAL = {"ß": "ss", "ł": "l", "Ł": "l", "æ": "ae", "œ": "oe", "ø": "o"}


def plain(word):
    word = "".join(SPECIAL.get(c, c) for c in word.strip())
    word = unicodedata.normalize("NFKD", word.lower())
    word = "".join(c for c in word if not unicodedata.combining(c))
    return word if word.isascii() and word.isalpha() and len(word) >= 3 else None


def words_of(origin, rng):
    if origin == "Japanese":
        return ["".join(rng.choice(MORAE) for _ in range(rng.randint(2, 4))) for _ in range(WORDS_PER_CLASS)]
    words = sorted({w for w in map(plain, open("/usr/share/dict/" + WORD_LISTS[origin], encoding="utf-8",
                                              errors="ignore")) if w})
    return rng.sample(words, min(len(words), WORDS_PER_CLASS))


def trigrams(word):
    codes = [0] + [ord(c) - 96 for c in word] + [0]
    return [((codes[k] * 27 + codes[k + 1]) * 27 + codes[k + 2], k) for k in range(len(word))]


def table_of(words):
    counts, starts, ends = collections.Counter(), collections.Counter(), collections.Counter()
    for word in words:
        for index, k in trigrams(word):
            counts[index] += 1
            starts[index] += k < 3
            ends[index] += k >= len(word) - 3
    total = sum(counts.values())
    kept = {i: n for i, n in counts.items() if n >= MIN_SHARE * total}
    top = math.log(max(kept.values()) + 1)
    table = {}
    for index, n in kept.items():
        entry = max(1, min(63, round(63 * math.log(n + 1) / top)))
        if starts[index] * 2 > n:
            entry |= 0x80
        if ends[index] * 2 > n:
            entry |= 0x40
        table[index] = entry
    return table


def name_text(index):
    a, rest = divmod(index, 729)
    b, c = divmod(rest, 27)
    return "".join("_" if x == 0 else chr(96 + x) for x in (a, b, c))


def write(tables, path):
    with open(path, "w") as out:
        out.write("# Name-origin trigram tables, made by tools/gen-lts-rules/gen_name_trigrams.py: do not edit.\n"
                  "# Per class, entries TRIGRAM=VALUE (_ the word edge; value: bits 0-5 score, bit 7 usual at\n"
                  "# the start, bit 6 usual at the end).\n")
        for origin in CLASSES:
            out.write("class %s\n" % origin)
            items = ["%s=%d" % (name_text(i), v) for i, v in sorted(tables[origin].items())]
            for start in range(0, len(items), 12):
                out.write(" ".join(items[start:start + 12]) + "\n")


# The classifier as the engine has it (speech/engine/ls_name_origin.cpp), for --check.
RECORD_ORDER = [7, 0, 3, 5, 1, 2, 6, 4]


def classify(word, tables):
    word = plain(word)
    if not word:
        return 0
    letters = len(word)
    records = [[0, 0, 0] for _ in RECORD_ORDER]
    for index, k in trigrams(word):
        weight = abs(max(1, letters // 2) - 1 - k) + 1
        for r, origin in enumerate(RECORD_ORDER):
            entry = tables[CLASSES[origin]].get(index, 0)
            record = records[r]
            if entry == 0:
                record[1] = 0
                continue
            record[0] += 1
            g = entry & 0x3F
            if (k < 3 and entry & 0x80) or (k >= letters - 3 and entry & 0x40):
                g *= 5
            elif entry & 0xC0:
                g = max(1, g // 5)
            record[1] = g + record[1] // 2
            record[2] += weight * record[1]
    best = 0
    for r in range(1, len(records)):
        if records[r][0] > records[best][0] or (records[r][0] == records[best][0] and records[r][2] > records[best][2]):
            best = r
    return RECORD_ORDER[best]


def main():
    rng = random.Random(SEED)
    tables = {origin: table_of(words_of(origin, rng)) for origin in CLASSES}
    write(tables, sys.argv[1])
    if "--check" in sys.argv:
        right = total = 0
        for line in open(sys.argv[sys.argv.index("--check") + 1]):
            if ":" not in line or line.startswith("#"):
                continue
            origin, names = line.split(":", 1)
            got = [CLASSES[classify(n, tables)] for n in names.split()]
            hits = sum(g == origin.strip() for g in got)
            right, total = right + hits, total + len(got)
            print("%-9s %2d/%2d  %s" % (origin, hits, len(got), " ".join(got)))
        print("all %d/%d" % (right, total))


if __name__ == "__main__":
    main()
