#!/usr/bin/env python3
"""Learns the English letter rules (data/speech/lts/english_rules.txt) from the CMU Pronouncing Dictionary.

usage: learn_lts_rules.py CMUDICT.out RULES.txt [--depth N] [--min-gain N] [--easy-levels N]
                          [--dev-list DEV.txt] [--alignment-cache FILE]

The dictionary is read in its Festival form (Debian's festlex-cmu). Its words fall into three slices by a
hash of their spelling (slice_of below, the same hash dic-compiler uses): the checking slice, which
dic-compiler lists for bench/engine_lts_holdout and this program never looks at; the development slice,
for choosing this program's settings; and the training slice, the only words the rules are learned from.

Method: each training word's letters (as the rule engine sees them: "gu" and "qu" before a vowel are one
letter) are aligned to its phonemes, each letter taking no phoneme, one, or two, by hard expectation
maximisation of the letter-to-phonemes probabilities. Then for every letter a tree of contexts grows
(learn_rules). The rules are written widest context first, so the engine's first matching rule is the
most specific one. It prints the development slice's share of words right (the rules alone, before the
engine's refinement); the defaults are the settings chosen on that slice. The output is the same on
every run for a given dictionary. --dev-list writes the development slice ("word<TAB>phonemes") for
bench/engine_lts_holdout; --alignment-cache keeps the alignment for runs of other settings.
"""
import argparse
import collections
import math
import os
import pickle
import re

# The renames dic-compiler makes from the CMU phone set to the engine's.
RENAMED = {'axr': 'rr', 'er': 'rr', 'hh': 'hx', 'ng': 'nx', 'y': 'yx'}
VOWEL_LETTERS = set('aeiouy')
CHECK_PERCENT = 4  # slice 0-3: checking
DEV_PERCENT = 3  # slice 4-6: development
EDGE = ' '


def slice_of(word):
    """FNV-1a of the spelling, modulo 100."""
    value = 2166136261
    for byte in word.encode('ascii'):
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value % 100


def engine_letters(word):
    """The word as the engine's letter cells: gu and qu before a vowel become G and Q."""
    out = []
    for ch in word:
        if ch in VOWEL_LETTERS and len(out) >= 2 and out[-1] == 'u' and out[-2] in ('g', 'q'):
            out[-2] = 'G' if out[-2] == 'g' else 'Q'
            out.pop()
        out.append(ch)
    return ''.join(out)


LINE = re.compile(r'^\("([^"]*)" (\S+) \((.*)\)\)\s*$')


def read_dictionary(path):
    """{spelling: phonemes} of the plain words (letters a-z only), the first pronunciation of each; and
    the spellings with one pronunciation."""
    words = {}
    entries = collections.Counter()
    for line in open(path, encoding='latin-1'):
        match = LINE.match(line)
        if not match:
            continue
        spelling = match.group(1)
        if not spelling.isascii() or not spelling.isalpha() or not spelling.islower():
            continue
        entries[spelling] += 1
        if spelling in words:
            continue
        phones = []
        for phone in re.findall(r'[a-z]+', match.group(3)):
            name = RENAMED.get(phone, phone)
            if name in ('el', 'en'):
                phones += ['ax', name[1]]
            else:
                phones.append(name)
        words[spelling] = phones
    return words, {spelling for spelling, count in entries.items() if count == 1}


def split(words, single):
    """The checking and development slices (words of three letters or more with one pronunciation, as
    the measure takes them) and the training slice (every word of the other slices)."""
    check, dev, train = {}, {}, {}
    for word, phones in words.items():
        part = slice_of(word)
        if part >= CHECK_PERCENT + DEV_PERCENT:
            train[word] = phones
        elif len(word) >= 3 and word in single:
            (check if part < CHECK_PERCENT else dev)[word] = phones
    return check, dev, train


# Alignment ---------------------------------------------------------------------------------------------

def initial_table(pairs):
    """P(phoneme | letter) from letters and phonemes at about the same place in their words."""
    counts = collections.defaultdict(lambda: collections.defaultdict(float))
    for letters, phones in pairs:
        n, m = len(letters), len(phones)
        for i, letter in enumerate(letters):
            for j, phone in enumerate(phones):
                distance = (i + 0.5) / n - (j + 0.5) / m
                counts[letter][phone] += math.exp(-40.0 * distance * distance)
    table = {}
    for letter, outs in counts.items():
        total = sum(outs.values())
        table[letter] = {phone: count / total * 0.8 for phone, count in outs.items()}
        table[letter][''] = 0.2
    # The letters that stand for two phonemes from the start, so that the w of "qu" stays with the q.
    for letter, phones, share in SEEDED_DOUBLES:
        table[letter][phones] = share
    return table


