#!/usr/bin/env python3
"""Compiles the letter-to-sound rules (data/speech/lts/english_rules.txt) and the rules of the name-origin
classes (data/speech/lts/name_rules.txt) into the engine's rule tables.

usage: gen_lts_rules.py RULES.txt [NAME_RULES.txt] OUT.cpp

A name rule is a rule line after its class's name and a colon ("Italian: [c]+=ch"); its rule set word is
0x8000 plus the class number, and it stands before the general rules of its letter, so that for a name of
that class it is tried first.

Each rule becomes five 16-bit words {rule set, focus offset, left-context offset, right-context offset,
output offset} filed under its current letter (the last letter of its brackets); offsets point into one
byte pool. Context programs: a length byte, then items (letter code, 30/34 edge, 31 repeat, 32
alternatives, 33 class test). Outputs: put-back letters, 0, the phonemes last first, 0.
"""
import sys

PHONEMES = ("_ iyiheyehaeaaayawahaoowoyuhuwrryuaxixirerarorurw yxr l hxrxlxm n nxeldzenf v thdhs z shzhp b t d k g "
            "dxtxq chjhdf")
NAMES = {PHONEMES[2 * i:2 * i + 2].strip(): i for i in range(57)}

CLASSES = ["English", "French", "Germanic", "Irish", "Italian", "Japanese", "Slavic", "Spanish"]
NAME_RULE_SET = 0x8000

VOWEL = [33, 0x02, 0x00, 0x02, 0x00]
CONSONANT = [33, 0x04, 0x00, 0x04, 0x00]
VOICED = [33, 0x14, 0x00, 0x14, 0x00]
EDGE = [34]
REPEAT_MAX = 60


def letter_code(ch):
    if ch == "'":
        return 29
    if ch == 'G':
        return 27
    if ch == 'Q':
        return 28
    if 'a' <= ch <= 'z':
        return ord(ch) - 96
    raise ValueError("not a letter: %r" % ch)


def alternatives(words, leftwards):
    body = []
    for word in words:
        codes = [letter_code(c) for c in (reversed(word) if leftwards else word)]
        body += [len(codes)] + codes
    return [32, len(body)] + body


def item(ch, leftwards):
    if ch == ' ':
        return EDGE
    if ch == '#':
        return [31, 1, REPEAT_MAX, len(VOWEL)] + VOWEL
    if ch == ':':
        return [31, 0, REPEAT_MAX, len(CONSONANT)] + CONSONANT
    if ch == '^':
        return CONSONANT
    if ch == '.':
        return VOICED
    if ch == '+':
        return alternatives(['e', 'i', 'y'], leftwards)
    if ch == '%':
        return alternatives(['ely', 'ing', 'er', 'es', 'ed', 'e'], leftwards)
    if ch == '&':
        return alternatives(['ch', 'sh', 's', 'c', 'g', 'z', 'x', 'j'], leftwards)
    if ch == '@':
        return alternatives(['th', 'ch', 'sh', 't', 's', 'r', 'd', 'l', 'z', 'n', 'j'], leftwards)
    return [letter_code(ch)]


def program(context, leftwards):
    if not context:
        return None
    body = []
    for ch in (reversed(context) if leftwards else context):
        body += item(ch, leftwards)
    return [len(body)] + body


def output(phonemes):
    body = [0]  # no put-back letters
    nodes = []
    for name in phonemes.split():
        full, _, reduced = name.partition('/')
        if reduced:
            nodes.append([0x80 | NAMES[full], NAMES[reduced]])
        else:
            nodes.append([NAMES[full]])
    for node in reversed(nodes):
        body += node
    return body + [0]


def parse(path, named=False):
    rules = []
    for number, line in enumerate(open(path, encoding='ascii'), 1):
        line = line.rstrip('\r\n')
        if not line or line.startswith(';'):
            continue
        rule_set = 0
        if named:
            origin, line = line.split(':', 1)
            rule_set = NAME_RULE_SET | CLASSES.index(origin.strip())
            line = line.lstrip(' ')
        left, rest = line.split('[', 1)
        letters, rest = rest.split(']', 1)
        right, phonemes = rest.split('=', 1)
        rules.append((number, rule_set, left, letters, right, phonemes))
    return rules


def main():
    rules = parse(sys.argv[1])
    name_rules = parse(sys.argv[2], named=True) if len(sys.argv) > 3 else []
    pool = [0]
    placed = {}

    def place(data):
        if data is None:
            return 0
        key = tuple(data)
        if key not in placed:
            placed[key] = len(pool)
            pool.extend(data)
        return placed[key]
    by_letter = {code: [] for code in range(30)}
    for order, (number, rule_set, left, letters, right, phonemes) in enumerate(name_rules + rules):
        by_letter[letter_code(letters[-1])].append((rule_set == 0, -len(letters), order, rule_set, left, letters,
                                                    right, phonemes))
    table, index = [], []
    for code in range(30):
        entries = sorted(by_letter[code])
        index.append((len(table), len(entries)))
        for _, _, _, rule_set, left, letters, right, phonemes in entries:
            focus = [letter_code(c) for c in reversed(letters[:-1])]
            table.append((rule_set, place(focus + [0]) if focus else 0, place(program(left, True)),
                          place(program(right, False)), place(output(phonemes))))
    assert len(pool) < 65536, "the byte pool holds %d bytes: more than 16-bit offsets reach" % len(pool)
    out = open(sys.argv[-1], 'w')
    out.write('// Generated by tools/gen-lts-rules/gen_lts_rules.py from data/speech/lts/english_rules.txt and\n'
              '// name_rules.txt: do not edit; change the rules and run the generator again.\n')
    out.write('#include "speech/engine/ls_rule_data.h"\n\n')
    out.write('const uint16_t ls_rule_index[LS_RULE_LETTERS][2] = {\n')
    out.write(''.join('    {%d, %d},\n' % pair for pair in index))
    out.write('};\n\nconst uint16_t ls_rules[][5] = {\n')
    out.write(''.join('    {%d, %d, %d, %d, %d},\n' % rule for rule in table))
    out.write('};\n\nconst uint8_t ls_rule_bytes[] = {\n')
    for start in range(0, len(pool), 20):
        out.write('    ' + ' '.join('%d,' % b for b in pool[start:start + 20]) + '\n')
    out.write('};\n\nconst uint32_t ls_rule_count = %d;\nconst uint32_t ls_rule_byte_count = %d;\n'
              % (len(table), len(pool)))


if __name__ == '__main__':
    main()
