#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the program's sources include each other in a loop.

A header and its source count as one unit (platform/uno/PdfJob.h and .cpp are PdfJob); an
include of another unit's header is an edge. The program's folders must read one way, from the
bottom up, so any loop is reported with the units on it."""
import os
import re
import sys

FOLDERS = ("app", "settings", "filelist", "export", "common", "platform", "printer")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)\.h"')


def units(root):
    edges = {}
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                stem, ext = os.path.splitext(name)
                if ext not in (".h", ".cpp"):
                    continue
                unit = os.path.relpath(os.path.join(folder, stem), root)
                targets = edges.setdefault(unit, set())
                with open(os.path.join(folder, name), encoding="utf-8") as source:
                    for line in source:
                        match = INCLUDE.match(line)
                        if match and match.group(1) != unit:
                            targets.add(match.group(1))
    return {unit: {t for t in targets if t in edges} for unit, targets in edges.items()}


def loops(edges):
    found, state = [], {}

    def visit(unit, path):
        state[unit] = "open"
        path.append(unit)
        for target in sorted(edges[unit]):
            if state.get(target) == "open":
                found.append(path[path.index(target):] + [target])
            elif target not in state:
                visit(target, path)
        path.pop()
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            visit(unit, [])
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges = units(root)
    found = loops(edges)
    for loop in found:
        print("check-includes: a loop: " + " -> ".join(loop), file=sys.stderr)
    if found:
        return 1
    print(f"check-includes: {len(edges)} units, no loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