SEEDED_DOUBLES = (('Q', 'k w', 0.5), ('G', 'g w', 0.2), ('x', 'k s', 0.4), ('x', 'g z', 0.1),
                  ('u', 'yx uw', 0.1))


def score_table(table):
    return {letter: {out: math.log(p) for out, p in outs.items()} for letter, outs in table.items()}


FLOOR = math.log(1e-7)
DOUBLE_FLOOR = math.log(1e-9)


def align(letters, phones, scores):
    """The best split of phones over letters (each letter 0, 1 or 2 phonemes), or None."""
    n, m = len(letters), len(phones)
    if m > 2 * n:
        return None
    minus = -1e30
    best = [[minus] * (m + 1) for _ in range(n + 1)]
    back = [[0] * (m + 1) for _ in range(n + 1)]
    best[0][0] = 0.0
    for i in range(n):
        table = scores.get(letters[i], {})
        row, next_row, next_back = best[i], best[i + 1], back[i + 1]
        empty = table.get('', FLOOR)
        for j in range(m + 1):
            here = row[j]
            if here <= minus:
                continue
            value = here + empty
            if value > next_row[j]:
                next_row[j], next_back[j] = value, 0
            if j < m:
                value = here + table.get(phones[j], FLOOR)
                if value > next_row[j + 1]:
                    next_row[j + 1], next_back[j + 1] = value, 1
            if j + 1 < m:
                value = here + table.get(phones[j] + ' ' + phones[j + 1], DOUBLE_FLOOR)
                if value > next_row[j + 2]:
                    next_row[j + 2], next_back[j + 2] = value, 2
    if best[n][m] <= minus:
        return None
    outs = []
    j = m
    for i in range(n, 0, -1):
        step = back[i][j]
        outs.append(' '.join(phones[j - step:j]))
        j -= step
    outs.reverse()
    return outs


def learn_alignment(pairs, rounds=5):
    table = initial_table(pairs)
    aligned = []
    for _ in range(rounds):
        scores = score_table(table)
        counts = collections.defaultdict(collections.Counter)
        aligned = []
        for letters, phones in pairs:
            outs = align(letters, phones, scores)
            if outs is None:
                continue
            aligned.append((letters, outs))
            for letter, out in zip(letters, outs):
                counts[letter][out] += 1
        table = {}
        for letter, outs in counts.items():
            total = sum(outs.values()) + 1.0
            table[letter] = {out: count / total for out, count in outs.items() if count >= 2}
            if not table[letter]:
                table[letter] = {out: count / total for out, count in outs.items()}
    return aligned


# Context trees -----------------------------------------------------------------------------------------

def context(letters, i, left, right):
    before = letters[max(0, i - left):i]
    if i - left < 0:
        before = EDGE + before
    after = letters[i + 1:i + 1 + right]
    if i + 1 + right > len(letters):
        after = after + EDGE
    return before, after


def learn_rules(aligned, depth, min_gain, easy_levels):
    """{letter: [(left size, right size, left context, right context, phonemes)]}: a tree of contexts for
    each letter, from no context to `depth` letters. Each context grows by one letter on the side whose
    next letter best predicts the phonemes of the training letters under it. A context becomes a rule
    when its most frequent phonemes differ from what its nearest rule above gives and that fixes at
    least min_gain training letters more than it breaks (one, for contexts of up to easy_levels letters)."""
    samples = collections.defaultdict(list)
    for letters, outs in aligned:
        for i, letter in enumerate(letters):
            samples[letter].append((letters, i, outs[i]))
    rules = {}
    for letter in sorted(samples):
        default = majority(collections.Counter(out for _, _, out in samples[letter]), None)
        chosen = [(0, 0, '', '', default)]
        grow(samples[letter], 0, 0, default, depth, lambda level: 1 if level <= easy_levels else min_gain,
             chosen)
        rules[letter] = residual_majorities(samples[letter], chosen)
    return rules


def residual_majorities(samples, chosen):
    """Gives each rule the most frequent phonemes of the training letters it takes (those that no more
    specific rule takes): a context's phonemes then stand for the contexts below it that have no rule of
    their own, rather than for its largest branch."""
    shapes = collections.defaultdict(dict)
    for index, (left, right, before, after, _) in enumerate(chosen):
        shapes[(left, right)][(before, after)] = index
    order = sorted(shapes.items(), key=lambda item: -sum(item[0]))
    taken = collections.defaultdict(collections.Counter)
    for letters, i, out in samples:
        for size, table in order:
            index = table.get(context(letters, i, *size))
            if index is not None:
                taken[index][out] += 1
                break
    return [(left, right, before, after, majority(taken[index], phones) if taken[index] else phones)
            for index, (left, right, before, after, phones) in enumerate(chosen)]


def majority(counts, given):
    return max(counts.items(), key=lambda item: (item[1], item[0] == given, item[0]))[0]


