#!/usr/bin/env python3
"""editor.py <build dir>

A player makes a level in the editor of the built game on the sample,
driven by X input as playthrough.py drives it (this script uses its Game,
its looks and its steps): the editor's world list opens "1world", the level
list's "New level" makes a level and names it, five different units are
taken from the palette and put on the canvas and the last is undone, the level settings rename it, the canvas
saves it and test-plays it to a win, and the game is quit. Started again,
the game opens the level once more: the four units, the new name and a win
are there, on the screen (regions at the cells the units were put on) and
on disk (the level's data file read by configparser, its map by the small
decoder below, written from the map format the game writes).

Every step waits for the game's answer: the "Sample:" lines of the sample's
scripts (a menu opened, a unit placed, an undo, a turn, a win) or regions
of the window. The shots of each editor screen are kept in
<build>/editor-playthrough/, the game's lines and the inputs in
<build>/editor-playthrough.log.
"""

import configparser
import os
import re
import shutil
import struct
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

WORLD = "1world"
# The name typed when the level is made, and the one it is renamed to.
FIRST_NAME = "Tiny"
NEW_NAME = "Star walk"

# ---- where things stand ----------------------------------------------------------
#
# The canvas shows a new level (26 by 18 cells of 24 pixels) from its
# top-left corner at x 115, y 0; the cells of its top row lie under the
# canvas's top bar.
CANVAS = pt.Room(115, 0)
CANVAS_CELL = 24


def canvas_cell(column, row):
    """The middle 16 x 16 of a canvas cell."""
    x = CANVAS.x + column * CANVAS_CELL + 4
    y = CANVAS.y + row * CANVAS_CELL + 4
    return (x, y, x + 16, y + 16)


