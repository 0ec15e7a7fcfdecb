#!/usr/bin/env python3
"""Counts, for each prefix (or with --suffix each ending) given, the sounds it takes in the words of the CMU
Pronouncing Dictionary (its Festival form) made of it and another word of the dictionary: the head of the
word's phonemes that the other word's phonemes follow (or the tail that follows them), stress aside. Only
the training slice of learn_lts_rules.py is read, and only words with one pronunciation. The prefix table
of speech/engine/ls_word_parts.cpp and the name endings of data/speech/lts/suffixes.txt keep the affixes
whose most usual sound is that of 60 % or more of their words.

usage: affix_sounds.py CMUDICT.out [--suffix] AFFIX...
"""
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from learn_lts_rules import CHECK_PERCENT, DEV_PERCENT, read_dictionary, slice_of  # noqa: E402

SHORTEST_ROOT = 3


def other_word(word, affix, suffix):
    if suffix:
        return word[:-len(affix)] if word.endswith(affix) else None
    return word[len(affix):] if word.startswith(affix) else None


def affix_sound(whole, part, suffix):
    """The affix's phonemes, or None when the other word's phonemes are not all kept."""
    if len(whole) <= len(part):
        return None
    if suffix:
        return whole[len(part):] if whole[:len(part)] == part else None
    return whole[:len(whole) - len(part)] if whole[len(whole) - len(part):] == part else None


def main():
    args = sys.argv[1:]
    suffix = '--suffix' in args
    args = [arg for arg in args if arg != '--suffix']
    if len(args) < 2:
        sys.exit(__doc__)
    pronunciations, single = read_dictionary(args[0])
    for affix in args[1:]:
        sounds = collections.Counter()
        words = 0
        for word, whole in pronunciations.items():
            part = other_word(word, affix, suffix)
            if (part is None or len(part) < SHORTEST_ROOT or slice_of(word) < CHECK_PERCENT + DEV_PERCENT or
                    word not in single or part not in single):
                continue
            words += 1
            sound = affix_sound(whole, pronunciations[part], suffix)
            if sound is not None:
                sounds[' '.join(sound)] += 1
        best = sounds.most_common(1)
        share = 100.0 * best[0][1] / words if best else 0.0
        print('%-8s %4d words  %5.1f%% %s  %s' % (affix, words, share, best[0][0] if best else '-',
                                                 sounds.most_common(4)))


if __name__ == '__main__':
    main()
