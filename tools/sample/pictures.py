"""The sample's drawn pictures: the sources in tools/sample/pictures/*.txt
read and rendered, one picture per object type and frame.

A source file holds colour names and picture entries:

    colour <name> <r> <g> <b> [<a>]     a colour the entries name; in a
                                        grid, a one-letter name is a pixel
    @ <Type> [<Type> ...] <kind> [args]

Kinds (the entry serves every type it names):

    grid                 text rows follow, one character per pixel ('.'
                         clear), up to a blank line; a line '-' starts the
                         next frame's rows. The grid is scaled by the
                         largest whole factor that fits and centred.
    text <colour> <words>
                         the words in the sample's letters, as large as
                         they fit; '|' breaks a line.
    glyphs <colour> <chars>
                         frame n shows the n-th character; frames past
                         them a letter's block.
    icons <name>[*n] ... frame n shows the n-th icon named (one drawn by
                         "icon <name>" and its rows, as a grid).
    directions <name> ...
                         every frame of direction n shows the n-th icon
                         named (a badge that turns to what it shows).
    numbers <colour>     frame n shows the number n.
    panel <fill> <rim>   a box of the picture's size with a rim of 2.
    code <name>          drawn by the function of that name below.
    hidden               nothing a player sees (holders, markers): clear.

Frames beyond an entry's last grid repeat its grids; a grid shown for more
than one frame bobs a pixel on every other frame so an animation shows.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "pictures")


class Entry:
    def __init__(self, kind, args, where):
        self.kind, self.args, self.where = kind, args, where
        self.grids = []


class Pictures:
    """Every entry of the source files, by type name."""

    def __init__(self, folder=SOURCES):
        self.colours = {}
        self.entries = {}
        self.font = {}
        self.icons = {}
        # Per-type words the caller knows (the title's letters).
        self.letters = {}
        for name in sorted(os.listdir(folder)):
            if name.endswith(".txt"):
                self._read(os.path.join(folder, name))

    def _read(self, path):
        grid = None
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                where = "%s:%d" % (os.path.basename(path), number)
                if grid is not None and line.startswith(("@ ", "colour ", "glyph ")):
                    grid = None
                if grid is not None:
                    if line.strip() == "":
                        grid = None
                        continue
                    if line.strip() == "-":
                        grid.grids.append([])
                        continue
                    grid.grids[-1].append(line.strip())
                    continue
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                words = line.split()
                if words[0] == "colour":
                    vals = [int(v) for v in words[2:]]
                    self.colours[words[1]] = tuple(vals + [255] * (4 - len(vals)))
                elif words[0] == "glyph":
                    # glyph <char>: seven rows of five follow.
                    grid = Entry("grid", [], where)
                    grid.grids.append([])
                    self.font[words[1] if words[1] != "space" else " "] = grid
                elif words[0] == "icon":
                    # icon <name>: its rows follow.
                    grid = Entry("grid", [], where)
                    grid.grids.append([])
                    self.icons[words[1]] = grid
                elif words[0] == "@":
                    kinds = [i for i, w in enumerate(words) if i > 1 and w in KINDS]
                    if not kinds:
                        raise SystemExit("%s: an entry without a kind" % where)
                    k = kinds[0]
                    entry = Entry(words[k], words[k + 1:], where)
                    for owner in words[1:k]:
                        if owner in self.entries:
                            raise SystemExit("%s: %s drawn twice (also %s)" %
                                             (where, owner, self.entries[owner].where))
                        self.entries[owner] = entry
                    if entry.kind == "grid":
                        entry.grids.append([])
                        grid = entry
                else:
                    raise SystemExit("%s: cannot read %r" % (where, line))

    def colour(self, name):
        if name.startswith("#"):
            v = name[1:]
            vals = [int(v[i:i + 2], 16) for i in range(0, len(v), 2)]
            return tuple(vals + [255] * (4 - len(vals)))
        if name not in self.colours:
            raise SystemExit("unknown colour %r" % name)
        return self.colours[name]

    def drawn(self, owner):
        """Whether the type has a picture a player can see."""
        e = self.entries.get(owner)
        return e is not None and e.kind != "hidden"

    def missing(self, owners):
        """The types with no entry at all."""
        return sorted(o for o in owners if o not in self.entries)

    def key(self, owner, frame, direction=0):
        """What the picture of a frame (of a direction) depends on beyond
        the size."""
        e = self.entries[owner]
        if e.kind == "directions":
            names = self.icon_names(e)
            return (id(e), names[direction % len(names)])
        if e.kind == "grid":
            n = len(e.grids)
            return (id(e), frame % n, (frame // n) % 2 if n == 1 else 0)
        if e.kind in ("glyphs", "numbers"):
            return (id(e), frame)
        if e.kind == "icons":
            names = self.icon_names(e)
            return (id(e), names[frame % len(names)])
        if e.kind == "code":
            return (id(e), owner, frame)
        return (id(e),)

    def render(self, owner, frame, w, h, canvas_type, direction=0):
        e = self.entries[owner]
        c = canvas_type(w, h)
        if e.kind == "directions":
            names = self.icon_names(e)
            self.blit_grid(c, self.icons[names[direction % len(names)]].grids[0])
        if e.kind == "grid":
            grid = e.grids[frame % len(e.grids)]
            bob = 1 if len(e.grids) == 1 and frame % 2 == 1 else 0
            self.blit_grid(c, grid, 0, -bob)
        elif e.kind == "text":
            self.write(c, " ".join(e.args[1:]), self.colour(e.args[0]))
        elif e.kind == "glyphs":
            chars = " ".join(e.args[1:])
            # A frame past the characters (one the catalogue knows no
            # picture of) still shows that a letter stands there.
            self.write(c, chars[frame] if frame < len(chars) else "#", self.colour(e.args[0]))
        elif e.kind == "numbers":
            self.write(c, str(frame), self.colour(e.args[0]))
        elif e.kind == "panel":
            c.rect(0, 0, w, h, self.colour(e.args[1]))
            c.rect(2, 2, w - 2, h - 2, self.colour(e.args[0]))
        elif e.kind == "icons":
            names = self.icon_names(e)
            self.blit_grid(c, self.icons[names[frame % len(names)]].grids[0])
        elif e.kind == "code":
            DRAWERS[e.args[0]](self, c, owner, frame, e.args[1:])
        return c

    def icon_names(self, e):
        names = []
        for word in e.args:
            name, _, times = word.partition("*")
            if name not in self.icons:
                raise SystemExit("%s: no icon %r" % (e.where, name))
            names += [name] * int(times or 1)
        return names

    def blit_grid(self, c, grid, dx=0, dy=0):
        gw, gh = max(len(r) for r in grid), len(grid)
        s = max(1, min(c.w // gw, c.h // gh))
        ox, oy = (c.w - gw * s) // 2 + dx, (c.h - gh * s) // 2 + dy
        for gy, row in enumerate(grid):
            for gx, ch in enumerate(row):
                if ch != ".":
                    c.rect(ox + gx * s, oy + gy * s, ox + (gx + 1) * s, oy + (gy + 1) * s,
                           self.colours[ch])

    def write(self, c, words, colour, box=None):
        """Words in the sample's letters, centred in box (x0, y0, x1, y1),
        as large as a whole scale lets them fit."""
        x0, y0, x1, y1 = box or (0, 0, c.w, c.h)
        lines = words.lower().split("|")
        tw = max(len(l) for l in lines) * 6 - 1
        th = len(lines) * 9 - 2
        s = max(1, min((x1 - x0) // tw, (y1 - y0) // th))
        oy = y0 + (y1 - y0 - th * s) // 2
        for i, line in enumerate(lines):
            ox = x0 + (x1 - x0 - (len(line) * 6 - 1) * s) // 2
            for k, ch in enumerate(line):
                glyph = self.font.get(ch)
                if glyph is None:
                    continue
                for gy, row in enumerate(glyph.grids[0]):
                    for gx, bit in enumerate(row):
                        if bit != ".":
                            px = ox + (k * 6 + gx) * s
                            py = oy + (i * 9 + gy) * s
                            c.rect(px, py, px + s, py + s, colour)


KINDS = ("grid", "text", "glyphs", "numbers", "icons", "directions", "panel", "code", "hidden")


# ---------------------------------------------------------------- drawers
# The pictures too large or too plain for a grid: arguments are colour
# names from the sources.

def draw_cover(p, c, owner, frame, args):
    """A screen cover: a flat fill with a lighter line along the side that
    meets the level."""
    fill, line, side = p.colour(args[0]), p.colour(args[1]), args[2]
    c.rect(0, 0, c.w, c.h, fill)
    if side == "vertical":
        c.rect(0, 0, 2, c.h, line)
        c.rect(c.w - 2, 0, c.w, c.h, line)
    else:
        c.rect(0, 0, c.w, 2, line)
        c.rect(0, c.h - 2, c.w, c.h, line)


def draw_backdrop(p, c, owner, frame, args):
    """A backdrop: a fill with a faint diagonal weave that shifts per frame."""
    fill, line = p.colour(args[0]), p.colour(args[1])
    c.rect(0, 0, c.w, c.h, fill)
    for y in range(c.h):
        for x in range(c.w):
            if (x + y + frame * 4) % 48 < 2:
                c.put(x, y, line)


def draw_banner(p, c, owner, frame, args):
    """Words on a rounded band: fill, rim, ink, then the words."""
    fill, rim, ink = p.colour(args[0]), p.colour(args[1]), p.colour(args[2])
    c.rect(1, 0, c.w - 1, c.h, rim)
    c.rect(0, 1, c.w, c.h - 1, rim)
    c.rect(2, 2, c.w - 2, c.h - 2, fill)
    p.write(c, " ".join(args[3:]), ink, (4, 3, c.w - 4, c.h - 3))


def draw_slider(p, c, owner, frame, args):
    """A slider's groove: a dark bar with a light rim."""
    c.rect(0, 1, c.w, c.h - 1, p.colour(args[1]))
    c.rect(1, 2, c.w - 1, c.h - 2, p.colour(args[0]))


