#!/usr/bin/env python3
"""Compiles the voice tables (data/speech/voice/*.txt) into the engine's C++ tables.

usage: gen_voice.py VOICE_DIR OUT.cpp

Reads male.txt and female.txt (targets, formant trajectories, loci), amplitudes.txt (parallel amplitude
rows), perturbation.txt (pitch perturbation and flutter), speakers.txt (the ten speakers) and synth.txt
(the synthesiser's tilt weights) and writes the tables declared in speech/engine/ph_voice_data.h and
vtm_synth.h. Every number keeps the value of its table; the
generator only lays them out: a trajectory becomes a list y0 t1 y1 ... -1 in the segment store and its
target cell the negated store index; an amplitude row becomes four classes of six words.
"""
import os
import sys

PHONEMES = ("_ iyiheyehaeaaayawahaoowoyuhuwrryuaxixirerarorurw yxr l hxrxlxm n nxeldzenf v thdhs z shzhp b t d k g "
            "dxtxq chjhdf")
NAMES = [PHONEMES[2 * i:2 * i + 2].strip() for i in range(57)]
CODE = {name: i for i, name in enumerate(NAMES)}
TARGET_ROWS = ["F1", "F2", "F3", "B1", "B2", "B3", "AV"]
CLASSES = ["front", "central", "back", "cons"]
SPEAKER_CODES = "pbhfdkurwv"


class DataError(Exception):
    pass


def sections(path):
    """Yields (section, line number, fields) of the data lines of a file."""
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            if text.startswith("["):
                section = text
                continue
            yield section, "%s:%d" % (os.path.basename(path), number), text.split()


def integers(fields, count, where):
    try:
        values = [int(x) for x in fields[:count]]
    except ValueError:
        raise DataError("%s: expected %d numbers" % (where, count))
    if len(values) != count:
        raise DataError("%s: expected %d numbers" % (where, count))
    return values


def phone(name, where):
    if name not in CODE:
        raise DataError("%s: unknown phone %r" % (where, name))
    return CODE[name]


def read_voice_set(path):
    targets = [[None] * 57 for _ in TARGET_ROWS]
    store = [-1, -1]  # list indices start at 2, so that a negated index is below -1
    lists = {}
    locus = [[[[0, 0, 0] for _ in range(3)] for _ in range(3)] for _ in range(57)]
    for section, where, f in sections(path):
        if section == "[targets]":
            code = phone(f[0], where)
            if len(f) < 8:
                raise DataError("%s: a target row needs 7 values" % where)
            for row, cell in enumerate(f[1:8]):
                targets[row][code] = cell
        elif section == "[segments]":
            code = phone(f[0], where)
            if f[1] not in TARGET_ROWS[:6]:
                raise DataError("%s: unknown row %r" % (where, f[1]))
            values = []
            for x in f[2:]:
                if not x.lstrip("-").isdigit():
                    break
                values.append(int(x))
            if len(values) % 2 != 1:
                raise DataError("%s: a trajectory is y0 t1 y1 ... (an odd count)" % where)
            times = values[1::2]
            if any(b <= a for a, b in zip(times, times[1:])) or any(t <= 0 for t in times):
                raise DataError("%s: times must rise" % where)
            lists[(code, TARGET_ROWS.index(f[1]))] = len(store)
            store += values + [-1]
        elif section == "[locus]":
            code = phone(f[0], where)
            if f[1] not in CLASSES[:3]:
                raise DataError("%s: unknown class %r" % (where, f[1]))
            values = integers(f[2:], 9, where)
            for track in range(3):
                locus[code][CLASSES.index(f[1])][track] = values[3 * track:3 * track + 3]
        else:
            raise DataError("%s: data outside a known section" % where)
    table = []
    for row in range(len(TARGET_ROWS)):
        out = []
        for code in range(57):
            cell = targets[row][code]
            if cell is None:
                raise DataError("%s: no target row for %s" % (path, NAMES[code]))
            if cell == "@":
                if (code, row) not in lists:
                    raise DataError("%s: %s %s has no trajectory" % (path, NAMES[code], TARGET_ROWS[row]))
                out.append(-lists[(code, row)])
            elif cell == "-":
                out.append(-1)
            else:
                out.append(integers([cell], 1, path)[0])
        table.append(out)
    return table, store, locus


def read_amplitudes(path):
    table = [0]  # row numbers are positive; 0 means no frication
    rows = [0] * 57
    cells = {}
    for _, where, f in sections(path):
        code = phone(f[0], where)
        classes = CLASSES if f[1] == "all" else [f[1]]
        if classes[0] not in CLASSES:
            raise DataError("%s: unknown class %r" % (where, f[1]))
        values = integers(f[2:], 6, where)
        for c in classes:
            cells.setdefault(code, [None] * 4)[CLASSES.index(c)] = values
    for code in sorted(cells):
        if None in cells[code]:
            raise DataError("%s: %s lacks a class" % (path, NAMES[code]))
        rows[code] = len(table)
        for values in cells[code]:
            table += values
    return table, rows


