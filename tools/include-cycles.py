#!/usr/bin/env python3
"""Prints the include cycles among the modules of a source folder (default
base/) and exits 1 when there is one. A module is a .cpp and its .h; a
module includes another when either of its files includes a header of it.
Includes are resolved the way the build resolves them: beside the file,
then from the folder, then from the tree's root."""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
folder = sys.argv[1] if len(sys.argv) > 1 else "base"
include = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def module(path):
    return re.sub(r"\.(cpp|h)$", "", path)


edges = {}
for d, _, files in os.walk(os.path.join(root, folder)):
    for f in files:
        if not f.endswith((".cpp", ".h")):
            continue
        path = os.path.relpath(os.path.join(d, f), root)
        edges.setdefault(module(path), set())
        for line in open(os.path.join(root, path), encoding="utf-8", errors="replace"):
            m = include.match(line)
            if not m:
                continue
            name = m.group(1)
            for cand in (os.path.join(os.path.dirname(path), name),
                         os.path.join(folder, name), name):
                cand = os.path.normpath(cand)
                if os.path.isfile(os.path.join(root, cand)):
                    if cand.startswith(folder + "/") and module(cand) != module(path):
                        edges[module(path)].add(module(cand))
                    break

# Strongly connected components (Tarjan's, iterative).
index, low, on, stack, comps = {}, {}, set(), [], []
counter = 0
for start in sorted(edges):
    if start in index:
        continue
    work = [(start, iter(sorted(edges[start])))]
    index[start] = low[start] = counter
    counter += 1
    stack.append(start)
    on.add(start)
    while work:
        v, it = work[-1]
        advanced = False
        for w in it:
            if w not in index:
                index[w] = low[w] = counter
                counter += 1
                stack.append(w)
                on.add(w)
                work.append((w, iter(sorted(edges.get(w, ())))))
                advanced = True
                break
            if w in on:
                low[v] = min(low[v], index[w])
        if advanced:
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[v])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                comps.append(sorted(comp))

for comp in comps:
    members = set(comp)
    print("include cycle of %d modules:" % len(comp))
    for v in comp:
        print("  %s -> %s" % (v, ", ".join(sorted(w for w in edges[v] if w in members))))
sys.exit(1 if comps else 0)