def draw_keycap(p, c, owner, frame, args):
    """A key of the keyboard with its label."""
    light, edge, ink = p.colour("l"), p.colour("g"), p.colour("k")
    c.rect(1, 0, c.w - 1, c.h - 1, edge)
    c.rect(0, 1, c.w, c.h - 2, edge)
    c.rect(2, 2, c.w - 2, c.h - 4, light)
    p.write(c, " ".join(args), ink, (3, 3, c.w - 3, c.h - 4))


def draw_titleletter(p, c, owner, frame, args):
    """The title's letters (the caller's words for the type, none for some);
    the frames nudge them a pixel."""
    if not p.letters.get(owner):
        return
    dy = (0, -1, 1)[frame % 3]
    # Five pixels a dot: larger, the blocky letters no longer read as words.
    top = (c.h - 40) // 2 + dy
    p.write(c, p.letters[owner], p.colour(args[0]), (0, top, c.w, top + 40))


# Where a level card's picture stands, which is also the card's hot spot
# (make-sample.py's SIZES), where the game puts the button: the name the
# list writes below the picture lies inside the card.
LEVEL_CARD_PICTURE = (108, 14)


def draw_levelcard(p, c, owner, frame, args):
    """A level's card: a dark panel with a light rim, the icon's picture on
    the hot spot (small enough that the game's 24-pixel highlight rings it),
    bobbing a pixel on the odd frames."""
    icon, fill, rim = p.icons[args[0]].grids[0], p.colour(args[1]), p.colour(args[2])
    c.rect(0, 0, c.w, c.h, rim)
    c.rect(2, 2, c.w - 2, c.h - 2, fill)
    gw, gh = max(len(r) for r in icon), len(icon)
    x, y = LEVEL_CARD_PICTURE
    ox, oy = x - gw // 2, y - gh // 2 - frame % 2
    for gy, row in enumerate(icon):
        for gx, ch in enumerate(row):
            if ch != ".":
                c.put(ox + gx, oy + gy, p.colours[ch])