def canvas_point(column, row):
    x0, y0, x1, y1 = canvas_cell(column, row)
    return ((x0 + x1) // 2, (y0 + y1) // 2)


# The canvas's tool bar ("objects", "save", "undo", "test" and the level
# settings at the right of the bottom edge) and the level list's "New level" (editor_menudata.lua,
# editor_levels.lua).
OBJECTS = (610, 450)
SAVE = (700, 450)
UNDO = (610, 410)
TEST = (700, 410)
SETTINGS = (520, 410)
RETURN = (790, 450)
NEW_LEVEL = (527, 430)
# The palette's object buttons, 36 pixels apart on the row from x 54, y 120
# in the order of the sample's palette (editor_objectlist_func.lua); each
# shows its unit's picture once the palette has slid in.
PALETTE = {name: (54 + 36 * i, 120)
           for i, name in enumerate(["wall", "player", "goal", "block", "hole", "gate"])}

# Five different units: the player left of the goal, so that one step
# right wins; the wall and the block out of its way. The hole, put last,
# is undone.
UNITS = [("player", (4, 8)), ("goal", (5, 8)), ("wall", (8, 4)), ("block", (10, 10)),
         ("hole", (14, 12))]
UNDONE = "hole"
# Before any of them, the first click on the new level, with no brush
# picked: the wall the canvas opens with in hand.
FIRST_CLICK = ("wall", (12, 3))
KEPT = [FIRST_CLICK] + [(kind, at) for kind, at in UNITS if kind != UNDONE]

# The units' colours as drawn: the player, goal and wall as playthrough.py
# names them, the block in its palette cell 5,1; the hole is a dark pit in
# a rim of palette 6,0 (grey), which stands out from the canvas's ground.
BLOCK = (0x90, 0x50, 0x30)
HOLE_RIM = (0x80, 0x80, 0x80)
# The rims of a hotbar slot and of an editor button, as drawn
# (tools/sample/pictures: panelrim, sky).
PANEL_RIM = (150, 160, 210)
CARD_FILL = (36, 40, 62)
BUTTON_RIM = (156, 196, 252)
COLOURS = {"player": (pt.PLAYER, pt.TOLERANCE), "goal": (pt.GOAL, pt.TOLERANCE),
           "wall": (pt.WALL, pt.TOLERANCE), "block": (BLOCK, pt.TOLERANCE),
           "hole": (HOLE_RIM, pt.TOLERANCE)}
# The tileset cell of each unit in the level's map (constants.lua).
TILES = {(1, 0): "wall", (2, 0): "player", (3, 0): "goal", (4, 0): "block", (5, 0): "hole",
         (6, 0): "gate"}


def whole_cell(column, row):
    x = CANVAS.x + column * CANVAS_CELL
    y = CANVAS.y + row * CANVAS_CELL
    return (x, y, x + CANVAS_CELL, y + CANVAS_CELL)


def unit_there(kind, at):
    colour, tolerance = COLOURS[kind]
    if kind == "hole":
        # Its rim goes round the cell's edge, its pit is nearly the ground.
        return pt.region("the hole's rim at %d,%d" % at, whole_cell(*at), colour, least=0.15,
                         tolerance=tolerance)
    return pt.region("the %s at %d,%d" % ((kind,) + at), canvas_cell(*at), colour, least=0.15,
                     tolerance=tolerance)


def unit_gone(kind, at):
    colour, tolerance = COLOURS[kind]
    box = whole_cell(*at) if kind == "hole" else canvas_cell(*at)
    return pt.region("no %s at %d,%d" % ((kind,) + at), box, colour, most=0.02,
                     tolerance=tolerance)


def canvas_look(units, gone=()):
    """The canvas with these units on their cells, those gone off theirs,
    and bare ground between the player and the wall."""
    return ([unit_there(kind, at) for kind, at in units] +
            [unit_gone(kind, at) for kind, at in gone] +
            [pt.region("bare ground at 6,6", canvas_cell(6, 6), pt.GROUND, least=0.9)])


# The canvas's sidebar (the layers, then the tools, 30 apart from y 60 at
# x 836) and its brushes along the bottom edge (70 apart from x 60, y 450):
# editor_quick.lua, editor_menudata.lua. The chosen tool, layer and brush
# wear a gold ring round their button: its top edge, above every icon,
# is the part looked at.
SIDEBAR = {name: (836, 60 + 30 * i) for i, name in enumerate(
    ["layer1", "layer2", "layer3", "tool_normal", "tool_line", "tool_rectangle",
     "tool_fillrectangle", "tool_select", "tool_fill", "tool_erase"])}
TOOLS = ["normal", "line", "rectangle", "fillrectangle", "select", "fill", "erase"]
BRUSHES = {name: (60 + 70 * i, 450) for i, name in enumerate(
    ["wall", "player", "goal", "block", "hole", "empty"])}
RING = (250, 212, 72)


def ring_edge(at):
    x, y = at
    return (x - 9, y - 12, x + 9, y - 10)


def marks_look(chosen):
    """The rings of the sidebar's and the brushes' buttons: on the chosen
    ones, off the others of their group."""
    buttons = dict(SIDEBAR)
    buttons.update({"brush_" + name: at for name, at in BRUSHES.items()})
    look = []
    for name, at in sorted(buttons.items()):
        group = name.split("_")[0].rstrip("123")
        if not any(c.split("_")[0].rstrip("123") == group for c in chosen):
            continue
        if name in chosen:
            look.append(pt.region("the ring over \"%s\"" % name, ring_edge(at), RING,
                                  least=0.8))
        else:
            look.append(pt.region("no ring over \"%s\"" % name, ring_edge(at), RING,
                                  most=0.1))
    return look


# The tool badge stands 20 pixels right of and above the tile cursor's
# middle; it is told by its light pixels and their colours (in steps of
# 64), as the tool's own button shows them on the sidebar.
BADGE_AT = (11, 10)


# A resting pointer's tooltip: the game stretches its strip over the text's
# width, its left end 6 pixels right of the pointer (or pushed left by the
# frame's right edge) and its top 25 pixels above it.
TIP_STRIP = (20, 22, 34)
TIPS = [("the rectangle tool", SIDEBAR["tool_rectangle"], "Rectangle"),
        ("the eraser", SIDEBAR["tool_erase"], "Eraser"),
        ("save", SAVE, "Save the level"),
        ("test", TEST, "Test the level"),
        ("the block brush", BRUSHES["block"], "Block")]


def tip_box(picture, at):
    """The box of the strip's row of text above the pointer at, found by the
    strip's colour along its top line; None where no strip stands."""
    top = at[1] - 25
    runs, start = [], None
    for x in range(0, pt.FRAME[0] + 1):
        on = x < pt.FRAME[0] and picture.share((x, top, x + 1, top + 2), TIP_STRIP, 3) == 1.0
        if on and start is None:
            start = x
        elif not on and start is not None:
            runs.append((start, x))
            start = None
    # The strip's run: the longest one that reaches past the pointer or
    # stands right of it.
    runs = [r for r in runs if r[1] - r[0] >= 12 and r[1] > at[0] - 120]
    if not runs:
        return None
    x0, x1 = max(runs, key=lambda r: r[1] - r[0])
    return (x0, top, x1, top + 18)


# The hotbar's ten slots along the top of the canvas (150 + 36 * slot, 24;
# editor_objectlist_func.lua), none gone from its place, over whatever the
# level lays under the row: each slot's rim shows round it, and its middle
# shows the unit the slot holds, as the log's last "hotbar" line of the slot
# names it since another level opened, or the slot's own fill, not the canvas's
# ground. (A level opens with the slots its own units fill, each logged; the
# others stay empty unlogged.)
def hotbar_in_row(game):
    held, level = {}, None
    for line in game.lines:
        m = re.match(r"^Sample: hotbar (\d) (\S+)$", line)
        if m:
            held[int(m.group(1))] = m.group(2)
        elif re.match(r"^Sample: editor \S+ \d+level$", line) and line != level:
            held, level = {}, line
    look = []
    for slot in range(10):
        x = 150 + 36 * slot
        kind = held.get(slot, "-")
        look.append(pt.region("hotbar slot %d's rim" % slot, (x - 12, 12, x + 12, 36),
                              PANEL_RIM, least=0.05))
        if kind in COLOURS:
            # The slot's picture is drawn a little translucent over the
            # slot's dark fill.
            look.append(pt.region("hotbar slot %d's %s" % (slot, kind), (x - 8, 16, x + 8, 32),
                                  COLOURS[kind][0], least=0.1, tolerance=45))
        else:
            look.append(pt.region("hotbar slot %d's fill" % slot, (x - 6, 18, x + 6, 30),
                                  pt.GROUND, most=0.1, tolerance=8))
    pt.LOOKS["the hotbar in its row"] = look
    return game.wait_look("the hotbar in its row")


def light_mask(picture, centre):
    ox, oy = picture.origin
    x, y = centre
    mask = set()
    for dy in range(-10, 10):
        for dx in range(-10, 10):
            i = ((y + dy + oy) * picture.width + x + dx + ox) * 3
            pixel = picture.pixels[i:i + 3]
            if max(pixel) >= 150:
                mask.add((dx, dy) + tuple(c // 64 for c in pixel))
    return mask


def overlap(a, b):
    return len(a & b) / float(len(a | b)) if a | b else 1.0


def badge_centre():
    x, y = canvas_point(*BADGE_AT)
    return (x + 20, y - 20)


def palette_entry(kind):
    x, y = PALETTE[kind]
    # The hole's rim is its picture's edge.
    half = 12 if kind == "hole" else 8
    return (x - half, y - half, x + half, y + half)


def palette_look(kind):
    colour, tolerance = COLOURS[kind]
    return [pt.region("the %s's picture on its palette entry" % kind, palette_entry(kind),
                      colour, least=0.15, tolerance=tolerance)]


# A level's name below its button in the level list: the first level's
# button stands at x 200, y 110, the others 227 to the right in rows of
# three, 50 apart.
def level_button(level):
    n = int(level[:-len("level")]) - 1
    return (200 + 227 * (n % 3), 110 + 50 * (n // 3))


def name_below(level, width):
    x, y = level_button(level)
    return (x - width // 2, y + 14, x + width // 2, y + 30)


def name_point(level):
    """The middle of the level's name, where a player clicks to take it."""
    x, y = level_button(level)
    return (x, y + 22)


def card_look(level):
    """The level's button is a card round its picture and its name, 216 by
    46 from 14 above the button's place: its rim shows left and right of
    the name and above and below it, far from the 12-pixel picture."""
    x, y = level_button(level)
    return [
        pt.region("the card's rim left of the name", (x - 108, y - 12, x - 106, y + 30),
                  PANEL_RIM, least=0.8),
        pt.region("the card's rim right of the name", (x + 106, y - 12, x + 108, y + 30),
                  PANEL_RIM, least=0.8),
        pt.region("the card's rim below the name", (x - 90, y + 30, x + 90, y + 32),
                  PANEL_RIM, least=0.8),
        pt.region("the card's rim above the picture", (x - 90, y - 14, x + 90, y - 12),
                  PANEL_RIM, least=0.8),
    ]


pt.LOOKS.update({
    "the level list at rest": [
        pt.words("\"New level\" at its place", (490, 420, 566, 440), "New level"),
        pt.region("no button right of it", (580, 416, 854, 444), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the name emptied": [
        pt.region("no lettering", (300, 120, 554, 160), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    # The layer buttons "l1" to "l3" right of it, each in its frame.
    "the layer buttons framed": [
        pt.region("\"l%d\"'s frame" % (i + 1), (520 + 90 * i - 12, 10, 520 + 90 * i + 12, 34),
                  BUTTON_RIM, least=0.1)
        for i in range(3)],
    # The answer to the theme question, "Start empty", whole on its button
    # (the button's rim left and right of the caption, no lettering beyond
    # it), the cursor left of it.
    "the theme question's answer": [
        pt.words("the caption", (377, 230, 477, 250), pt.language("newlevel_empty")),
        pt.region("the button's rim left of it", (367, 230, 375, 249), BUTTON_RIM, least=0.5),
        pt.region("the button's rim right of it", (478, 230, 486, 249), BUTTON_RIM, least=0.5),
        pt.region("no lettering beyond the button", (300, 226, 365, 252), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
        pt.region("no lettering beyond the button", (488, 226, 560, 252), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
        pt.region("no cursor over it", (366, 226, 488, 252), pt.CURSOR, most=0.0),
    ],
    # The level settings' palette chooser: a row per palette of the game's
    # folder, each named, read on its button.
    "the palettes named": [
        pt.words("\"default\"", (399, 180, 455, 198), "default"),
        pt.words("\"contrast\"", (394, 230, 460, 248), "contrast"),
    ],
    # The title and the editor's lists are laid out as a room of 35 by 20
    # cells, 7 pixels short of the frame's width on either side: those
    # margins, like the band beside them, show the ground (and the few
    # lines of the title's backdrop), no cover of the room's colour.
    "the frame's edges bare": [
        pt.region("the %s" % what, box, pt.GROUND, least=0.9, tolerance=8)
        for what, box in (("left edge", (0, 0, 7, 480)), ("band right of it", (7, 0, 14, 480)),
                          ("band left of the right edge", (840, 0, 847, 480)),
                          ("right edge", (847, 0, 854, 480)))],
    "the new level's empty canvas": canvas_look([], UNITS),
    "the first click's wall": canvas_look([FIRST_CLICK]),
    "the new level's wall brush, normal tool and first layer marked": marks_look(
        ["brush_wall", "tool_normal", "layer1"]),
    "five units on the canvas": canvas_look([FIRST_CLICK] + UNITS),
    "four units after the undo": canvas_look(KEPT, [(UNDONE, dict(UNITS)[UNDONE])]),
    "the test play won": [
        # The test play lays the room out as the canvas does.
        pt.region("the player on the goal, 5,8", canvas_cell(5, 8), pt.PLAYER, least=0.1),
        pt.words("the win's word", pt.VICTORY_BOX, "Solved!"),
    ],
})
pt.LOOKS.update({"the palette's %s" % kind: palette_look(kind) for kind in COLOURS})
pt.LOOKS.update({"the %s tool marked" % tool: marks_look(["tool_" + tool]) for tool in TOOLS})


# The object settings' rows, three a row (editor_objectedit.lua), and what
# the scripts say of a name they refuse (lang_en.txt).
OBJECTEDIT_ROWS = ["-", "+", "w1", "w2", "w3", "w4", "w5", "w6", "l-", "l+",
                   "a1", "a2", "a3", "a4", "a5", "a6",
                   "sprite", "name", "type", "colour", "acolour", "reset", "return"]
REFUSED_NAME = "That name cannot be used"


# ---- the level on disk --------------------------------------------------------------

def read_level_data(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_string(f.read())
    return parser


MapError = mapfile.MapError


def read_map(path):
    """The units of a level's map file (mapfile.py): (column, row) to the
    unit's name, over every layer."""
    units = {}
    for width, height, tiles, _ in mapfile.read_layers(path):
        for i in range(width * height):
            tx, ty = tiles[2 * i], tiles[2 * i + 1]
            if tx != 255:
                units[(i % width, i // width)] = TILES.get((tx, ty), "tile %d,%d" % (tx, ty))
    return units


def share(rows, box, colour, tolerance):
    x0, y0, x1, y1 = box
    near = [p for row in rows[y0:y1] for p in row[x0:x1]
            if all(abs(p[i] - colour[i]) <= tolerance for i in range(3))]
    return len(near) / float((x1 - x0) * (y1 - y0))


# The saved thumbnail: 216 x 112, the level's inner cells (24 by 18 on the
# new level, whose room is 26 by 20 with its border) in it at their shape:
# 112 high, 149 1/3 wide from column 33, opaque black left and right.
THUMBNAIL = (216, 112)
INNER = (24, 18)
LEVEL_WIDTH = THUMBNAIL[1] * INNER[0] / INNER[1]
LEVEL_LEFT = (THUMBNAIL[0] - LEVEL_WIDTH) // 2
BLACK = (0, 0, 0)


def thumbnail_cell(column, row):
    """The box of a room cell in the thumbnail, a pixel round it."""
    cell = THUMBNAIL[1] / INNER[1]
    x0, y0 = LEVEL_LEFT + (column - 1) * cell, (row - 1) * cell
    return (int(x0) - 1, int(y0) - 1, int(x0 + cell) + 2, int(y0 + cell) + 2)


def thumbnail_wrong(path):
    """What keeps the thumbnail from being the level: something on each
    kept unit's cell, the canvas's ground everywhere else in the level's part (so no
    pointer, brush preview, hotbar, button or notice over it), and black
    beside it."""
    try:
        width, height, rows = pt.read_png(path)
    except (OSError, ValueError, zlib.error, struct.error) as e:
        return ["unreadable: %s" % e]
    if (width, height) != THUMBNAIL:
        return ["%d x %d" % (width, height)]
    wrong = []
    left, right = int(LEVEL_LEFT), int(LEVEL_LEFT + LEVEL_WIDTH) + 1
    for edge, box in (("left", (0, 0, left, height)), ("right", (right, 0, width, height))):
        if share(rows, box, BLACK, 0) < 1.0:
            wrong.append("not black %s of the level" % edge)
    # At a quarter of their size and animated, the units are told by
    # covering their cell's ground; the player by its colour too.
    cells = []
    for kind, (column, row) in KEPT:
        box = thumbnail_cell(column, row)
        cells.append(box)
        if share(rows, box, pt.GROUND, 8) > 0.8:
            wrong.append("no %s on its cell %d,%d" % (kind, column, row))
        if kind == "player" and share(rows, box, pt.PLAYER, pt.TOLERANCE) < 0.1:
            wrong.append("not the player's colour on its cell %d,%d" % (column, row))
    stray = [(x, y) for y in range(height) for x in range(left + 1, right - 1)
             if not any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in cells)
             and any(abs(rows[y][x][i] - pt.GROUND[i]) > 8 for i in range(3))]
    if stray:
        wrong.append("%d pixels neither ground nor a unit, first at %d,%d: %s" %
                     ((len(stray),) + stray[0] + (tuple(rows[stray[0][1]][stray[0][0]]),)))
    return wrong


def card_picture_look(level):
    """The level's card shows the saved picture between its rim and its
    name, at a fifth of its size: the level's ground where the card's icon
    stood, the card's own fill beside it where the picture is black."""
    x, y = level_button(level)
    return [
        pt.region("the level's ground on its card", (x - 12, y - 9, x + 12, y + 9),
                  pt.GROUND, least=0.6, tolerance=8),
        pt.region("the card's fill left of the level", (x - 26, y - 8, x - 19, y + 8),
                  CARD_FILL, least=0.9, tolerance=8),
        pt.region("the card's fill right of the level", (x + 19, y - 8, x + 26, y + 8),
                  CARD_FILL, least=0.9, tolerance=8),
    ]


# The sample's language file, read by the play-throughs' one reader.
language = pt.language


# ---- steps -----------------------------------------------------------------------------

def wait_click(game, at, step, log):
    return sharing.click(game, at[0], at[1], step, log)


def told(game, text):
    """The timed message seen at the top left for its 100 ticks: in the
    editor it is broken into lines in the left bar, clear of the hotbar,
    and reads there as the text."""
    name = "the notice \"%s\"" % text
    # Read round its lines, however many it was broken into: a one-line
    # notice is a speck of the whole bar. Below them the bar may show the
    # labels of the pad's hint icons.
    pt.LOOKS[name] = [pt.words("the notice", (4, 4, 112, 340), text, within=pt.LINES)]
    # It shows for a moment only: the look's screenshots are taken from
    # now on and judged in order, so one taken while it showed is judged
    # even when OCR of the earlier ones took longer than it stood.
    game.wait_look(name)


def open_world(game):
    sharing.to_main(game)
    sharing.through(game, ("main", "editor", "editor_start"),
                    ("editor_start", "editor_start_world", "world"), ("world", WORLD, "level"))
    # The list's buttons slide in from the right for a fifth of a second,
    # "return" passing under "New level" on the way: a click then is
    # taken by whichever button stands there.
    game.wait_look("the level list at rest")


def name_shown(game, text):
    """The name dialog showing the text, read where it stands."""
    look = "the name \"%s\" in the dialog" % text
    pt.LOOKS[look] = [pt.words("the name", (300, 120, 554, 160), text)]
    game.wait_look(look)


def type_name(game, text, step, log):
    """The name dialog's text typed key by key, seen in the dialog, then
    confirmed with Return."""
    game.xdo("type", "--delay", "150", text)
    name_shown(game, text)
    return game.press("Return", step + ": the name confirmed", log=log, again=pt.AGAIN)


def editor_level(game, step):
    m = game.expect(r"^Sample: editor %s (\d+level)$" % WORLD, step)
    return m.group(1)


def level_files(game, level):
    base = os.path.join(game.folder, "Data", "Worlds", WORLD, level)
    return base + ".ld", base + ".l"


def test_to_win(game, level):
    """The canvas's "test", then the step right from the player onto the
    goal, and the win seen."""
    wait_click(game, TEST, "\"test\" on the canvas", r"^Sample: level %s " % level)
    # A test play starts at once, without the level's title.
    game.expect(r"^Sample: menu ingame$", "the test play")
    pt.turn(game, "Right", "5,8")
    game.expect(r"^Sample: won %s$" % level, "the win")
    game.wait_look("the test play won")


def make_level(game, run, made):
    @run.stage("a new level from the level list")
    def _():
        open_world(game)
        game.keep(game.shot(), "the editor's level list")
        wait_click(game, NEW_LEVEL, "\"New level\" in the level list", r"^Sample: menu name$")
        type_name(game, FIRST_NAME, "the new level's name",
                  r"^Sample: menu themeload_confirm_newlevel$")
        game.wait_look("the theme question's answer")
        pt.choose(game, "\"no\" to a theme", r"^Sample: menu editor$", again=pt.AGAIN)
        made["level"] = editor_level(game, "the new level on the canvas")
        game.rest_pointer()
        game.wait_look("the new level's empty canvas")
        game.wait_look("the new level's wall brush, normal tool and first layer marked")
        return True, made["level"]

    @run.stage("the new level takes the first click")
    def _():
        kind, at = FIRST_CLICK
        wait_click(game, canvas_point(*at), "the first click on %d,%d" % at,
                   r"^Sample: placed \S+ %d,%d$" % at)
        placed = game.lines[game.mark - 1].split()[2]
        game.rest_pointer()
        game.wait_look("the first click's wall")
        return placed == kind, "a %s" % placed

    @run.stage("the tool badge and the sidebar show each tool")
    def _():
        # The sidebar's own pictures of the tools, none of them chosen but
        # the normal tool's.
        reference = game.wait_look("the normal tool marked")
        icons = {tool: light_mask(reference, SIDEBAR["tool_" + tool]) for tool in TOOLS}
        gx, gy = game.geometry[0], game.geometry[1]
        for tool in TOOLS[1:] + TOOLS[:1]:
            wait_click(game, SIDEBAR["tool_" + tool], "the %s tool" % tool,
                       r"^Sample: tool %s$" % tool)
            game.xdo("mousemove", str(gx + canvas_point(*BADGE_AT)[0]),
                     str(gy + canvas_point(*BADGE_AT)[1]))
            end = time.monotonic() + pt.WAIT
            while True:
                picture = game.shot()
                badge = light_mask(picture, badge_centre())
                like = overlap(badge, icons[tool]) if tool != "normal" else None
                missing = game.misses("the %s tool marked" % tool, picture)
                if tool == "normal":
                    # The normal tool shows no badge.
                    if len(badge) > 4:
                        missing.append("a badge of %d light pixels" % len(badge))
                elif like < 0.8:
                    missing.append("the badge is %.2f like the %s tool's button" % (like, tool))
                elif overlap(badge, icons["normal"]) >= 0.5:
                    missing.append("the badge is the normal tool's pencil")
                if not missing:
                    game.keep(picture, "the %s tool's badge" % tool)
                    break
                if time.monotonic() > end or not game.running():
                    game.fail("the %s tool's badge" % tool, "; ".join(missing), picture)
        # Back to the wall in hand: the select and erase tools let go of it.
        wait_click(game, BRUSHES["wall"], "the wall brush", r"^Sample: brush wall$")
        return True, ", ".join(TOOLS)

    @run.stage("the buttons' tooltips read where they show")
    def _():
        gx, gy = game.geometry[0], game.geometry[1]
        for name, at, text in TIPS:
            game.xdo("mousemove", str(gx + at[0]), str(gy + at[1]))
            end = time.monotonic() + pt.WAIT
            while True:
                picture = game.shot()
                box = tip_box(picture, at)
                why = "no strip above the pointer" if box is None else \
                    picture.readable(box, text)
                if why is None:
                    game.keep(picture, "the tooltip of %s" % name)
                    break
                if time.monotonic() > end or not game.running():
                    game.fail("the tooltip of %s" % name, "\"%s\": %s" % (text, why), picture)
        game.rest_pointer()
        return True, ", ".join(text for _, _, text in TIPS)

    @run.stage("five units taken from the palette and placed")
    def _():
        for kind, at in UNITS:
            step = "the %s from the palette" % kind
            wait_click(game, OBJECTS, "\"objects\" on the canvas", r"^Sample: menu currobjlist$")
            # The entries slide in: a click takes the one under the pointer.
            game.rest_pointer()
            game.wait_look("the palette's %s" % kind)
            wait_click(game, PALETTE[kind], step, r"^Sample: menu editor$")
            wait_click(game, canvas_point(*at), "the %s on %d,%d" % ((kind,) + at),
                       r"^Sample: placed \S+ %d,%d$" % at)
            placed = game.lines[game.mark - 1].split()[2]
            if placed != kind:
                game.fail(step, "the palette put down a %s" % placed)
        game.rest_pointer()
        game.wait_look("five units on the canvas")
        return True, ", ".join(kind for kind, _ in UNITS)

    @run.stage("the last unit undone")
    def _():
        m = wait_click(game, UNDO, "\"undo\" on the canvas", r"^Sample: editor undo (\d+)")
        game.rest_pointer()
        game.wait_look("four units after the undo")
        return m.group(1) == "1", "%s cell(s) back" % m.group(1)

    @run.stage("renamed in the level settings")
    def _():
        # The canvas's settings button opens the level settings over it.
        wait_click(game, SETTINGS, "the level settings", r"^Sample: menu editorsettingsmenu$")
        game.keep(game.shot(), "the level settings")
        pt.step_to(game, "editorsettingsmenu", "rename")
        pt.choose(game, "\"rename\" in the level settings", r"^Sample: menu name$",
                  again=pt.AGAIN)
        game.keep(game.shot(), "the rename dialog")
        # The dialog starts with the level's name; it is emptied first.
        name_shown(game, FIRST_NAME)
        game.press("BackSpace", "the old name emptied",
                   done=lambda: not game.misses("the name emptied", game.shot()))
        game.wait_look("the name emptied")
        type_name(game, NEW_NAME, "the new name", r"^Sample: menu editorsettingsmenu$")
        pt.step_to(game, "editorsettingsmenu", "palette")
        since = len(game.lines)
        pt.choose(game, "\"palette\" in the level settings", r"^Sample: menu paletteload$",
                  again=pt.AGAIN)
        game.wait_look("the palettes named")
        named = [line.split(" ", 2)[2] for line in game.lines[since:]
                 if line.startswith("Sample: palette ")]
        if named != ["contrast", "default"] and named != ["default", "contrast"]:
            game.fail("the palettes' names", "the rows are named %s" % named)
        game.press("Escape", "the palette chooser closed",
                   log=r"^Sample: menu editorsettingsmenu$", again=pt.AGAIN)
        game.press("Escape", "the level settings closed", log=r"^Sample: menu editor$",
                   again=pt.AGAIN)
        # The rename is told once the canvas shows again, as a player
        # returning to it sees it before saving.
        told(game, pt.language("editor_renamed"))
        return True, ""

    @run.stage("saved")
    def _():
        wait_click(game, SAVE, "\"save\" on the canvas",
                   r"^Save Tilemap: .*%s\.l$" % made["level"])
        game.expect(r"^Saving: .*/%s\.ld$" % made["level"], "the level's data saved")
        game.rest_pointer()
        # Seen or not, the stage goes on; the stage after it reports it.
        try:
            told(game, "Level saved")
            made["saved told"] = ""
        except pt.StepFailed as e:
            made["saved told"] = str(e)
        # After the palette's slides and the level settings'.
        hotbar_in_row(game)
        game.wait_look("four units after the undo")
        # The thumbnail is written from a frame drawn after the save.
        path = level_files(game, made["level"])[0][:-len(".ld")] + ".png"
        end = time.monotonic() + pt.WAIT
        while True:
            wrong = thumbnail_wrong(path)
            if not wrong:
                break
            if time.monotonic() > end or not game.running():
                game.fail("the saved thumbnail", "; ".join(wrong))
            time.sleep(pt.POLL)
        return True, "the thumbnail is the level"

    # Told while the rename's notice still shows, it takes that one's place.
    @run.stage("the save's notice on screen")
    def _():
        return made.get("saved told") == "", made.get("saved told") or "read where it stands"

    @run.stage("the editor menu's \"Convert old levels\" says what it did")
    def _():
        game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$",
                   again=pt.AGAIN)
        pt.step_to(game, "editormenu", "convert")
        text = "Nothing to convert: the level is in the current format"
        pt.choose(game, "\"Convert old levels\"", r"^Sample: notice %s$" % re.escape(text))
        pt.step_to(game, "editormenu", "closemenu", key="Up")
        pt.choose(game, "the editor menu closed", r"^Sample: menu editor$", again=pt.AGAIN)
        game.rest_pointer()
        told(game, text)
        return True, ""

    @run.stage("test-played to a win")
    def _():
        test_to_win(game, made["level"])
        return True, ""

    @run.stage("back in the editor after the win")
    def _():
        level = editor_level(game, "the editor after the test play")
        game.rest_pointer()
        game.wait_look("four units after the undo")
        return level == made["level"], level

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def reopen(game, run, made):
    @run.stage("started again, the level reopened")
    def _():
        game.start()
        game.focus()
        open_world(game)
        pt.LOOKS["the new name in the level list"] = [
            pt.words("\"%s\" below the level's button" % NEW_NAME,
                     name_below(made["level"], 70), NEW_NAME)]
        game.wait_look("the new name in the level list")
        pt.LOOKS["the level's picture on its card"] = card_picture_look(made["level"])
        game.wait_look("the level's picture on its card")
        wait_click(game, level_button(made["level"]), "the level in the level list",
                   r"^Sample: editor %s %s$" % (WORLD, made["level"]))
        game.rest_pointer()
        game.wait_look("four units after the undo")
        return True, made["level"]

    @run.stage("the level's files on disk")
    def _():
        data, tiles = level_files(game, made["level"])
        name = read_level_data(data).get("general", "name", fallback=None)
        units = read_map(tiles)
        want = {at: kind for kind, at in KEPT}
        wrong = []
        if name != NEW_NAME:
            wrong.append("the name is %r" % name)
        if units != want:
            wrong.append("the map holds %s" % sorted(units.items()))
        return not wrong, "; ".join(wrong) or "\"%s\", %d units" % (name, len(units))

    @run.stage("the reopened level still won by a step right")
    def _():
        test_to_win(game, made["level"])
        editor_level(game, "the editor after the test play")
        return True, ""

    @run.stage("the world's first draft, taken by its name, keeps the hotbar and the layer "
               "buttons in view")
    def _():
        # Its room is smaller than the new level's: the level's top cover
        # lies under the hotbar's row.
        wait_click(game, RETURN, "\"return\" on the canvas", r"^Sample: menu level$")
        game.wait_look("the level list at rest")
        game.wait_look("the frame's edges bare")
        # Its name is on its button: a click on the name takes the level.
        pt.LOOKS["the first draft's card"] = card_look("1level")
        game.wait_look("the first draft's card")
        wait_click(game, name_point("1level"), "the first draft's name in the level list",
                   r"^Sample: editor %s 1level$" % WORLD)
        game.rest_pointer()
        hotbar_in_row(game)
        game.wait_look("the layer buttons framed")
        return True, ""

    @run.stage("a refused object name is told on screen")
    def _():
        # The palette's right click on the wall opens its object settings;
        # their "name" row takes a name, and another unit's is refused.
        game.press("Tab", "the palette", log=r"^Sample: menu currobjlist$", again=pt.AGAIN)
        game.rest_pointer()
        game.wait_look("the palette's wall")
        sharing.click(game, *PALETTE["wall"], "the wall's settings", r"^Sample: menu objectedit$",
                      button="3")
        sharing.grid_to(game, "objectedit", OBJECTEDIT_ROWS, 3, "name")
        pt.choose(game, "\"name\" in the wall's settings", r"^Sample: menu name$",
                  again=pt.AGAIN)
        # The box starts with the unit's name; it is emptied first.
        name_shown(game, "wall")
        game.press("BackSpace", "the old name emptied",
                   done=lambda: not game.misses("the name emptied", game.shot()))
        game.xdo("type", "--delay", "150", "player")
        name_shown(game, "player")
        game.press("Return", "another unit's name confirmed",
                   log=r"^Sample: objectname wall (\S+)$")
        answer = game.lines[game.mark - 1].split()[-1]
        if answer != "refused":
            game.fail("another unit's name", "the wall took the name %s" % answer)
        told(game, REFUSED_NAME)
        game.press("Escape", "the wall's settings closed", log=r"^Sample: menu currobjlist$",
                   again=pt.AGAIN)
        game.press("Escape", "the palette closed", log=r"^Sample: menu editor$", again=pt.AGAIN)
        return True, ""

    @run.stage("left for the title, the frame's edges show the ground beside them")
    def _():
        wait_click(game, RETURN, "\"return\" on the canvas", r"^Sample: menu level$")
        game.rest_pointer()
        game.wait_look("the level list at rest")
        game.wait_look("the frame's edges bare")
        m = game.press("Escape", "back from the level list",
                       log=r"^Sample: menu (world|editor_start)$", again=pt.AGAIN)
        if m.group(1) == "world":
            game.press("Escape", "back from the world list", log=r"^Sample: menu editor_start$",
                       again=pt.AGAIN)
        game.wait_look("the frame's edges bare")
        game.press("Escape", "back to the title", log=r"^Sample: menu main$", again=pt.AGAIN)
        game.wait_look("the frame's edges bare")
        return True, ""



# ---- a script's one game ----------------------------------------------------------

def returning_player(game, music=70, sound=100):
    """A returning player, whom the game greets with the main menu."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tu.vo"), "w") as f:
        f.write("[tuvo]\nfirsttime=1\n")
    with open(os.path.join(folder, "SettingsC.txt"), "w") as f:
        f.write("[settings]\ninit=1\nmusic=%d\nsound=%d\ndelay=10\nfullscreen=0\ngrid=0\n"
                % (music, sound))


def run_script(name, stages, prepare=returning_player):
    """A play-through script's main: one game of the build directory given
    on the command line, on a scratch copy of the sample; prepare(game)
    before it starts, stages(game, run) the script's stages. The shots are
    kept in <build>/<name>/, the game's lines and the inputs in
    <build>/<name>.log. The exit status: 0 when every stage passed."""
    if len(sys.argv) != 2:
        sys.stderr.write(sys.modules["__main__"].__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="wuvolo-%s." % name)
    game = pt.Game(build, scratch, shots=name)
    run = pt.Run(game)
    try:
        if prepare is not None:
            prepare(game)
        stages(game, run)
    finally:
        game.stop()
        with open(os.path.join(build, name + ".log"), "w", encoding="utf-8") as f:
            f.write("\n".join(game.record) + "\n")
        shutil.rmtree(scratch, ignore_errors=True)
    if run.failed():
        print("stages not passed: %s (log: %s/%s.log)" %
              (", ".join(r[0] for r in run.failed()), build, name))
        return 1
    return 0


def with_level_map(level, layers):
    """A prepare for run_script: a returning player, whose copy of the sample
    has the map layers (as mapfile.write_map takes them) as the map of the
    level of WORLD."""
    def prepare(game):
        returning_player(game)
        mapfile.write_map(level_files(game, level)[1], layers)
    return prepare


def main():
    def stages(game, run):
        made = {}
        make_level(game, run, made)
        if not run.failed():
            reopen(game, run, made)

    return run_script("editor-playthrough", stages)


if __name__ == "__main__":
    sys.exit(main())
