#!/usr/bin/env python3
"""make-fuzz-fonts.py <out dir>

Writes four tiny TrueType fonts, one per character-map format the text
font's lookup reads (0, 4, 6, 12), as seeds of the font fuzz target: the
sample's font is 760 KB of outlines, in which the fuzzer's changes rarely
reach a table header. Each holds an empty glyph 0, a triangle, a square
with a curve, and a composite of both, mapped from 'A' to 'C'.
"""
import os
import struct
import sys

UNITS_PER_EM = 1000


def simple_glyph(points, box):
    """One contour of (x, y, on curve) points, 16-bit deltas, repeated flags
    where they repeat."""
    flags = [1 if on else 0 for _, _, on in points]
    packed = bytearray()
    i = 0
    while i < len(flags):
        run = 1
        while i + run < len(flags) and flags[i + run] == flags[i] and run < 256:
            run += 1
        if run > 1:
            packed += bytes([flags[i] | 8, run - 1])
        else:
            packed.append(flags[i])
        i += run
    xs, ys = bytearray(), bytearray()
    px = py = 0
    for x, y, _ in points:
        xs += struct.pack(">h", x - px)
        ys += struct.pack(">h", y - py)
        px, py = x, y
    return (struct.pack(">h4h", 1, *box) + struct.pack(">HH", len(points) - 1, 0) +
            bytes(packed) + bytes(xs) + bytes(ys))


def composite_glyph(parts, box):
    """Components placed by x, y offsets; the last one scaled by one half."""
    out = struct.pack(">h4h", -1, *box)
    for n, (glyph, dx, dy) in enumerate(parts):
        last = n == len(parts) - 1
        flags = 0x0001 | 0x0002 | (0x0008 if last else 0x0020)
        out += struct.pack(">HHhh", flags, glyph, dx, dy)
        if last:
            out += struct.pack(">h", 1 << 13)
    return out


GLYPHS = [
    b"",
    simple_glyph([(100, 0, True), (500, 700, True), (900, 0, True)], (100, 0, 900, 700)),
    simple_glyph([(100, 0, True), (100, 600, True), (500, 800, False), (900, 600, True),
                  (900, 0, True)], (100, 0, 900, 800)),
    composite_glyph([(1, 0, 0), (2, 100, 100)], (100, 0, 900, 800)),
]
CODES = {ord("A"): 1, ord("B"): 2, ord("C"): 3}


def cmap_subtable(fmt):
    first, last = min(CODES), max(CODES)
    ids = [CODES.get(c, 0) for c in range(first, last + 1)]
    if fmt == 0:
        table = [CODES.get(c, 0) for c in range(256)]
        return struct.pack(">HHH", 0, 262, 0) + bytes(table)
    if fmt == 6:
        body = struct.pack(">HH", first, len(ids)) + struct.pack(">%dH" % len(ids), *ids)
        return struct.pack(">HHH", 6, 6 + len(body), 0) + body
    if fmt == 4:
        # One segment by delta, one through the glyph id array, the end mark.
        ends, starts = [last, ord("c"), 0xFFFF], [first, ord("a"), 0xFFFF]
        deltas = [(1 - first) & 0xFFFF, 0, 1]
        offsets = [0, 4, 0]  # bytes from its own entry to the glyph id array
        array = [1, 2, 3]
        seg = len(ends)
        body = (struct.pack(">HHHH", seg * 2, 4, 1, seg * 2 - 4) +
                struct.pack(">%dH" % seg, *ends) + b"\0\0" +
                struct.pack(">%dH" % seg, *starts) + struct.pack(">%dH" % seg, *deltas) +
                struct.pack(">%dH" % seg, *offsets) + struct.pack(">%dH" % len(array), *array))
        return struct.pack(">HHH", 4, 6 + len(body), 0) + body
    if fmt == 12:
        groups = [(first, last, 1), (0x10000, 0x10002, 1)]
        body = struct.pack(">I", len(groups)) + b"".join(struct.pack(">III", *g) for g in groups)
        return struct.pack(">HHII", 12, 0, 16 + len(body) - 4, 0) + body
    raise ValueError(fmt)


def font(fmt):
    platform, encoding = (3, 10) if fmt == 12 else (3, 1)
    sub = cmap_subtable(fmt)
    cmap = struct.pack(">HHHHI", 0, 1, platform, encoding, 12) + sub
    glyf, loca = b"", []
    for g in GLYPHS:
        loca.append(len(glyf) // 2)
        glyf += g + (b"\0" if len(g) % 2 else b"")
    loca.append(len(glyf) // 2)
    n = len(GLYPHS)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 3,
                       UNITS_PER_EM, 0, 0, 0, -200, 1000, 900, 0, 8, 2, 0, 0)
    hhea = struct.pack(">I3hH3h3h4hhH", 0x00010000, 800, -200, 0, 1000, 100, 100, 900, 1, 0,
                       0, 0, 0, 0, 0, 0, n)
    maxp = struct.pack(">IH", 0x00010000, n) + bytes(26)
    hmtx = b"".join(struct.pack(">Hh", 1000, 100) for _ in range(n))
    tables = {
        b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
        b"loca": struct.pack(">%dH" % len(loca), *loca), b"maxp": maxp,
    }
    count = len(tables)
    out = struct.pack(">IHHHH", 0x00010000, count, 64, 2, count * 16 - 64)
    offset = 12 + 16 * count
    records, data = b"", b""
    for tag in sorted(tables):
        body = tables[tag]
        records += tag + struct.pack(">III", 0, offset + len(data), len(body))
        data += body + bytes(-len(body) % 4)
    return out + records + data


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for fmt in (0, 4, 6, 12):
        with open(os.path.join(out, "cmap%d.ttf" % fmt), "wb") as f:
            f.write(font(fmt))


if __name__ == "__main__":
    main()