def draw_continuebox(p, c, owner, frame, args):
    """A dark panel with a light rim, the icon's place at its left end and
    the text's right of it."""
    c.rect(0, 0, c.w, c.h, (200, 205, 225, 255))
    c.rect(2, 2, c.w - 2, c.h - 2, (50, 60, 100, 255))


# The victory's three words, shown a letter more each frame: the level
# won, a world cleared, the game complete.
VICTORY_WORDS = (("solved!", 15), ("clear!", 13), ("complete!", 15))


# The letters are white, so the palette's tint is their colour, ringed in
# the second colour: the ring keeps them apart from whatever stands behind
# the word (a wall, a unit, the blobs), and tinted it stays dark.
RING = 2


def draw_victory(p, c, owner, frame, args):
    for word, frames in VICTORY_WORDS:
        if frame < frames:
            shown = max(1, -(-len(word) * (frame + 1) // frames))
            text = word[:shown] + " " * (len(word) - shown)
            for dy in range(-RING, RING + 1):
                for dx in range(-RING, RING + 1):
                    p.write(c, text, p.colour(args[1]), (dx, dy, c.w + dx, c.h + dy))
            p.write(c, text, p.colour(args[0]))
            return
        frame -= frames


def draw_platedtext(p, c, owner, frame, args):
    """Words on a dark plate of the picture's size, rimmed: the ending's
    credits, which rise over the map's walls and bricks."""
    c.rect(0, 0, c.w, c.h, p.colour(args[2]))
    c.rect(2, 2, c.w - 2, c.h - 2, p.colour(args[1]))
    p.write(c, " ".join(args[3:]), p.colour(args[0]), (8, 6, c.w - 8, c.h - 6))


DRAWERS = {
    "platedtext": draw_platedtext,
    "keycap": draw_keycap,
    "titleletter": draw_titleletter,
    "continuebox": draw_continuebox,
    "victory": draw_victory,
    "cover": draw_cover,
    "backdrop": draw_backdrop,
    "banner": draw_banner,
    "slider": draw_slider,
    "levelcard": draw_levelcard,
}
