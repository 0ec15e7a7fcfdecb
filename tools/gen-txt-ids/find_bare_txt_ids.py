#!/usr/bin/env python3
"""Lists the places that write a text id as a number instead of its generated name (base/txt_ids.h).

usage: find_bare_txt_ids.py [FILE...]   (default: every .cpp and .h file git tracks)

It looks at four shapes, whose numbers are always text ids:
- TXT[n] and GetTextById(n);
- a menu row {handler, title, 1 or 2 buttons, key, face, text, text2, ...} with a number as title or text;
- a call whose parameter is an int named as a text id (text, title, label, prompt, textId, titleId,
  promptId, text_id, titleText, noRoomText, id1 and id2 of the ...ById calls and their kin, label1,
  label2), declared in a header (any file's calls) or in the calling file itself.
0 and -1 (no text) are left alone. Prints file:line: text for each place; exits 1 when there is one.
"""
import re
import subprocess
import sys

TEXT_ID_PARAM = re.compile(
    r"(?:const\s+)?int\s+(text|title|label|label1|label2|prompt|textId|titleId|promptId|text_id|titleText|"
    r"noRoomText|id1|id2)\s*(?:=[^,]*)?$")
DECLARATION = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?[{;]")
NUMBER = re.compile(r"[1-9]\d*")
INDEXED = re.compile(r"\b(?:TXT\[|GetTextById\()\s*([1-9]\d*)\s*[\])]")
MENU_ROW = re.compile(
    r"\{\s*[A-Za-z_][\w:<>]*\s*,\s*(-?\w+)\s*,\s*[12]\s*,\s*(?:0x[0-9A-Fa-f]{2}|\w+)\s*,\s*\w+\s*,"
    r"\s*(-?\w+)\s*,\s*(-?\w+)\s*[,}]")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"' + r"|'(?:[^'\\\n]|\\.)*'")


def blanked(source):
    """The source with comments and string literals turned into spaces (lines and columns kept)."""
    keep_lines = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    return STRING.sub(keep_lines, COMMENT.sub(keep_lines, source))


def split_arguments(text, start):
    """The arguments of the call whose '(' is just before start, with their offsets; None if unclosed."""
    depth, arguments, begin = 0, [], start
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                arguments.append((text[begin:i], begin))
                return arguments
            depth -= 1
        elif c == "," and depth == 0:
            arguments.append((text[begin:i], begin))
            begin = i + 1
    return None


def text_id_positions(source):
    """{(function name, argument count): positions of its text-id parameters} declared in a source."""
    found = {}
    for match in DECLARATION.finditer(source):
        params = [p.strip() for p in match.group(2).split(",")] if match.group(2).strip() else []
        positions = tuple(i for i, p in enumerate(params) if TEXT_ID_PARAM.match(p))
        if positions:
            found.setdefault((match.group(1), len(params)), set()).add(positions)
            defaults = sum(1 for p in params if "=" in p)
            for count in range(len(params) - defaults, len(params)):
                kept = tuple(i for i in positions if i < count)
                if kept:
                    found.setdefault((match.group(1), count), set()).add(kept)
    return found


def main():
    paths = sys.argv[1:] or subprocess.run(["git", "ls-files", "--", "*.cpp", "*.h"], capture_output=True,
                                           text=True, check=True).stdout.split()
    sources = {}
    for path in paths:
        with open(path, encoding="latin-1") as f:
            sources[path] = blanked(f.read())
    shared, local = {}, {}
    for path, source in sources.items():
        into = shared if path.endswith(".h") else local.setdefault(path, {})
        for key, kinds in text_id_positions(source).items():
            into.setdefault(key, set()).update(kinds)
    places = []
    for path, source in sources.items():
        line_of = lambda offset: source.count("\n", 0, offset) + 1
        for match in INDEXED.finditer(source):
            places.append((path, line_of(match.start()), match.group(0)))
        for match in MENU_ROW.finditer(source):
            if any(NUMBER.fullmatch(g) for g in match.groups()):
                places.append((path, line_of(match.start()), match.group(0)))
        known = {key: kinds | local.get(path, {}).get(key, set()) for key, kinds in shared.items()}
        known.update({key: kinds for key, kinds in local.get(path, {}).items() if key not in shared})
        for match in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", source):
            arguments = split_arguments(source, match.end())
            if not arguments:
                continue
            kinds = known.get((match.group(1), len(arguments)))
            if not kinds or len(kinds) != 1:
                continue
            for position in next(iter(kinds)):
                argument, offset = arguments[position]
                if NUMBER.fullmatch(argument.strip()):
                    places.append((path, line_of(offset), f"{match.group(1)}(... {argument.strip()} ...)"))
    for path, line, text in sorted(set(places)):
        print(f"{path}:{line}: text id written as a number: {' '.join(text.split())}")
    return 1 if places else 0


if __name__ == "__main__":
    sys.exit(main())
