#!/usr/bin/env python3
"""make-sample.py <source folder> <output folder>

Writes the generated part of the sample data set into <output folder>
(build/sample): the pictures of every image id the object catalogue names
and the manifests that pack them with every sound slot, the palettes, the
sprites of the sample's units, the level map files drawn in the level
sources, and the hand-written data files copied beside them. The pictures
are drawn in tools/sample/pictures (read by pictures.py). Python's
standard library only: PNG and WAV are written here byte by byte.
"""

import math
import os
import re
import shutil
import struct
import sys
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)


# ---------------------------------------------------------------- pictures

def png_bytes(width, height, rows):
    """rows: height byte strings of width * 4 RGBA bytes."""
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(c)

    def png(self):
        rows = []
        for y in range(self.h):
            rows.append(bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p))
        return png_bytes(self.w, self.h, rows)


# The palette: 7 columns by 5 rows. The sample's scripts name cells of it.
PALETTE = [
    # (1, 0), the covers beside a level, is light enough to frame the dark
    # canvas of (0, 0). (0, 3) tints the victory's word and a level's name
    # over the floor (0, 4), the blobs (1, 0) and the word's back (1, 1): it
    # is light enough to read on each at 4.5:1 and more, in both palettes.
    [(0x10, 0x12, 0x1c), (0x3c, 0x42, 0x64), (0x55, 0x5c, 0x80), (0x9a, 0xa0, 0xc0),
     (0xf0, 0xf0, 0xf4), (0x00, 0x00, 0x00), (0x80, 0x80, 0x80)],
    [(0x6a, 0x3a, 0x2a), (0x30, 0x28, 0x40), (0xd0, 0x60, 0x40), (0xf0, 0xa0, 0x50),
     (0xf8, 0xe0, 0x70), (0x90, 0x50, 0x30), (0x50, 0x30, 0x20)],
    [(0x20, 0x50, 0x30), (0x30, 0x80, 0x40), (0x60, 0xc0, 0x60), (0xa0, 0xe8, 0x90),
     (0x40, 0x90, 0xa0), (0x20, 0x60, 0x70), (0x10, 0x30, 0x38)],
    [(0xff, 0xf0, 0xb0), (0x40, 0x70, 0xd0), (0x70, 0xa0, 0xf0), (0xb0, 0xd0, 0xff),
     (0x80, 0x50, 0xc0), (0xc0, 0x70, 0xd0), (0xe8, 0xa0, 0xe0)],
    [(0x90, 0x20, 0x30), (0xd0, 0x30, 0x40), (0xf0, 0x70, 0x70), (0xe0, 0xc0, 0x40),
     (0x60, 0x60, 0x20), (0x40, 0x40, 0x40), (0xff, 0xff, 0xff)],
]


