#!/usr/bin/env python3
"""Draws the dependency picture from the code's includes and fails when an arrow runs back up:
between folders (a folder may include only folders below it), and inside each folder (a file,
its header and source taken together, may not include one that includes it back, however far
round). Also fails when a folder other than the tests and benchmarks includes a header that resample/
keeps to itself, and when the window's code (app/) names a toolkit: a Qt or Windows header, or
one implementation of the framework layer rather than platform/Framework.h.

    scripts/check-layers.py            # prints the folders' order and what is wrong, if anything
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The headers of resample/ that other folders may include; the rest are its own.
RESAMPLE_PUBLIC = {"ExtendedMath.h", "Kernels.h", "Resample.h", "RowBatches.h", "RowResampler.h", "SimdLevel.h", "TapListSize.h"}
# Folders that see all of resample/: tests (the reference resampler is what exact results are
# checked against) and benchmarks.
RESAMPLE_FRIENDS = {"resample", "bench"}
SOURCES = (".h", ".cpp")
# What app/ may not include: it is written against the framework layer, whichever toolkit is below.
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]', re.M)
TOOLKIT_HEADER = re.compile(r'^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|ui_.*|windows\.h|windef\.h|winuser\.h|commctrl\.h|commdlg\.h|shellapi\.h|shlobj\.h|objbase\.h|platform/(qt|win32)/.*)$', re.I)
TOOLKIT_FREE = ("app",)


def folder_of(path):
    parts = path.split("/")
    if parts[0] in ("platform", "tests") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else "."


def unit_of(path):
    return os.path.splitext(path)[0]


def cycles(graph):
    """Strongly connected components of more than one node, by Tarjan's algorithm."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in list(graph):
        if v not in index:
            visit(v)
    return found


def main():
    files = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True).stdout.split()
    files = [f for f in files if f.endswith(SOURCES) and os.path.exists(os.path.join(ROOT, f))]
    known = set(files)
    folders, units, problems = {}, {}, []
    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8") as source:
            text = source.read()
        if folder_of(f) in TOOLKIT_FREE:
            for included in ANY_INCLUDE.findall(text):
                if TOOLKIT_HEADER.match(included):
                    problems.append(f"{f} includes {included}: the window's code names no toolkit (platform/Framework.h)")
        for included in INCLUDE.findall(text):
            if included not in known:
                continue  # generated, or a system header written with quotes
            a, b = folder_of(f), folder_of(included)
            if a != b:
                folders.setdefault(a, set()).add(b)
                if b == "resample" and a not in RESAMPLE_FRIENDS and not a.startswith("tests/") and os.path.basename(included) not in RESAMPLE_PUBLIC:
                    problems.append(f"{f} includes {included}, which resample/ keeps to itself")
            elif unit_of(f) != unit_of(included):
                units.setdefault(unit_of(f), set()).add(unit_of(included))
    for component in cycles(folders):
        problems.append("folders that include one another: " + ", ".join(component))
    for component in cycles(units):
        problems.append("files that include one another: " + ", ".join(component))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
