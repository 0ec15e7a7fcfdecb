#!/usr/bin/env python3
"""Builds the everyday sentence set of the voice bench from Debian's fortune files, by a fixed rule.

The set is material the voice is never tuned on: its sentences are chosen by this rule alone, and the voice's
changes are judged on them after tuning elsewhere (sentences.txt, the odd lines of the rhyme list).

The rule, applied to the cookies of the categories below of Debian's `fortunes` package:
- A cookie's lines are joined; attribution lines (starting with "--" after blanks) and cookies with a line
  starting with a tab or four blanks (verse, dialogue, tables) are left out.
- The text is split into sentences after ".", "!" or "?" followed by a blank.
- A sentence is kept when it has 5 to 15 words, holds only letters, blanks, apostrophes and commas before its
  closing ".", "!" or "?", has no digit, no word in capitals other than its first word and "I" (with its
  contractions) - so no names - and every word is in the CMU Pronouncing Dictionary (Debian's festlex-cmu),
  so that the listener's vocabulary never decides.
- Repeats are dropped; the kept sentences are ordered by the SHA-1 of their text, and the first COUNT taken.

usage: everyday_sentences.py [COUNT] > everyday_sentences.txt     (COUNT defaults to 400)
"""
import hashlib
import re
import sys

FORTUNES = "/usr/share/games/fortunes"
CATEGORIES = ["education", "food", "fortunes", "kids", "literature", "love", "men-women", "miscellaneous",
              "people", "pets", "platitudes", "riddles", "science", "sports", "wisdom", "work"]
CMU = "/usr/share/festival/dicts/cmu/cmudict-0.4.out"
I_FORMS = {"I", "I'm", "I'll", "I've", "I'd"}


def cmu_words():
    words = set()
    with open(CMU, encoding="latin-1") as dictionary:
        for line in dictionary:
            match = re.match(r'\("([^"]+)"', line)
            if match:
                words.add(match.group(1).lower())
    return words


def cookies(category):
    with open(f"{FORTUNES}/{category}", encoding="utf-8", errors="replace") as source:
        return source.read().split("\n%\n")


def cookie_text(cookie):
    lines = cookie.split("\n")
    if any(line.startswith("\t") or line.startswith("    ") for line in lines if line.strip()):
        return ""
    return " ".join(line.strip() for line in lines if not line.strip().startswith("--"))


def keeps(sentence, known):
    if not re.fullmatch(r"[A-Za-z][A-Za-z', ]*[.!?]", sentence):
        return False
    words = re.sub(r"[,.!?]", " ", sentence).split()
    if not 5 <= len(words) <= 15:
        return False
    if any(w[0].isupper() and w not in I_FORMS for w in words[1:]):
        return False
    if any(w.isupper() and len(w) > 1 and w not in I_FORMS for w in words):
        return False
    return all(w.lower().strip("'") in known for w in words)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    known = cmu_words()
    kept = set()
    for category in CATEGORIES:
        for cookie in cookies(category):
            for sentence in re.split(r"(?<=[.!?])\s+", cookie_text(cookie)):
                sentence = sentence.strip()
                if keeps(sentence, known):
                    kept.add(sentence)
    ordered = sorted(kept, key=lambda s: hashlib.sha1(s.encode()).hexdigest())
    print(f"{len(kept)} sentences meet the rule; {min(count, len(kept))} taken", file=sys.stderr)
    sys.stdout.write("".join(s + "\n" for s in ordered[:count]))


main()