def palette_picture(contrast=False):
    c = Canvas(7, 5)
    for y, row in enumerate(PALETTE):
        for x, (r, g, b) in enumerate(row):
            if contrast:
                # Stronger: every channel pushed away from the middle.
                r, g, b = (max(0, min(255, (v - 128) * 3 // 2 + 128)) for v in (r, g, b))
            c.put(x, y, (r, g, b, 255))
    return c


# Sizes and hotspots of the pictures that are not one tile: (w, h, hotspot
# at the centre, or the hotspot itself). Every other type's frames are 24 x 24 around the centre.
SIZES = {
    "TitleBackground_260": (792, 432, False),
    "PausemenuBackground_125": (480, 480, False),
    "GameBordercover_240": (120, 480, False),
    "GameBordercover2_255": (854, 24, False),
    "TitleDash_120": (24, 6, False),
    "TitleKesh2_127": (96, 32, False),
    "TitleKesh3_264": (96, 32, False),
    "IntroPresents2_263": (96, 24, False),
    "IntroGamejam_180": (64, 48, False),
    "IntroGamejam2_251": (64, 48, False),
    "IntroWinner_181": (64, 48, False),
    "IntroVelmar_182": (64, 48, False),
    "IntroTovi_269": (64, 48, False),
    "TitleQpxr_234": (96, 96, True),
    "TitlePressanykey_235": (200, 16, False),
    "TitleEditorhype_365": (96, 24, False),
    "ContinueBox_369": (200, 40, False),
    "DemoThanks_261": (400, 48, False),
    # Words on the screen: wide enough to read.
    "@victorytext": (192, 40, True),
    "EndingTheend_279": (192, 48, True),
    # The dark plate the ending's title stands on, over walls and floor.
    "EndingTheendBack_281": (192, 48, True),
    # The credits' four lines on their plate, two screen pixels a letter's.
    "EndingCredits_286": (440, 96, True),
    # The prize count's slash: the game sets the count's digit 1 pixel
    # left of the slash's left edge and the slash 5 pixels left of the
    # needed count's, so a picture this wide keeps the slash 18 and 25
    # pixels from the digits' middles, clear of both.
    "HudPrizecountSlash_217": (34, 24, True),
    # The settings sliders' bar: its knob runs from its left end, at the
    # height of its middle, where the knob's own middle stands.
    "EditorSlider_226": (24, 8, (0, 4)),
    # A level's card in the editor's level list, wide and tall enough for
    # the name written below its picture; the game puts its hot spot, the
    # picture's middle, where the list places the button.
    "EditorLevelbutton_203": (216, 46, pictures.LEVEL_CARD_PICTURE),
    # The tooltip's strip: the game stretches it from its top-left corner
    # to the text's width and 4.5 times its height.
    "EditorTooltipBackground_329": (4, 4, False),
}
TITLE_LETTER_SIZE = (40, 48)
# Action points other than the hotspot: the continue box holds the world
# icon near its left end.
ACTION_POINTS = {
    "ContinueBox_369": (20, 20),
}


def read_tsv(path):
    rows = []
    header = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            rows.append(dict(zip(header, cells)))
    return rows


def catalogue_images():
    """Every image id the animation tables name, with the first owner that
    names it, its frame number there and the (first) direction of the row."""
    owners = {}
    for row in read_tsv(os.path.join(TOOLS, "catalogue", "animations.tsv")):
        frame = 0
        direction = int(re.match(r"\d+", row["dirs"]).group(0))
        for word in row["images"].split():
            image, _, times = word.partition("*")
            for _ in range(int(times or 1)):
                owners.setdefault(int(image), (row["owner"], frame, direction))
                frame += 1
    return owners


# The title spells the game's name. The game stands its letter objects at
# nine places in three words, two of the types twice, which no spelling of
# a six-letter name fits: the first place's picture carries the whole name
# over the row (x 66 to 454 of the frame) and the others show nothing.
TITLE_NAME = "wuvolo"
TITLE_ROW_WIDTH = 388


def title_letters():
    letters = {}
    for row in read_tsv(os.path.join(TOOLS, "catalogue", "alterables.tsv")):
        if row["owner"].startswith("TitleLetter") and row["letter"] == "B":
            letters[row["owner"]] = ""
    letters["TitleLetter1_107"] = TITLE_NAME
    return letters


def write_images(out):
    folder = os.path.join(out, "assets", "images")
    os.makedirs(folder, exist_ok=True)
    drawn = pictures.Pictures()
    drawn.letters = title_letters()
    owners = catalogue_images()
    missing = drawn.missing(set(o for o, _, _ in owners.values()) - {"DataColours_74"})
    if missing:
        raise SystemExit("make-sample.py: no picture drawn in tools/sample/pictures for " +
                         ", ".join(missing))
    lines = ["# Written by tools/sample/make-sample.py from the object catalogue;"
             " do not edit."]
    cache = {}
    for image, (owner, frame, direction) in sorted(owners.items()):
        if owner == "DataColours_74":
            key = ("palette",)
            w, h, centre = 7, 5, False
        else:
            if owner in drawn.letters:
                w, h = TITLE_LETTER_SIZE
                if drawn.letters[owner]:
                    w = TITLE_ROW_WIDTH
                centre = False
            else:
                w, h, centre = SIZES.get(owner, (24, 24, True))
            key = (drawn.key(owner, frame, direction), w, h)
        # Ids that look alike share one file.
        name = cache.get(key)
        if name is None:
            if key[0] == "palette":
                data = palette_picture().png()
            else:
                data = drawn.render(owner, frame, w, h, Canvas, direction).png()
            name = "%d.png" % image
            cache[key] = name
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        if isinstance(centre, tuple):
            hx, hy = centre
        else:
            hx, hy = (w // 2, h // 2) if centre else (0, 0)
        ax, ay = ACTION_POINTS.get(owner, (hx, hy))
        # The last word says whether a player sees the type's picture.
        lines.append("image %d images/%s %d %d %d %d  # %s %s" % (
            image, name, hx, hy, ax, ay, owner,
            "drawn" if owner == "DataColours_74" or drawn.drawn(owner) else "hidden"))
    write_text(os.path.join(out, "assets", "images.manifest"), "\n".join(lines) + "\n")


# ----------------------------------------------------------------- sounds

def sound_names():
    names = []
    with open(os.path.join(TOOLS, "sound_names.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def write_sounds(out):
    """A short tone of its own for every sound slot that the committed
    sounds.manifest leaves empty."""
    folder = os.path.join(out, "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    given = set()
    with open(os.path.join(HERE, "sounds.manifest"), encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 3 and words[0] == "sound":
                given.add(int(words[1]))
    lines = ["# Written by tools/sample/make-sample.py for the slots that"
             " tools/sample/sounds.manifest leaves empty; do not edit."]
    for i, name in enumerate(sound_names()):
        if i in given:
            continue
        file = "tone%d.wav" % i
        write_tone(os.path.join(folder, file), 220.0 * 2 ** ((i % 36) / 12.0))
        lines.append("sound %d sounds/%s  # %s" % (i, file, name))
    write_text(os.path.join(out, "assets", "sounds.manifest"), "\n".join(lines) + "\n")


def write_tone(path, freq, seconds=0.06, rate=22050):
    n = int(seconds * rate)
    samples = bytearray()
    for k in range(n):
        env = 1.0 - k / n
        v = int(6000 * env * math.sin(2 * math.pi * freq * k / rate))
        samples += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(samples))


# ----------------------------------------------------------------- levels

def zpack(data):
    return zlib.compress(bytes(data), 9)


def map_file(layers):
    """The tile map's file: header, then the layer block. layers: list of
    (width, height, tiles, data) with tiles 2 bytes per cell (255, 255
    empty) and data one byte per cell or None."""
    def u8(v):
        return struct.pack("<B", v)

    def u16(v):
        return struct.pack("<H", v)

    def u32(v):
        return struct.pack("<I", v)

    one = struct.pack("<f", 1.0)
    body = u16(len(layers))
    for w, h, tiles, data in layers:
        body += u32(w) + u32(h)
        body += u16(12) + u16(12) + u8(0) + u8(255) + u32(0) + u32(0) + one + one
        body += u8(0) + u8(0) + u8(1) + one + u8(255) + u8(255) + u8(255)
        body += u8(1 if data is None else 2)
        packed = zpack(tiles)
        body += b"MAIN" + u32(len(packed)) + packed
        if data is not None:
            packed = zpack(data)
            body += b"DATA" + u8(1) + u32(0) + u32(len(packed)) + packed
    head = b"ACHTUNG!" + u16(261) + b"MAP " + u32(2) + u16(0)
    return head + b"LAYR" + u32(len(body)) + body


def read_level_map(path):
    """A level's map drawn as text: one line per row, one character per
    cell; the legend in the file's own '=' lines says which tileset
    position a character stands for. '.' is an empty cell."""
    legend = {".": None}
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if len(line) > 1 and line[1] == "=":
                tx, ty = line[2:].split(",")
                # -1,-1 marks a cell the drawing labels but leaves empty.
                cell = (int(tx), int(ty))
                legend[line[0]] = None if cell == (-1, -1) else cell
            else:
                rows.append(line)
    width = max(len(r) for r in rows)
    tiles = bytearray(b"\xff" * (width * len(rows) * 2))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if legend[ch] is not None:
                c = (x + y * width) * 2
                tiles[c], tiles[c + 1] = legend[ch]
    empty = bytes(b"\xff" * len(tiles))
    # Layer 0 holds the cells; layers 1 and 2 are empty, as the game expects
    # three layers of the room's size. Layer 0 carries a data plane (facing).
    return map_file([(width, len(rows), tiles, bytes(width * len(rows))),
                     (width, len(rows), empty, None), (width, len(rows), empty, None)])


# ------------------------------------------------------------ data folder

def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_data(src, out):
    data = os.path.join(out, "Data")
    # The hand-written files: scripts, language file, world and level data.
    for root, _, files in os.walk(os.path.join(src, "data")):
        rel = os.path.relpath(root, os.path.join(src, "data"))
        for name in files:
            target = os.path.normpath(os.path.join(data, rel, name))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(root, name), target)
    for root, _, files in os.walk(os.path.join(src, "levels")):
        for name in files:
            if name.endswith(".map"):
                world = os.path.basename(root)
                write_bytes(os.path.join(data, "Worlds", world, name[:-4] + ".l"),
                            read_level_map(os.path.join(root, name)))
    write_bytes(os.path.join(data, "Palettes", "default.png"), palette_picture().png())
    write_bytes(os.path.join(data, "Palettes", "contrast.png"), palette_picture(True).png())
    # The sprites of the sample's units, three frames each, drawn in
    # tools/sample/pictures (sprite_<unit>).
    drawn = pictures.Pictures()
    for unit in ("player", "wall", "goal", "block", "hole", "gate", "filled"):
        for frame in range(3):
            pic = drawn.render("sprite_" + unit, frame, 24, 24, Canvas)
            write_bytes(os.path.join(data, "Sprites", "%s_%d.png" % (unit, frame + 1)),
                        pic.png())
            # The editor's cursor preview names a unit's first picture so.
            if frame == 0:
                write_bytes(os.path.join(data, "Sprites", "%s_1_1.png" % unit), pic.png())
    # The menu button's look under the pointer: one picture, not the three
    # of a unit's sprite, so the editor offers it for no unit.
    write_bytes(os.path.join(data, "Sprites", "buttonhover_1.png"),
                drawn.render("sprite_buttonhover", 0, 24, 24, Canvas).png())
    # The featured page's picture of a level whose own did not come.
    write_bytes(os.path.join(data, "Editor", "nopicture.png"),
                drawn.render("featured_nopicture", 0, 214, 120, Canvas).png())
    # The world's icon, shown by the main menu's continue box: a gold
    # diamond on teal (no pure black, the icon's transparent colour).
    write_bytes(os.path.join(data, "Worlds", "tuvo", "icon.png"), world_icon().png())
    # The text input's on-screen keyboard, both layouts.
    write_bytes(os.path.join(data, "keyboardupper.png"), keyboard_picture(True).png())
    write_bytes(os.path.join(data, "keyboardlower.png"), keyboard_picture(False).png())
    # The free font of the Unicode text, under both names the game opens,
    # each with the font's licence beside it.
    font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    for name in ("merged.ttf", "mergedsc.ttf"):
        shutil.copyfile(font, os.path.join(data, name))
        shutil.copyfile("/usr/share/doc/fonts-dejavu-core/copyright",
                        os.path.join(data, name + ".LICENSE.txt"))


def world_icon():
    pic = Canvas(32, 32, (32, 160, 150, 255))
    for y in range(32):
        for x in range(32):
            if abs(x - 15.5) + abs(y - 15.5) <= 12:
                pic.put(x, y, (250, 200, 40, 255))
    return pic


def level_icon():
    """The default picture of a level's icon on a map and in the editor,
    where a level names no icon of its own: a light ring with a dot, 24 x 24
    like the level objects, on pure black, the colour the game keys out."""
    pic = Canvas(24, 24, (0, 0, 0, 255))
    for y in range(24):
        for x in range(24):
            d = (x - 11.5) ** 2 + (y - 11.5) ** 2
            if 64 <= d <= 110 or d <= 9:
                pic.put(x, y, (235, 235, 220, 255))
    return pic


def write_level_icon(out):
    write_bytes(os.path.join(out, "Data", "Sprites", "icon.png"), level_icon().png())


# The keys' legends, row by row as the game lays the keys out: eleven keys
# a row, then the wide keys at the right and the space bar below.
KEYBOARD_ROWS = ["1234567890-", "qwertyuiop/", "asdfghjkl:'", "zxcvbnm,.?!"]
KEYBOARD_WIDE = [("back", (825, 0, 972, 72)), ("return", (825, 74, 972, 220)),
                 ("shift", (825, 222, 972, 294)), ("space", (0, 296, 972, 368))]


def keyboard_picture(upper):
    """An on-screen keyboard layout, 972 x 368: 72 x 72 keys on a pitch of
    75 across and 74 down, four rows of eleven, the wide keys on the right
    (backspace, return over rows 1 and 2, shift) and the space bar below,
    each with its legend. The two layouts differ in their letters' case;
    the upper-case layout lights its shift key."""
    p = pictures.Pictures()
    c = Canvas(972, 368, (0x2a, 0x2e, 0x44, 235))
    key = (0x55, 0x5c, 0x80, 255)
    ink = (0xf2, 0xf2, 0xf8, 255)

    def legend(glyphs, box, scale):
        x0, y0, x1, y1 = box
        width = len(glyphs) * 6 * scale - scale
        ox, oy = x0 + (x1 - x0 - width) // 2, y0 + (y1 - y0 - 7 * scale) // 2 - 2
        for k, name in enumerate(glyphs):
            for gy, row in enumerate(p.font[name].grids[0]):
                for gx, bit in enumerate(row):
                    if bit != ".":
                        px, py = ox + (k * 6 + gx) * scale, oy + gy * scale
                        c.rect(px, py, px + scale, py + scale, ink)

    def cap(x0, y0, x1, y1, lit=False):
        c.rect(x0, y0, x1, y1, (0xf0, 0xa0, 0x50, 255) if lit else key)
        c.rect(x0 + 4, y1 - 6, x1 - 4, y1 - 3, (0x9a, 0xa0, 0xc0, 255))

    for row, chars in enumerate(KEYBOARD_ROWS):
        for col, ch in enumerate(chars):
            box = (75 * col, 74 * row, 75 * col + 72, 74 * row + 72)
            cap(*box)
            letter = ch.isalpha() and not upper
            legend(["small-" + ch if letter else ch], box, 4)
    for name, box in KEYBOARD_WIDE:
        cap(*box, lit=upper and name == "shift")
        legend(list(name), box, 3)
    return c


def icon_bmp():
    """The window icon: 32 x 32, 24-bit BMP (what SDL_LoadBMP reads), the
    player's letter on the sample's background colour."""
    size = 32
    pic = Canvas(size, size)
    pictures.Pictures().write(pic, "w", (240, 160, 80, 255))
    back = PALETTE[0][0]
    rows = b""
    for y in range(size - 1, -1, -1):  # bottom row first
        row = b""
        for x in range(size):
            r, g, b, a = pic.px[y * size + x]
            if a == 0:
                r, g, b = back
            row += bytes((b, g, r))
        rows += row
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return head + info + rows


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    src, out = sys.argv[1], sys.argv[2]
    write_images(out)
    write_sounds(out)
    write_data(src, out)
    write_bytes(os.path.join(out, "icon.bmp"), icon_bmp())
    write_level_icon(out)
    # The files the frame's INI objects open when they are made, before any
    # world or log is chosen: empty, so they start empty without a miss.
    for name in ("Data/map0.m", "Data/levels.m", "data.txt"):
        write_bytes(os.path.join(out, name), b"")
    return 0


if __name__ == "__main__":
    sys.exit(main())
