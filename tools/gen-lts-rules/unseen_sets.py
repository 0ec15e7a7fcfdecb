#!/usr/bin/env python3
"""Splits the unseen-word list of unseen_words.py into the kinds of word a letter-rule measure is asked about,
for bench/engine_lts_holdout: proper names, common words, and words made of a known word with an English prefix
or suffix.

usage: unseen_sets.py CMUDICT-0.4.out UNSEEN.txt WORDLIST OUT-PREFIX

WORDLIST is a spelling word list with proper names capitalised (Debian's wamerican:
/usr/share/dict/american-english). Writes OUT-PREFIX-names.txt (words the list holds only capitalised),
OUT-PREFIX-common.txt (words the list holds in lower case),
OUT-PREFIX-suffixed.txt (a word of release 0.4 and a suffix, with the usual spelling changes: a doubled
final consonant, a dropped final e, y turned to i) and OUT-PREFIX-prefixed.txt (a prefix and a word of
release 0.4). The affixes are the common ones of English grammars, not the engine's suffix table, so the
sets do not favour the table. A word may fall in more than one set.
"""
import re
import sys

SUFFIXES = ('s', 'es', 'ed', 'ing', 'ly', 'er', 'ers', 'est', 'ness', 'ment', 'ments', 'ful', 'less', 'able',
            'ible', 'al', 'ally', 'ion', 'ions', 'ation', 'ity', 'ive', 'ize', 'ized', 'izes', 'izing', 'ous',
            'ish', 'ism', 'ist', 'ists', 'y', 'ship', 'hood', 'ward', 'wise', 'like')
PREFIXES = ('un', 're', 'in', 'im', 'dis', 'en', 'non', 'over', 'mis', 'sub', 'pre', 'inter', 'fore', 'de',
            'trans', 'super', 'semi', 'anti', 'mid', 'under', 'out', 'co', 'counter', 'post', 'multi',
            'micro', 'mega', 'bio', 'tele', 'auto', 'self')
SHORTEST_ROOT = 3


def festival_words(path):
    words = set()
    for line in open(path, encoding='latin-1'):
        match = re.match(r'^\("([^"]*)"', line)
        if match:
            words.add(match.group(1))
    return words


def names_and_common_words(path):
    spellings = open(path, encoding='utf-8').read().split()
    common = {w for w in spellings if w.islower()}
    return {w.lower() for w in spellings if re.fullmatch(r'[A-Z][a-z]+', w)} - common, common


def root_spellings(stem):
    yield stem
    if len(stem) > 2 and stem[-1] == stem[-2]:
        yield stem[:-1]
    yield stem + 'e'
    if stem.endswith('i'):
        yield stem[:-1] + 'y'


def suffixed(word, known):
    return any(word.endswith(s) and len(word) - len(s) >= SHORTEST_ROOT and
               any(root in known for root in root_spellings(word[:-len(s)])) for s in SUFFIXES)


def prefixed(word, known):
    return any(word.startswith(p) and len(word) - len(p) >= SHORTEST_ROOT and word[len(p):] in known
               for p in PREFIXES)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    known = festival_words(sys.argv[1])
    names, common = names_and_common_words(sys.argv[3])
    sets = {'names': [], 'common': [], 'suffixed': [], 'prefixed': []}
    for line in open(sys.argv[2], encoding='ascii'):
        line = line.rstrip('\r\n')
        word = line.split('\t')[0]
        if word in names:
            sets['names'].append(line)
        if word in common:
            sets['common'].append(line)
        if suffixed(word, known):
            sets['suffixed'].append(line)
        if prefixed(word, known):
            sets['prefixed'].append(line)
    for kind, lines in sets.items():
        with open('%s-%s.txt' % (sys.argv[4], kind), 'w', encoding='ascii', newline='') as out:
            out.writelines(line + '\r\n' for line in lines)
        print('%s: %d words' % (kind, len(lines)))


if __name__ == '__main__':
    main()