def partition(samples, left, right):
    parts = collections.defaultdict(list)
    for sample in samples:
        parts[context(sample[0], sample[1], left, right)].append(sample)
    return parts


def grow(samples, left, right, given, depth, needed_gain, chosen):
    if depth == left + right:
        return
    before, after = context(samples[0][0], samples[0][1], left, right)
    sides = []
    if not after.endswith(EDGE):
        sides.append((left, right + 1))
    if not before.startswith(EDGE):
        sides.append((left + 1, right))
    best_parts, best_score, best_size = None, -1, None
    for size in sides:
        parts = partition(samples, *size)
        score = sum(max(collections.Counter(out for _, _, out in part).values()) for part in parts.values())
        if score > best_score:
            best_parts, best_score, best_size = parts, score, size
    if best_parts is None:
        return
    for key in sorted(best_parts):
        part = best_parts[key]
        counts = collections.Counter(out for _, _, out in part)
        best = majority(counts, given)
        inherited = given
        if best != given and counts[best] - counts.get(given, 0) >= needed_gain(sum(best_size)):
            chosen.append((best_size[0], best_size[1], key[0], key[1], best))
            inherited = best
        if len(counts) > 1:
            grow(part, best_size[0], best_size[1], inherited, depth, needed_gain, chosen)


def predict(shapes, letters):
    """The phonemes the rules give for a word of engine letters (the engine's refinement aside).
    shapes[letter]: [((left, right), {context: phonemes})], widest first."""
    outs = []
    for i, letter in enumerate(letters):
        for size, table in shapes.get(letter, []):
            out = table.get(context(letters, i, *size))
            if out is not None:
                outs.append(out)
                break
    return ' '.join(o for o in outs if o).split()


def write_rules(path, rules, settings):
    out = open(path, 'w', encoding='ascii', newline='\n')
    out.write('; English letter rules, learned from the CMU Pronouncing Dictionary by\n'
              '; tools/gen-lts-rules/learn_lts_rules.py (%s): do not edit, run the learner again.\n'
              ';\n'
              '; One rule a line: LEFT[LETTER]RIGHT=PHONEMES (arpabet names; nothing after "=" means silent).\n'
              '; LEFT and RIGHT are letters, a blank standing for the word edge; G and Q are "gu" and "qu"\n'
              '; before a vowel. Each letter\'s rules go from the widest context to none, so the first rule\n'
              '; that matches is the most specific one.\n' % settings)
    for letter in sorted(rules, key=lambda ch: (ch.lower(), ch)):
        out.write('\n; %s\n' % letter)
        for _, _, before, after, phones in sorted(rules[letter], key=lambda r: (-r[0] - r[1], r[2], r[3])):
            out.write('%s[%s]%s=%s\n' % (before, letter, after, phones))
    out.write("\n; '\n[']=\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('cmudict')
    parser.add_argument('rules')
    parser.add_argument('--min-gain', type=int, default=2)
    parser.add_argument('--depth', type=int, default=8)
    parser.add_argument('--easy-levels', type=int, default=4, help='contexts up to this size take a gain of one')
    parser.add_argument('--dev-list')
    parser.add_argument('--alignment-cache', help='keeps the alignment between runs of other settings')
    args = parser.parse_args()
    words, single = read_dictionary(args.cmudict)
    check, dev, train = split(words, single)
    pairs = [(engine_letters(word), phones) for word, phones in sorted(train.items())]
    if args.alignment_cache and os.path.exists(args.alignment_cache):
        aligned = pickle.load(open(args.alignment_cache, 'rb'))
    else:
        aligned = learn_alignment(pairs)
        if args.alignment_cache:
            pickle.dump(aligned, open(args.alignment_cache, 'wb'))
    rules = learn_rules(aligned, args.depth, args.min_gain, args.easy_levels)
    shapes = {}
    for letter, chosen in rules.items():
        tables = collections.defaultdict(dict)
        for left, right, before, after, phones in chosen:
            tables[(left, right)][(before, after)] = phones
        shapes[letter] = sorted(tables.items(), key=lambda item: -sum(item[0]))
    right = sum(predict(shapes, engine_letters(word)) == phones for word, phones in dev.items())
    count = sum(len(chosen) for chosen in rules.values())
    print('slices: check %d, development %d, training %d (%d aligned); %d rules; development %.1f%% (%d/%d)'
          % (len(check), len(dev), len(train), len(aligned), count, 100.0 * right / len(dev), right, len(dev)))
    write_rules(args.rules, rules, 'depth %d, min gain %d, easy levels %d' % (
        args.depth, args.min_gain, args.easy_levels))
    if args.dev_list:
        with open(args.dev_list, 'w', encoding='ascii', newline='') as out:
            for word, phones in sorted(dev.items()):
                out.write('%s\t%s\r\n' % (word, ' '.join(phones)))


if __name__ == '__main__':
    main()
