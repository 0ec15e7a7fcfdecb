#!/usr/bin/env python3
"""Compiles the suffix table (data/speech/lts/suffixes.txt) into the engine's suffix chains.

usage: gen_suffixes.py SUFFIXES.txt LS_TABLES.h OUT.cpp

One chain per final letter a-z and one for other final characters; each entry is {next entry, pattern
offset, form class}. A pattern (see speech/engine/ls_suffix_data.h) is the suffix's letters last first, then
FOUND or CLASS_ONLY; after FOUND the rules, each RULE context letters (last first) REPLACE root-end letters
ACTION and then AGAIN, or alternatives (ALT mask value phonemes ALT_END ...) closed by END; END closes the
rules. Form-class and feature names are read from ls_tables.h, phoneme names from gen_lts_rules.py.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_lts_rules import NAMES  # noqa: E402

FOUND, CLASS_ONLY, RULE, REPLACE, ACTION, AGAIN, ALT, ALT_END, END = (
    0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xFF)
CHAINS = 27
NO_ENTRY = 0xFFFF


def read_names(header):
    text = open(header, encoding='ascii').read()
    classes = {name: 1 << int(bit) for name, bit in re.findall(r'\bFC_(\w+) = 1u << (\d+)', text)}
    features = {name.lower(): int(value, 16)
                for name, value in re.findall(r'\bLS_FEAT_(\w+) = (0x[0-9A-Fa-f]+);', text)}
    if not classes or not features:
        sys.exit('gen_suffixes: no form classes or features found in %s' % header)
    return classes, features


def fail(number, message):
    sys.exit('gen_suffixes: line %d: %s' % (number, message))


def letters(text, number):
    if text == '-':
        return []
    for ch in text:
        if not ('a' <= ch <= 'z' or ch == "'"):
            fail(number, 'not a letter: %r' % ch)
    return [ord(ch) for ch in text]


def condition(text, features, number):
    mask = value = 0
    for sign, name in re.findall(r'([+-])([a-z_]+)', text):
        if name not in features:
            fail(number, 'no feature %r' % name)
        mask |= features[name]
        value |= features[name] if sign == '+' else 0
    if mask > 0xFF:
        fail(number, 'feature bits above one byte')
    return mask, value


def sound(text, features, number):
    if text.strip() == 'again':
        return [AGAIN]
    body = []
    for alternative in text.split('|'):
        words = alternative.split()
        mask = value = 0
        if words and words[0][0] in '+-':
            mask, value = condition(words.pop(0), features, number)
        if not words:
            fail(number, 'an alternative without phonemes')
        for name in words:
            if name not in NAMES:
                fail(number, 'no phoneme %r' % name)
        body += [ALT, mask, value] + [NAMES[name] for name in words] + [ALT_END]
    return body + [END]


def parse(path, classes, features):
    entries = []
    for number, line in enumerate(open(path, encoding='ascii'), 1):
        line = line.rstrip('\r\n')
        if not line.strip() or line.startswith(';'):
            continue
        if not line[0].isspace():
            words = line.split()
            if len(words) not in (2, 3) or (len(words) == 3 and words[2] != 'only'):
                fail(number, 'a suffix line is SUFFIX CLASSES [only]')
            mask = 0
            for name in ([] if words[1] == '-' else words[1].split('+')):
                if name not in classes:
                    fail(number, 'no form class %r' % name)
                mask |= classes[name]
            entries.append({'suffix': words[0], 'class': mask, 'only': len(words) == 3, 'rules': [],
                            'line': number})
            letters(words[0], number)
            continue
        if not entries or entries[-1]['only']:
            fail(number, 'a rule outside a stripping suffix')
        match = re.fullmatch(r'\s+(\S+)\s*>\s*(\S+)\s*:\s*(.+)', line)
        if not match:
            fail(number, 'a rule is CONTEXT > ROOT-END : SOUND')
        context, root_end, spoken = match.groups()
        entries[-1]['rules'].append([RULE] + letters(context, number)[::-1] + [REPLACE] +
                                    letters(root_end, number) + [ACTION] + sound(spoken, features, number))
    for entry in entries:
        if not entry['only'] and not entry['rules']:
            fail(entry['line'], 'a stripping suffix without rules')
    return entries


def chain_of(suffix):
    last = suffix[-1]
    return ord(last) - ord('a') if 'a' <= last <= 'z' else CHAINS - 1


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: gen_suffixes.py SUFFIXES.txt LS_TABLES.h OUT.cpp')
    classes, features = read_names(sys.argv[2])
    entries = parse(sys.argv[1], classes, features)
    pool = []
    table = []
    heads = [NO_ENTRY] * CHAINS
    last_of_chain = {}
    for entry in entries:
        pattern = [ord(ch) for ch in reversed(entry['suffix'])]
        if entry['only']:
            pattern.append(CLASS_ONLY)
        else:
            pattern.append(FOUND)
            for rule in entry['rules']:
                pattern += rule
            pattern.append(END)
        index = len(table)
        table.append([NO_ENTRY, len(pool), entry['class']])
        pool += pattern
        chain = chain_of(entry['suffix'])
        if chain in last_of_chain:
            table[last_of_chain[chain]][0] = index
        else:
            heads[chain] = index
        last_of_chain[chain] = index
    assert len(pool) < 65536 and len(table) < NO_ENTRY
    out = open(sys.argv[3], 'w')
    out.write('// Generated by tools/gen-lts-rules/gen_suffixes.py from data/speech/lts/suffixes.txt: do not edit;\n'
              '// change the suffixes and build again.\n')
    out.write('#include "speech/engine/ls_suffix_data.h"\n\n')
    out.write('const uint16_t ls_suffix_chains[LS_SUFFIX_CHAINS] = {%s};\n\n' % ', '.join(map(str, heads)))
    out.write('const LsSuffixEntry ls_suffix_entries[] = {\n')
    out.write(''.join('    {%d, %d, 0x%08Xu},\n' % tuple(row) for row in table))
    out.write('};\n\nconst uint8_t ls_suffix_bytes[] = {\n')
    for start in range(0, len(pool), 20):
        out.write('    ' + ' '.join('%d,' % b for b in pool[start:start + 20]) + '\n')
    out.write('};\n\nconst uint32_t ls_suffix_entry_count = %d;\nconst uint32_t ls_suffix_byte_count = %d;\n'
              % (len(table), len(pool)))


if __name__ == '__main__':
    main()