def read_perturbation(path):
    flutter = {}
    values = [[None] * 57, [None] * 57]
    for section, where, f in sections(path):
        if section == "[flutter]":
            flutter[f[0]] = integers(f[1:], 1, where)[0]
        elif section == "[phones]":
            code = phone(f[0], where)
            values[0][code], values[1][code] = integers(f[1:], 2, where)
    if None in values[0] or set(flutter) != {"male", "female"}:
        raise DataError("%s: every phone and both flutter factors are needed" % path)
    return values, [flutter["male"], flutter["female"]]


def read_speakers(path):
    speakers = []
    low = None
    for section, where, f in sections(path):
        if section == "[speakers]":
            if f[0] != SPEAKER_CODES[len(speakers)]:
                raise DataError("%s: speaker %r out of order" % (where, f[0]))
            speakers.append(integers(f[1:], 34, where))
        elif section == "[low-rate]":
            low = integers(f, 34, where)
    if len(speakers) != 10 or low is None:
        raise DataError("%s: ten speakers and the low-rate offsets are needed" % path)
    return [speakers, [[a + b for a, b in zip(s, low)] for s in speakers]]


TILT_STEPS = 40


def read_tilt(path):
    weights = []
    for section, where, f in sections(path):
        if section != "[tilt]":
            raise DataError("%s: data outside [tilt]" % where)
        step, weight = integers(f, 2, where)
        if step != len(weights) or not 0 <= weight <= 32767:
            raise DataError("%s: steps run 0, 1, 2 ... with weights 0-32767" % where)
        weights.append(weight)
    if len(weights) != TILT_STEPS + 1:
        raise DataError("%s: %d tilt steps are needed" % (path, TILT_STEPS + 1))
    return weights


def c_list(values, per_line=16, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, out_path = sys.argv[1], sys.argv[2]
    try:
        sets = [read_voice_set(os.path.join(folder, name)) for name in ("male.txt", "female.txt")]
        amplitude_table, amplitude_rows = read_amplitudes(os.path.join(folder, "amplitudes.txt"))
        perturbation, flutter = read_perturbation(os.path.join(folder, "perturbation.txt"))
        speakers = read_speakers(os.path.join(folder, "speakers.txt"))
        tilt = read_tilt(os.path.join(folder, "synth.txt"))
    except (DataError, OSError) as error:
        sys.exit("gen_voice.py: %s" % error)
    out = ["// Generated by tools/gen-voice/gen_voice.py from data/speech/voice/*.txt: do not edit; change",
           "// the tables and run the generator again.",
           '#include "speech/engine/ph_voice_data.h"', '#include "speech/engine/vtm_synth.h"', "",
           "// clang-format off", "namespace {", ""]
    for index, (name, (_, store, _)) in enumerate(zip(("MALE", "FEMALE"), sets)):
        out.append("const int16_t %s_SEGMENTS[] = {\n%s\n};\n" % (name, c_list(store)))
    out.append("}  // namespace\n")
    out.append("const PhVoiceSet ph_voice_sets[2] = {")
    for index, (name, (targets, store, locus)) in enumerate(zip(("MALE", "FEMALE"), sets)):
        out.append("    {")
        out.append("        {")
        for row in targets:
            out.append("            {\n%s\n            }," % c_list(row, 16, "                "))
        out.append("        },")
        out.append("        %s_SEGMENTS," % name)
        out.append("        %d," % len(store))
        out.append("        {")
        for code in range(57):
            flat = [v for cls in locus[code] for track in cls for v in track]
            out.append("            {%s},  // %s" % (", ".join(
                "{%s}" % ", ".join("{%s}" % ", ".join(str(v) for v in locus[code][c][t]) for t in range(3))
                for c in range(3)), NAMES[code]) if any(flat) else "            {},  // %s" % NAMES[code])
        out.append("        },")
        out.append("        {\n%s\n        }," % c_list(perturbation[index], 16, "            "))
        out.append("        %d," % flutter[index])
        out.append("    },")
    out.append("};\n")
    out.append("const int16_t ph_amplitude_table[] = {\n%s\n};" % c_list(amplitude_table, 24))
    out.append("const int ph_amplitude_table_size = %d;\n" % len(amplitude_table))
    out.append("const int16_t ph_amplitude_rows[PH_PHONES] = {\n%s\n};\n" % c_list(amplitude_rows))
    out.append("const int16_t ph_builtin_speakers[2][PH_SPEAKERS][PH_SPEAKER_PARAMS] = {")
    for table in speakers:
        out.append("    {")
        for row in table:
            out.append("        {%s}," % ", ".join(str(v) for v in row))
        out.append("    },")
    out.append("};\n")
    out.append("const int32_t vtm_tilt_weights[VTM_TILT_STEPS + 1] = {\n%s\n};" % c_list(tilt))
    out.append("// clang-format on")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
