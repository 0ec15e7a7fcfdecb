#!/usr/bin/env python3
"""Lists the words of a later pronouncing dictionary without stress marks (pocketsphinx's
cmudict-en-us.dict, Debian's pocketsphinx-en-us) that neither the Festival form of CMU release 0.4 nor
the plain CMU dictionary of unseen_words.py holds, for bench/engine_lts_holdout --one-schwa.

usage: later_words.py CMUDICT-0.4.out CMUDICT-LATER LATER-DICT WORDLIST OUT.txt

Only words that the spelling word list WORDLIST holds (in any case: Debian's wamerican-large,
/usr/share/dict/american-english-large), of three letters or more, a-z, with one pronunciation are listed
("word<TAB>phonemes"), in the engine's phoneme names. That dictionary writes AH for both ah and ax, so
the list has ah for both, and the measure counts them as one.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from unseen_sets import festival_words  # noqa: E402

RENAMED = {'er': 'rr', 'hh': 'hx', 'ng': 'nx', 'y': 'yx'}


def plain_words(path):
    return {line.split('  ')[0].lower() for line in open(path, encoding='latin-1') if not line.startswith(';;;')}


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    known = festival_words(sys.argv[1]) | plain_words(sys.argv[2])
    spellings = {w.lower() for w in open(sys.argv[4], encoding='utf-8').read().split()}
    later = {}
    for line in open(sys.argv[3], encoding='utf-8'):
        spelling, _, phones = line.strip().partition(' ')
        word = re.sub(r'\(\d+\)$', '', spelling)
        if not re.fullmatch(r'[a-z]{3,}', word) or word in known or word not in spellings:
            continue
        if word in later:
            later[word] = None  # more than one pronunciation
            continue
        later[word] = [RENAMED.get(phone, phone) for phone in phones.lower().split()]
    with open(sys.argv[5], 'w', encoding='ascii', newline='') as out:
        for word, names in sorted(later.items()):
            if names:
                out.write('%s\t%s\r\n' % (word, ' '.join(names)))
    print('%d words' % sum(1 for names in later.values() if names))


if __name__ == '__main__':
    main()
