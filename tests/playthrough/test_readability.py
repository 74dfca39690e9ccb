#!/usr/bin/env python3
"""test_readability.py: the play-throughs' readability check on pictures made
here: a word in the sample's 5 x 7 letters (tools/sample/pictures/font.txt),
drawn four times as large in one colour on a ground of another; and on the
built game's main menu (fixtures/, made by tools/make-readability-fixtures.py),
as the sample's language file words it and with three captions misspelt,
its captions found by their white lettering, moved, cut, covered and
faded. Each case of a table says whether the check must pass it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playthrough as pt  # noqa: E402
import readability  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
W, H = 200, 60


GLYPHS = readability.glyphs()


def picture(word, ink, ground, at=(20, 16), size=4, blot=None, advance=6):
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
                    if on:
                        for dy in range(size):
                            for dx in range(size):
                                put(x + gx * size + dx, at[1] + gy * size + dy, ink)
        x += advance * size
    return bytes(px)


def read_png(path):
    """(width, height, rgb bytes) of a PNG the play-throughs wrote."""
    w, h, rows = pt.read_png(path)
    return w, h, bytes(v for row in rows for c in row for v in c)


# The main menu's captions top to bottom, by their keys in the language file.
MENU_KEYS = ["continue", "start", "custom", "settings", "editor", "credits", "quit"]


def menu_picture(name):
    return read_png(os.path.join(FIXTURES, name))


def caption_boxes(picture):
    """A box round each caption's white lettering, two pixels out, top to
    bottom: the runs of rows that hold white, across the columns that do."""
    w, h, px = picture

    def white(x, y):
        return min(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) >= 200

    lit = [[x for x in range(w) if white(x, y)] for y in range(h)]
    boxes, y = [], 0
    while y < h:
        if not lit[y]:
            y += 1
            continue
        y0, xs = y, set()
        while y < h and lit[y]:
            xs.update(lit[y])
            y += 1
        boxes.append((min(xs) - 2, y0 - 2, max(xs) + 3, y + 2))
    return boxes


def _pixels_in(picture, box, paint):
    """The picture's pixels with paint(x, y, rgb) -> rgb applied in the box."""
    w, h, px = picture
    out = bytearray(px)
    x0, y0, x1, y1 = box
    for y in range(y0, y1):
        for x in range(x0, x1):
            at = (y * w + x) * 3
            out[at:at + 3] = bytes(paint(x, y, tuple(px[at:at + 3])))
    return bytes(out)


def _ground(picture, box):
    """The colour most of the box holds."""
    w, _, px = picture
    x0, y0, x1, y1 = box
    counts = {}
    for y in range(y0, y1):
        for x in range(x0, x1):
            c = tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3])
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def covered(picture, box):
    """The lower half of the box painted with its ground, as a panel drawn
    over a notice's lower half."""
    ground = _ground(picture, box)
    mid = (box[1] + box[3]) // 2
    return _pixels_in(picture, box, lambda x, y, c: ground if y >= mid else c)


def faded(picture, box, ratio):
    """The box's lettering recoloured a grey of that contrast against its
    ground, its antialiased edges kept: each pixel the same share of the way
    from the ground to the grey as it stood from the ground to white."""
    ground = _ground(picture, box)
    lg = readability.luminance(*ground)
    want = ratio * (lg + 0.05) - 0.05
    grey = min(range(256), key=lambda v: abs(readability.luminance(v, v, v) - want))
    share = (lambda c: max(0.0, min(1.0, (readability.luminance(*c) - lg) / (1.0 - lg))))
    return _pixels_in(picture, box, lambda x, y, c: tuple(
        int(round(g + (grey - g) * share(c))) for g in ground))


RED = (0x90, 0x20, 0x30)
LIGHT = (0xff, 0xf0, 0xb0)
BLUE = (0x30, 0x40, 0x90)
OLIVE = (0x2f, 0x35, 0x29)
BOX = (10, 8, 190, 52)


