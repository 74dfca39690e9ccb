"""What the generators of generated/ share.

The naming rule of generated constants after their texts: ASCII letters
lower-cased, every run of other bytes than a to z and 0 to 9 one underscore,
no underscore at either end. Bytes outside ASCII are never letters."""
import os
import re
import sys


def sanitise(data):
    """The name part of a text given as bytes."""
    lower = bytes(b + 32 if 0x41 <= b <= 0x5A else b for b in data)
    return re.sub(rb"[^a-z0-9]+", b"_", lower).strip(b"_").decode("ascii")


def write(root, path, lines):
    """Writes the lines as an ASCII file under root unless it holds them
    already, so an unchanged output keeps its time stamp."""
    text = "\n".join(lines) + "\n"
    full = os.path.join(root, path)
    old = open(full, encoding="ascii").read() if os.path.exists(full) else None
    if old != text:
        with open(full, "w", encoding="ascii") as f:
            f.write(text)


def read_table(path, name):
    """The rows of a tab-separated table as dicts by its header row; lines
    starting with # are comments. A row of the wrong width ends the run."""
    lines = [l.rstrip("\n") for l in open(path, encoding="utf-8")]
    lines = [l for l in lines if l and not l.startswith("#")]
    head = lines[0].split("\t")
    out = []
    for n, l in enumerate(lines[1:], 2):
        cells = l.split("\t")
        if len(cells) != len(head):
            sys.exit("%s: row %d has %d cells, expected %d" % (name, n, len(cells), len(head)))
        out.append(dict(zip(head, cells)))
    return out
