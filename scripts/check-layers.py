#!/usr/bin/env python3
"""Checks the layers from the includes alone.

The layers, lowest first: util, db, scoring, testlib, then program and admin side by side.
A file may include only from its own layer or a lower one, and no two folders may include
each other in a circle. Headers are found by their bare name, as the build's include
folders give them. Prints every offending include and exits 1 when there is one.
"""
import collections
import os
import re
import sys

LAYERS = {"util": 0, "db": 1, "scoring": 2, "testlib": 3, "program": 4, "admin": 4}
root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

headers = {}
sources = []
for top in LAYERS:
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                sources.append(rel)
                if name.endswith(".h"):
                    headers.setdefault(name, []).append(rel)

faults = []
folder_edges = collections.defaultdict(set)
for rel in sources:
    layer = LAYERS[rel.split(os.sep)[0]]
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        text = f.read()
    for name in include.findall(text):
        targets = headers.get(os.path.basename(name), [])
        for target in targets:
            tlayer = LAYERS[target.split(os.sep)[0]]
            if tlayer > layer or (tlayer == layer == 4 and target.split(os.sep)[0] != rel.split(os.sep)[0]):
                faults.append(f"{rel}: includes {target} from a layer above or beside it")
            a, b = os.path.dirname(rel), os.path.dirname(target)
            if a != b:
                folder_edges[a].add(b)

# Circles between folders: a folder that reaches itself through the includes of others.
def reaches(start):
    seen, todo = set(), list(folder_edges[start])
    while todo:
        f = todo.pop()
        if f == start:
            return True
        if f not in seen:
            seen.add(f)
            todo.extend(folder_edges[f])
    return False

for folder in sorted(folder_edges):
    if reaches(folder):
        faults.append(f"{folder}: in an include circle with another folder")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