class Readability(unittest.TestCase):
    def test_the_table(self):
        cases = [
            # what, picture, box, text, reads
            ("light on red reads", picture("solved", LIGHT, RED), BOX, "SOLVED", True),
            ("a closing ! read as a stroke", picture("solved!", LIGHT, RED), BOX,
             "Solved!", True),
            ("dark olive on red is too faint", picture("solved", OLIVE, RED), BOX, "SOLVED",
             False),
            ("dark blue on red is too faint", picture("solved", BLUE, RED), BOX, "SOLVED",
             False),
            ("a box past the right edge", picture("solved", LIGHT, RED), (10, 8, 201, 52),
             "SOLVED", False),
            ("a box above the top edge", picture("solved", LIGHT, RED), (10, -4, 190, 52),
             "SOLVED", False),
            ("another word", picture("solved", LIGHT, RED), BOX, "SOLVER", False),
            ("two letters swapped", picture("sovled", LIGHT, RED), BOX, "SOLVED", False),
            # A counter's figures, each an object of its own, set apart.
            ("figures set apart", picture("0/3", LIGHT, RED, advance=9), BOX, "0/3", True),
            ("another figure set apart", picture("0/3", LIGHT, RED, advance=9), BOX, "0/8",
             False),
            ("a letter short", picture("solve", LIGHT, RED), BOX, "SOLVED", False),
            ("the word's top cut by the picture's edge", picture("solved", LIGHT, RED, at=(20, -10)),
             (10, 0, 190, 52), "SOLVED", False),
            ("no word at all", picture("", LIGHT, RED), BOX, "SOLVED", False),
            # A light blot under part of the word is background it must read
            # against.
            ("a blot as light as the word behind it", picture(
                "solved", LIGHT, RED, blot=((10, 8, 90, 52), (0xf0, 0xe8, 0xb8))), BOX,
             "SOLVED", False),
            ("a wall's grey behind the first letter", picture(
                "solved", LIGHT, RED, blot=((10, 8, 44, 52), (0x79, 0x80, 0xa6))), BOX,
             "SOLVED", True),
            ("an orange at 2.3:1 behind the first letter", picture(
                "solved", LIGHT, RED, blot=((10, 8, 44, 52), (0xf0, 0x80, 0x30))), BOX,
             "SOLVED", False),
            ("a dark blot behind a light word", picture(
                "solved", LIGHT, RED, blot=((10, 8, 90, 52), (0x3c, 0x42, 0x64))), BOX,
             "SOLVED", True),
        ]
        for what, px, box, text, reads in cases:
            with self.subTest(what):
                why = readability.readable(px, W, H, box, text)
                if reads:
                    self.assertIsNone(why, what)
                else:
                    self.assertIsNotNone(why, what)

    def test_the_menus_captions(self):
        shipped, misspelt = menu_picture("menu.png"), menu_picture("menu-misspelt.png")
        w, h, px = shipped
        boxes = caption_boxes(shipped)
        want = [pt.language(k) for k in MENU_KEYS]
        self.assertEqual(len(boxes), len(want), "the captions found: %s" % boxes)
        play, credits, editor = (boxes[MENU_KEYS.index(k)] for k in ("start", "credits",
                                                                     "editor"))
        mw, mh, mpx = misspelt
        wrong = caption_boxes(misspelt)
        self.assertEqual(len(wrong), len(want), "the misspelt captions found: %s" % wrong)
        x0, y0, x1, y1 = play
        # The word as the picture's top row cuts it, half of it above.
        cut_at = (y0 + y1) // 2
        cut = px[cut_at * w * 3:]
        cases = [
            # what, picture, box, text, reads
            ("\"Play\" as shipped", shipped, play, "Play", True),
            ("\"Credits\" as shipped", shipped, credits, "Credits", True),
            ("\"Level editor\" as shipped", shipped, editor, "Level editor", True),
            ("\"Plya\" for \"Play\"", misspelt, wrong[MENU_KEYS.index("start")], "Play", False),
            ("\"Crebits\" for \"Credits\"", misspelt, wrong[MENU_KEYS.index("credits")],
             "Credits", False),
            ("\"Lxvxl editor\" for \"Level editor\"", misspelt,
             wrong[MENU_KEYS.index("editor")], "Level editor", False),
            # The misspelt words read as what they are: the check fails them
            # for their letters, not for the picture.
            ("\"Plya\" read as itself", misspelt, wrong[MENU_KEYS.index("start")], "Plya",
             True),
            ("\"Crebits\" read as itself", misspelt, wrong[MENU_KEYS.index("credits")],
             "Crebits", True),
            ("the word cut by the picture's top edge", (w, h - cut_at, cut),
             (x0, 0, x1, y1 - cut_at), "Play", False),
            ("the word 12 pixels above its box, half outside it", shipped,
             (x0, y0 + 12, x1, y1 + 12), "Play", False),
            ("the word's lower half covered by its ground", (w, h, covered(shipped, play)),
             play, "Play", False),
            ("the word at 1.5:1 on its ground", (w, h, faded(shipped, play, 1.5)), play,
             "Play", False),
            ("the word at 7:1 on its ground", (w, h, faded(shipped, play, 7.0)), play,
             "Play", True),
        ]
        cases += [("\"%s\" as shipped" % t, shipped, b, t, True)
                  for t, b in zip(want, boxes) if t not in ("Play", "Credits", "Level editor")]
        for what, (pw, ph, ppx), box, text, reads in cases:
            with self.subTest(what):
                why = readability.readable(ppx, pw, ph, box, text)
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
