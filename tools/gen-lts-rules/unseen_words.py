#!/usr/bin/env python3
"""Lists the words of a later CMU Pronouncing Dictionary (its plain text form, e.g. cmudict.0.7a) that the
Festival form of release 0.4 (Debian's festlex-cmu, from which the main dictionary is compiled and which
flite's lexicon and letter-to-sound rules were made from) does not hold, for bench/engine_lts_holdout.

usage: unseen_words.py CMUDICT-0.4.out CMUDICT-LATER OUT.txt

Only words of three letters or more, a-z, with one pronunciation are listed ("word<TAB>phonemes"), in
the engine's phoneme names: unstressed AH is ax as in the Festival form, stress is dropped.
"""
import re
import sys

RENAMED = {'er': 'rr', 'hh': 'hx', 'ng': 'nx', 'y': 'yx'}


def main():
    known = set()
    for line in open(sys.argv[1], encoding='latin-1'):
        match = re.match(r'^\("([^"]*)"', line)
        if match:
            known.add(match.group(1))
    unseen = {}
    for line in open(sys.argv[2], encoding='latin-1'):
        if line.startswith(';;;'):
            continue
        spelling, _, phones = line.strip().partition('  ')
        word = spelling.lower()
        if not re.fullmatch(r'[a-z]{3,}', word) or word in known:
            continue
        if word in unseen:
            unseen[word] = None  # more than one pronunciation
            continue
        names = []
        for phone in phones.lower().split():
            if phone == 'ah0':
                names.append('ax')
            else:
                phone = phone.rstrip('012')
                names.append(RENAMED.get(phone, phone))
        unseen[word] = names
    with open(sys.argv[3], 'w', encoding='ascii', newline='') as out:
        for word, names in sorted(unseen.items()):
            if names:
                out.write('%s\t%s\r\n' % (word, ' '.join(names)))


if __name__ == '__main__':
    main()
