"""What the generators of generated/ share.

The naming rule of generated constants after their texts: ASCII letters
lower-cased, every run of other bytes than a to z and 0 to 9 one underscore,
no underscore at either end. Bytes outside ASCII are never letters."""
import os
import re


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
