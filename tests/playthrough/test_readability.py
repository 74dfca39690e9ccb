#!/usr/bin/env python3
"""test_readability.py: the play-throughs' readability check on pictures made
here: a word in the sample's 5 x 7 letters (tools/sample/pictures/font.txt),
drawn four times as large in one colour on a ground of another, and each
case of the table says whether the check must pass it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readability  # noqa: E402

FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sample",
                    "pictures", "font.txt")
W, H = 200, 60


def glyphs():
    out, name = {}, None
    with open(FONT) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("glyph "):
                name = line[6:]
                out[name] = []
            elif name is not None and line and line[0] in ".#":
                out[name].append(line)
    return out


GLYPHS = glyphs()


def picture(word, ink, ground, at=(20, 16), size=4, blot=None):
    """A W x H picture of the word; blot (box, colour) paints a box over the
    ground before the word."""
    px = bytearray(bytes(ground) * (W * H))

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[(y * W + x) * 3:(y * W + x) * 3 + 3] = bytes(c)
    if blot:
        (x0, y0, x1, y1), c = blot
        for y in range(y0, y1):
            for x in range(x0, x1):
                put(x, y, c)
    x = at[0]
    for ch in word.lower():
        rows = GLYPHS.get(ch)
        if rows:
            for gy, row in enumerate(rows):
                for gx, on in enumerate(row):
                    if on == "#":
                        for dy in range(size):
                            for dx in range(size):
                                put(x + gx * size + dx, at[1] + gy * size + dy, ink)
        x += 6 * size
    return bytes(px)


RED = (0x90, 0x20, 0x30)
LIGHT = (0xff, 0xf0, 0xb0)
BLUE = (0x30, 0x40, 0x90)
OLIVE = (0x2f, 0x35, 0x29)
BOX = (10, 8, 190, 52)


class Readability(unittest.TestCase):
    def test_the_table(self):
        cases = [
            # what, picture, box, text, plain, reads
            ("light on red reads", picture("solved", LIGHT, RED), BOX, "SOLVED", True, True),
            ("a closing ! read as a stroke", picture("solved!", LIGHT, RED), BOX,
             "Solved!", True, True),
            ("dark olive on red is too faint", picture("solved", OLIVE, RED), BOX, "SOLVED",
             True, False),
            ("dark blue on red is too faint", picture("solved", BLUE, RED), BOX, "SOLVED",
             True, False),
            ("too faint is too faint without OCR too", picture("solved", BLUE, RED), BOX,
             "SOLVED", False, False),
            ("a box past the right edge", picture("solved", LIGHT, RED), (10, 8, 201, 52),
             "SOLVED", True, False),
            ("a box above the top edge", picture("solved", LIGHT, RED), (10, -4, 190, 52),
             "SOLVED", True, False),
            ("another word", picture("solved", LIGHT, RED), BOX, "SOLVER", True, False),
            ("no word at all", picture("", LIGHT, RED), BOX, "SOLVED", False, False),
            # A light blot under part of the word is background it must read
            # against.
            ("a blot as light as the word behind it", picture(
                "solved", LIGHT, RED, blot=((10, 8, 90, 52), (0xf0, 0xe8, 0xb8))), BOX,
             "SOLVED", False, False),
            ("a wall's grey behind the first letter", picture(
                "solved", LIGHT, RED, blot=((10, 8, 44, 52), (0x79, 0x80, 0xa6))), BOX,
             "SOLVED", False, True),
            ("an orange at 2.3:1 behind the first letter", picture(
                "solved", LIGHT, RED, blot=((10, 8, 44, 52), (0xf0, 0x80, 0x30))), BOX,
             "SOLVED", False, False),
            ("a dark blot behind a light word", picture(
                "solved", LIGHT, RED, blot=((10, 8, 90, 52), (0x3c, 0x42, 0x64))), BOX,
             "SOLVED", False, True),
        ]
        for what, px, box, text, plain, reads in cases:
            with self.subTest(what):
                why = readability.readable(px, W, H, box, text, plain)
                if reads:
                    self.assertIsNone(why, what)
                else:
                    self.assertIsNotNone(why, what)

    def test_contrast_of_known_colours(self):
        # Worked out by hand from the luminance formula.
        cases = [((0, 0, 0), (255, 255, 255), 21.0),
                 ((255, 255, 255), (255, 255, 255), 1.0),
                 ((0x90, 0x20, 0x30), (255, 255, 255), 8.62),
                 ((0x90, 0x20, 0x30), (0x2f, 0x35, 0x29), 1.47),
                 ((0x90, 0x20, 0x30), (0x30, 0x40, 0x90), 1.08)]
        for a, b, want in cases:
            with self.subTest(a=a, b=b):
                got = readability.contrast(readability.luminance(*a), readability.luminance(*b))
                self.assertAlmostEqual(got, want, places=2)


if __name__ == "__main__":
    unittest.main()
