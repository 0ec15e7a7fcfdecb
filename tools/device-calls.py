#!/usr/bin/env python3
"""Measures the calls between the folders of the device floor.

Each source file of the device's folders is compiled on its own (no optimisation, no debug information) from
the compile database of a plain configure (tools/check-includes.sh makes one in build-includes/); a symbol a
file's object uses and another device folder's object defines is one reference from that file to that folder.
Functions and data count alike; inline functions of headers are not seen (they are compiled into their user).

Prints the references between the parts of the device (tools/device-order.txt: the folders, and the device
loop's files of runtime/), those that go against the order (a part uses one that the order puts above it), and
the largest circle of files (a strongly connected set of the file graph): once through the references between
parts only (inside a part components call each other directly), once through every reference. With --order,
the parts are the folders given, lowest first.

    python3 tools/device-calls.py [--order runtime,vocab,...] [--against] [--circle]
"""
import argparse
import collections
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

FOLDERS = ["runtime", "vocab", "screen", "speech", "access", "menus"]


def folder_of(path):
    top = path.split("/", 1)[0]
    if path.startswith("speech/engine/"):
        return None
    return top if top in FOLDERS else None


def read_order(root):
    """The parts, lowest first, and {file path without extension: part} of the parts that name their files."""
    parts, files = [], {}
    with open(os.path.join(root, "tools", "device-order.txt")) as order:
        for line in order:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            parts.append(words[0])
            files.update((path, words[0]) for path in words[1:])
    return parts, files


def compile_objects(root, database, workdir):
    """Compiles each device file of the compile database; returns {file: object}."""
    jobs = {}
    for entry in json.load(open(database)):
        rel = os.path.relpath(entry["file"], root)
        if folder_of(rel) is None:
            continue
        words, out = iter(shlex.split(entry["command"])), []
        for word in words:
            if word in ("-o", "-MT", "-MF"):
                next(words, None)
            elif word not in ("-c", "-MD", "-Werror") and not word.startswith(("-MF", "-MT", "-g", "-O")):
                out.append(word)
        obj = os.path.join(workdir, rel.replace("/", "__") + ".o")
        jobs[rel] = (entry["directory"], out + ["-O0", "-c", "-o", obj], obj)

    def run(item):
        rel, (directory, command, obj) = item
        if os.path.exists(obj) and os.path.getmtime(obj) > os.path.getmtime(os.path.join(root, rel)):
            return rel, obj
        subprocess.run(command, cwd=directory, check=True, stderr=subprocess.DEVNULL)
        return rel, obj

    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        return dict(pool.map(run, jobs.items()))


def symbols(obj):
    """(defined, used) mangled names of an object; weak (inline, template) definitions are left out."""
    defined, used = set(), set()
    for line in subprocess.run(["nm", obj], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        kind, name = parts[-2], parts[-1]
        if kind == "U":
            used.add(name)
        elif kind in "TDBRG":
            defined.add(name)
    return defined, used


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def largest_circle(edges, nodes):
    """The largest strongly connected set of files (Tarjan, iterative)."""
    index, low, on_stack, stack, best, counter = {}, {}, set(), [], [], [0]
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > len(best):
                    best = group
    return sorted(best)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--order", help="the folders, lowest first (default: tools/device-order.txt)")
    parser.add_argument("--against", action="store_true", help="list each reference against the order")
    parser.add_argument("--circle", action="store_true", help="list the files of the largest circle")
    parser.add_argument("--database", default="build-includes/compile_commands.json")
    parser.add_argument("--objects", help="keep the objects in this folder and reuse those newer than their source")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    order, part_files = (args.order.split(","), {}) if args.order else read_order(root)
    rank = {part: i for i, part in enumerate(order)}

    def part_of(path):
        return part_files.get(os.path.splitext(path)[0], folder_of(path))

    with tempfile.TemporaryDirectory() as workdir:
        if args.objects:
            os.makedirs(args.objects, exist_ok=True)
        objects = compile_objects(root, os.path.join(root, args.database), args.objects or workdir)
        table = {rel: symbols(obj) for rel, obj in objects.items()}
    definer = {}
    for rel, (defined, _) in table.items():
        for name in defined:
            definer[name] = rel

    references = []  # (user file, defining file, symbol)
    file_edges = collections.defaultdict(set)
    folder_edges = collections.defaultdict(set)
    for rel, (_, used) in table.items():
        for name in used:
            target = definer.get(name)
            if target is None or target == rel:
                continue
            file_edges[rel].add(target)
            if part_of(target) != part_of(rel):
                references.append((rel, target, name))
                folder_edges[rel].add(target)

    pairs = collections.Counter((part_of(a), part_of(b)) for a, b, _ in references)
    print("references between parts (user -> definer: count)")
    for (a, b), count in sorted(pairs.items(), key=lambda p: (rank[p[0][0]], rank[p[0][1]])):
        mark = "  against the order" if rank[b] > rank[a] else ""
        print(f"  {a:8} -> {b:8} {count:4}{mark}")
    against = [r for r in references if rank[part_of(r[1])] > rank[part_of(r[0])]]
    print(f"order {' < '.join(order)}: {len(against)} of {len(references)} references against it, "
          f"from {len({a for a, _, _ in against})} files")
    circle = largest_circle(folder_edges, set(table))
    for title, files in (("through calls between parts", circle),
                         ("through every call", largest_circle(file_edges, set(table)))):
        counts = collections.Counter(map(part_of, files)).most_common()
        print(f"largest circle {title}: {len(files)} files ({', '.join(f'{f} {n}' for f, n in counts)})")
    if args.against:
        names = demangle(sorted({n for _, _, n in against}))
        for a, b, n in sorted(against):
            print(f"  {a} -> {b}: {names[n]}")
    if args.circle:
        print("\n".join("  " + f for f in circle))
    return 0


if __name__ == "__main__":
    sys.exit(main())
