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


def decode_quoted(text, what, errors):
    """The bytes of a quoted text of tools/intern/strings.tsv: \\\\ is one
    backslash, \\xHH the byte HH, anything else printable ASCII as written.
    Problems are appended to errors."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        errors.append("%s: the text must stand in double quotes" % what)
        return b""
    out = bytearray()
    body, i = text[1:-1], 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            m = re.match(r"\\x([0-9A-F]{2})", body[i:])
            if body[i:i + 2] == "\\\\":
                out.append(0x5C)
                i += 2
            elif m:
                out.append(int(m.group(1), 16))
                i += 4
            else:
                errors.append("%s: unknown escape at %r" % (what, body[i:i + 4]))
                i += 1
            continue
        if not 32 <= ord(c) < 127:
            errors.append("%s: byte %r must be written as an escape" % (what, c))
        out.append(ord(c) & 0xFF)
        i += 1
    return bytes(out)


def read_interned(path, errors):
    """The rows of tools/intern/strings.tsv as (number, use, bytes, line
    description); malformed rows are reported in errors and left out."""
    rows = []
    for n, line in enumerate(open(path, encoding="ascii", newline=""), 1):
        line = line.rstrip("\n")
        what = "strings.tsv line %d" % n
        if line.endswith("\r"):
            errors.append("%s: line ends in CR" % what)
        if not line or line.startswith("#") or line == "number\tuse\ttext":
            continue
        cells = line.split("\t")
        if len(cells) != 3 or not re.fullmatch(r"[0-9]+", cells[0]):
            errors.append("%s: expected number, use and text" % what)
            continue
        rows.append((int(cells[0]), cells[1], decode_quoted(cells[2], what, errors), what))
    return rows


def interned_name(number, data):
    """The constant of interned string number holding data."""
    return "str_%s_%d" % (sanitise(data), number)

