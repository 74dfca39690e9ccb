#!/usr/bin/env python3
"""playthrough.py <build dir>

Plays the built game on the sample the way a player does: the game binary
runs in a scratch copy of the sample under the X display this script is
given (its own Xvfb, see CMakeLists.txt), and every input is an X event sent
by xdotool, except one stretch played on the game's test pad (a FIFO of pad
lines, tools/sample/README.md).

Every step waits for the game to acknowledge it, within a generous timeout
(WAIT): a line of the game's log, where the sample's scripts write a
"Sample:" line for each menu, cursor move, level, turn, undo and win, or
regions of the window read back (xshot) taking the look the step expects.
Where those regions stand is one table, LOOKS. A key or pad button is held
until the game has answered it and then let go, so that a slow tick does
not lose it; the keys whose hold repeats (steps, undo) are tapped instead,
and tapped again while no answer comes. A step that times out fails its
stage with the step's name and the path of the screenshot it saw; each look
the run passes leaves its screenshot beside it, in <build>/playthrough/, and
<build>/playthrough.log holds the game's lines and the test's inputs and
looks (lines "> ..."), each with its time from the start.

The stages run in order. A stage marked pending needs events that are not
built yet: it is tried and reported, and its failure does not fail the
test; once its events exist, dropping the mark makes it required. A failed
required stage ends the run with status 1.
"""

import collections
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import readability

# How long one step may take before it fails: a start, a level load or a
# transition on a fully loaded machine takes a few seconds.
WAIT = 45.0
# Between two reads of the log.
POLL = 0.02
# The first line of a sanitizer's report in the game's output: the builds
# with AddressSanitizer (and UBSan) or ThreadSanitizer run play-throughs too.
SANITIZER_REPORT = re.compile(r"==\d+==ERROR: |WARNING: ThreadSanitizer: |"
                              r"SUMMARY: (Address|Thread|UndefinedBehavior)Sanitizer|"
                              r": runtime error: |Sanitizer CHECK failed")
# Between two screenshots of a look.
SHOT_EVERY = 0.1
# A press the game may have dropped (a confirm while the menus cool down or
# transition blobs still move) is made again after this long without an
# answer: soon for one the game answers on the tick it takes it, late for
# one it answers only once a transition has covered the screen (42 ticks),
# so that a press taken slowly is not made twice.
AGAIN = 2.0
AGAIN_LATE = 15.0
# How long a tap holds its key: a few ticks, and well short of the ten after
# which a held step repeats.
TAP = 0.06
# The title takes its first key some ticks after it shows; the pupil of its
# emblem steps every few ticks, so this many steps seen come after them.
TITLE_STEPS = 8

# ---- where things stand --------------------------------------------------------
#
# The frame is 854 x 480 and the window shows it pixel for pixel (the test's
# X screen is the frame's size, so the game's full-screen start, its
# default, gives the same picture). Regions are boxes (x0, y0, x1, y1) of
# frame pixels from the window's top-left corner, x1 and y1 outside. A
# region passes when the share of its pixels within TOLERANCE of its colour
# (on every channel) lies between its least and most.

FRAME = (854, 480)
TOLERANCE = 24

Region = collections.namedtuple("Region", "what box colour least most tolerance")


def region(what, box, colour, least=0.0, most=1.0, tolerance=TOLERANCE):
    return Region(what, box, colour, least, most, tolerance)


# A text the player must read: it passes when readability.readable finds it
# readable in its box (inside the frame, contrast) and reads it as the text.
# A text whose width the test does not know is looked for within its box:
# read in a box round the caption-white lettering there, its rows the box's;
# within=LINES for one whose count of lines it does not know either: the
# rows too are those round the lettering.
Words = collections.namedtuple("Words", "what box text within")
LINES = "lines"


def words(what, box, text, within=False):
    return Words(what, box, text, within)


# The sample's English language file as the repository holds it: the words
# the game must show, read apart from the game's copy in the build.
LANGUAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                        "sample", "data", "Languages", "lang_en.txt")


def language(key):
    """The English text of a key of the sample's language file."""
    with open(LANGUAGE, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line[len(key) + 1:].rstrip("\n")
    raise KeyError(key)


# Colours: cells of the sample's palette (PALETTE in tools/sample/make-
# sample.py, named column,row as the scripts name them) for the rooms, the
# units as their drawn sprites (tools/sample/pictures) take their palette
# cell, the title's pieces and the menu cursor as drawn, white for the
# captions.
GROUND = (0x10, 0x12, 0x1c)      # palette 0,0: the title's and the menus' ground
FLOOR = (0x90, 0x20, 0x30)       # palette 0,4: a room's floor and margin
WALL = (0x67, 0x6e, 0x93)        # palette 3,0 on the bricks' two shades
PLAYER = (0xf0, 0xa0, 0x50)      # palette 3,1
GOAL = (0x8e, 0xd1, 0x86)        # palette 3,2 on the star's two shades
GATE = (0x35, 0x7a, 0x8e)        # palette 4,2 on the bars
PLATE = (0x14, 0x16, 0x22)       # the dark plate a level's title stands on, as drawn
HOLE = (0x01, 0x05, 0x08)        # palette 6,2 on the hole's dark middle
FILLED = (0x55, 0x5c, 0x80)      # palette 2,0 on the sunk block in the filled hole
COVER = (0x39, 0x3f, 0x61)       # the border covers beside a room (GameBordercover)
TOP_BAR = (0x39, 0x3f, 0x61)     # the band along the top of a room, a cover too
TITLE_EMBLEM = (0xe6, 0x8d, 0x39)  # the title's emblem, the player large (TitleQpxr)
TITLE_TROPHY = (0x97, 0x85, 0x36)  # the trophy above it (IntroWinner), as drawn
CURSOR = (0xfa, 0xd4, 0x48)      # the menu cursor's arrow (Intro_selector)
CAPTION = (255, 255, 255)        # captions; antialiased, so a share of the box
CAPTION_TOLERANCE = 55

# Where the texts a player must read stand: a level's name as it opens (32
# points at the frame's centre, waving a few pixels), the win's word (the
# 192 x 40 picture at the centre, its back 4 pixels lower).
NAME_BOX = (290, 216, 564, 266)
VICTORY_BOX = (331, 220, 523, 264)

# The emblem's left pupil steps through these three places as its
# animation runs, looking left, ahead and right: the title's clock.
TITLE_MARKS = [(396, 217, 402, 227), (404, 217, 410, 227), (412, 217, 418, 227)]
TITLE_MARK = (0x15, 0x17, 0x22)  # close to the ground: told apart with a tolerance of 6

# Rooms: cells of 48 pixels (24-pixel tiles at the zoom of 2 the game picks
# for rooms this small), the room centred in the frame.
CELL = 48
Room = collections.namedtuple("Room", "x y")


def room(columns, rows):
    return Room((FRAME[0] - columns * CELL) // 2, (FRAME[1] - rows * CELL) // 2)


MAP = room(16, 8)     # Worlds/tuvo/106level: x 43, y 48
LEVEL1 = room(9, 7)   # Worlds/tuvo/1level: x 211, y 72
LEVEL4 = room(10, 5)  # Worlds/tuvo/4level: x 187, y 120


def cell(where, column, row):
    """The middle 24 x 24 of a cell: units bob up and down by up to 8 pixels
    and stand a few pixels off their cells after the map's intro."""
    x = where.x + column * CELL + 12
    y = where.y + row * CELL + 12
    return (x, y, x + 24, y + 24)


# Menus: buttons in columns 220 pixels apart around x 427, filled row by
# row, the rows at most 50 pixels apart and centred in the menu's area, y
# 40 to 440 unless the menu has its own (sample.menucell in
# tools/sample/data/menu.lua). The cursor stands left of its button's
# caption.
Menu = collections.namedtuple("Menu", "buttons captions gaps columns area column_step")


def menu(buttons, captions, gaps=(), columns=1, area=(40, 440), column_step=220):
    return Menu(buttons, captions, gaps, columns, area, column_step)


def menu_rows(menu):
    return (menu.buttons + menu.columns - 1) // menu.columns


def menu_step(menu):
    return min(50, (menu.area[1] - menu.area[0]) // menu_rows(menu))


def button_at(menu, i):
    """The middle of the i-th button (from 0)."""
    column, row = i % menu.columns, i // menu.columns
    step = menu_step(menu)
    mid = (menu.area[0] + menu.area[1]) // 2
    return (427 + (column * 2 - (menu.columns - 1)) * (menu.column_step // 2),
            mid - (step * menu_rows(menu)) // 2 + step * row + step // 2)


def caption_box(menu, i, width):
    x, y = button_at(menu, i)
    return (x - width // 2 - 2, y - 8, x + width // 2 + 2, y + 8)


def gap_box(menu, i):
    """Between the button and the one below: no caption stands there, so a
    picture shifted by less than a row puts lettering in it."""
    step = menu_step(menu)
    x, y = button_at(menu, i)
    half = step // 2 - 9
    return (x - 55, y + step // 2 - half, x + 55, y + step // 2 + half)


def cursor_box(menu, i):
    """Left of the button's caption, where the cursor stands."""
    x, y = button_at(menu, i)
    width = menu.captions[i][1]
    return (x - width // 2 - 45, y - 7, x - width // 2 - 3, y + 7)


# Each menu: its buttons, every caption (button: caption and its width in
# pixels as the sample's font draws it) and the gaps below the buttons
# named.
MENUS = {
    # "continue" first, as from the second start on, and all of it below
    # the title's letters.
    "main": menu(7, {0: ("Continue", 70), 1: ("Play", 31), 2: ("Custom levels", 107),
                     3: ("Settings", 62), 4: ("Level editor", 89), 5: ("Credits", 53),
                     6: ("Quit", 31)}, (1, 2, 3, 4, 5), area=(246, 440)),
    # "Change slot" names the slot played.
    "start_new": menu(3, {0: ("Main game", 85), 1: ("Change slot: Slot 1", 143),
                          2: ("Back", 35)}, (0, 1)),
    "slots_playlevels": menu(4, {0: ("Slot 1", 42), 1: ("Slot 2", 42), 2: ("Slot 3", 43),
                                 3: ("Back", 35)}, (0, 1, 2)),
    "pause": menu(5, {0: ("Resume", 61), 1: ("Restart", 55), 2: ("Back", 35),
                      3: ("Settings", 62), 4: ("Main menu", 84)}, (0, 1, 2, 3)),
    "settings": menu(14, {0: ("Music", 41), 1: ("Sounds", 56), 2: ("Key repeat", 83),
                          3: ("Language", 75), 4: ("Controls", 63), 5: ("Particles: on", 92),
                          6: ("No screen shake: off", 158), 7: ("High contrast: off", 134),
                          8: ("Restart without asking: off", 205), 9: ("Grid: off", 61),
                          10: ("Wobble: on", 86), 11: ("Slow fades: off", 114),
                          12: ("Full screen: on", 111), 13: ("Back", 35)}, (3, 12)),
    "languages": menu(3, {0: ("English", 53), 1: ("Deutsch", 61), 2: ("Back", 35)}, (0, 1)),
    "controls": menu(6, {0: ("No gamepad: off", 129), 1: ("Gamepad buttons", 139),
                         2: ("Default buttons", 119), 3: ("Keys", 35),
                         4: ("Default keys", 95), 5: ("Back", 35)}, (0, 1, 2, 3, 4)),
    # The key list: each action and its key, in two columns wide apart.
    "keyboard": menu(18, {0: ("Right: Right", 90), 1: ("Up: Up", 50), 2: ("Left: Left", 67),
                          3: ("Down: Down", 96), 4: ("Right (2nd): D", 108),
                          5: ("Up (2nd): W", 91), 6: ("Left (2nd): A", 95),
                          7: ("Down (2nd): S", 109), 8: ("Wait: Space", 91),
                          9: ("Undo: Z", 59), 10: ("Restart: R", 75),
                          11: ("Confirm: Space", 117), 12: ("Pause: P", 66),
                          13: ("Wait (2nd): Return", 142), 14: ("Undo (2nd): Backspace", 178),
                          15: ("Restart (2nd): R", 121), 16: ("Confirm (2nd): Return", 169),
                          17: ("Back", 35)}, columns=2, column_step=360),
    # The pad's list, as the first start (with the test pad attached) set it.
    "gamepad": menu(12, {0: ("Move: Left stick", 119), 1: ("Move (2nd): D-pad", 143),
                         2: ("Wait: A", 54), 3: ("Undo: X", 59),
                         4: ("Restart: Left trigger", 152), 5: ("Confirm: A", 81),
                         6: ("Pause: Start", 93), 7: ("Wait (2nd): B", 100),
                         8: ("Undo (2nd): Y", 105), 9: ("Restart (2nd): Left shoulder", 214),
                         10: ("Confirm (2nd): B", 127), 11: ("Back", 35)}, columns=2,
                    column_step=360),
    "restartconfirm": menu(2, {0: ("Yes", 26), 1: ("No", 19)}, (0,)),
    "change_keyboard": menu(1, {0: ("Press a key for: Restart (2nd)", 226)}),
}
# The key list once the second restart is bound to Backspace, then the
# second undo to Delete.
MENUS["keyboard_remapped"] = MENUS["keyboard"]._replace(
    captions={**MENUS["keyboard"].captions, 15: ("Restart (2nd): Backspace", 190)})
MENUS["keyboard_remapped2"] = MENUS["keyboard_remapped"]._replace(
    captions={**MENUS["keyboard_remapped"].captions, 14: ("Undo (2nd): Delete", 150)})


def menu_look(name, cursor_at):
    """A menu's captions where they stand and readable, clear of the cursor, no
    lettering between them, and the cursor left of the caption of the
    button named (by its number) and of no other."""
    menu = MENUS[name]
    looks = []
    for i, (text, width) in sorted(menu.captions.items()):
        box = caption_box(menu, i, width)
        # Read where it stands, as the menu's table words it.
        looks.append(words("caption \"%s\"" % text, box, text))
        looks.append(region("no cursor over \"%s\"" % text, box, CURSOR, most=0.01))
        if i == cursor_at:
            looks.append(region("the cursor left of \"%s\"" % text, cursor_box(menu, i),
                                CURSOR, least=0.2))
        else:
            looks.append(region("no cursor left of \"%s\"" % text, cursor_box(menu, i),
                                CURSOR, most=0.02))
    looks += [region("the gap below button %d" % i, gap_box(menu, i), CAPTION, most=0.0,
                     tolerance=CAPTION_TOLERANCE) for i in menu.gaps]
    return looks


# What frames the map, drawn over its units: the border covers left and
# right of it and the dark band along the top.
MAP_FRAME = [
    region("the border cover left of the map", (4, 200, 36, 280), COVER, least=0.8),
    region("the border cover right of the map", (818, 200, 850, 280), COVER, least=0.8),
    region("the dark band along the top", (380, 8, 470, 30), TOP_BAR, least=0.8),
]

# The map's fixtures: walls above and below the path and the gate.
MAP_STILL = MAP_FRAME + [
    region("a wall of the map's top row, 1,1", cell(MAP, 1, 1), WALL, least=0.6),
    region("a wall below the path, 7,3", cell(MAP, 7, 3), WALL, least=0.6),
    region("a wall of the bottom row, 10,6", cell(MAP, 10, 6), WALL, least=0.6),
    region("the gate, 13,3", cell(MAP, 13, 3), GATE, least=0.5),
]

# The map's top path, from the player's start to the gate, and its cells
# that hold a level icon, drawn over the player.
MAP_PATH = range(2, 14)
MAP_ICONS = {4, 6, 11}


def map_look(column):
    """The map with the player on the top path's cell of that column (seen
    there unless an icon covers it) and the path's other floor bare."""
    looks = list(MAP_STILL)
    if column not in MAP_ICONS:
        looks.append(region("the player at %d,2" % column, cell(MAP, column, 2), PLAYER,
                            least=0.2))
    looks += [region("bare floor at %d,2" % c, cell(MAP, c, 2), FLOOR, least=0.8)
              for c in MAP_PATH if c != column and c not in MAP_ICONS]
    return looks


# Round the wall's fixtures: three of its walls and the border cover.
LEVEL1_STILL = [
    region("the wall at 5,1", cell(LEVEL1, 5, 1), WALL, least=0.4),
    region("the wall at 2,3", cell(LEVEL1, 2, 3), WALL, least=0.4),
    region("the wall at 2,5", cell(LEVEL1, 2, 5), WALL, least=0.4),
    region("the border cover left of the room", (20, 200, 190, 280), COVER, least=0.8),
]


def level1_look(column, row):
    """Round the wall with the player on the cell, and its goal at 7,2 while
    the player is elsewhere. Its snow drifts over the cells, so the shares
    asked are low."""
    looks = LEVEL1_STILL + [
        region("the player at %d,%d" % (column, row), cell(LEVEL1, column, row), PLAYER,
               least=0.15),
    ]
    if (column, row) != (7, 2):
        looks.append(region("the goal at 7,2", cell(LEVEL1, 7, 2), GOAL, least=0.15))
    return looks


# Right of where "Restart (2nd): R" ends, inside "Restart (2nd): Backspace".
REMAPPED_TAIL = (lambda x, y: (x + 62, y - 8, x + 90, y + 8))(*button_at(MENUS["keyboard"], 15))

# The question a row above its answers, and nothing between them.
RESTART_QUESTION = [
    words("the question", (358, 157, 497, 171), language("restartconfirm")),
    region("nothing between the question and \"Yes\"", (372, 176, 482, 202), CAPTION,
           most=0.0, tolerance=CAPTION_TOLERANCE),
]

# The title's letters over the main menu, the game's name, clear of its
# first caption.
TITLE_ABOVE_MENU = [
    words("the title's letters", (330, 120, 570, 180), "Wuvolo"),
    region("no lettering between the title and the menu", (372, 206, 482, 216), CAPTION,
           most=0.0, tolerance=CAPTION_TOLERANCE),
]

LOOKS = {
    # The first start's title: its pieces come to rest around the middle.
    "title": [
        region("the title's emblem, its body", (398, 256, 456, 268), TITLE_EMBLEM, least=0.9),
        region("the ground in the emblem's top-left corner", (380, 191, 394, 205), GROUND,
               least=0.9),
        region("the trophy above the emblem", (400, 140, 424, 147), TITLE_TROPHY, least=0.9),
        region("the ground left of the title", (40, 200, 200, 280), GROUND, least=0.9),
    ],
    # The map as a new game's intro scatters its units.
    "map during its intro": MAP_FRAME,
    "map at the start": map_look(2),
    "map, player at 3,2": map_look(3),
    "map, player at 4,2": map_look(4),
    "map, player at 5,2": map_look(5),
    "map, player at 6,2": map_look(6),
    "restart question, cursor on no": menu_look("restartconfirm", 1) + RESTART_QUESTION,
    "restart question, cursor on yes": menu_look("restartconfirm", 0) + RESTART_QUESTION,
    # The title on its plate over the room's middle, the walls beside it
    # still seen.
    "level 1 opens with its name": [LEVEL1_STILL[0]] + LEVEL1_STILL[2:] + [
        words("the level's name", NAME_BOX, "Round the wall"),
        region("the title's plate above the name", (330, 200, 440, 220), PLATE, least=0.6),
        region("the level's number above it, \"Level 1\"", (392, 184, 464, 200), GATE,
               least=0.08),
    ],
    "level 1, player at 1,1": level1_look(1, 1),
    # The victory's word over the room.
    "level 1 won": level1_look(7, 2) + [
        words("the win's word", VICTORY_BOX, "Solved!"),
    ],
    "main menu, cursor on continue": menu_look("main", 0) + TITLE_ABOVE_MENU + [
        words("the continue box's slot name", (518, 264, 572, 282), language("slot") + " 1"),
    ],
    "main menu, cursor on start": menu_look("main", 1) + TITLE_ABOVE_MENU,
    "main menu, cursor on credits": menu_look("main", 5) + TITLE_ABOVE_MENU,
    "main menu, cursor on quit": menu_look("main", 6) + TITLE_ABOVE_MENU,
    "level-pack menu, cursor on the main game": menu_look("start_new", 0),
    "level-pack menu, cursor on change slot": menu_look("start_new", 1),
    "slot chooser, cursor on slot 1": menu_look("slots_playlevels", 0),
    "slot chooser, cursor on back": menu_look("slots_playlevels", 3),
    "settings, cursor on language": menu_look("settings", 3),
    "settings, cursor on controls": menu_look("settings", 4),
    "languages, cursor on english": menu_look("languages", 0),
    "languages, cursor on back": menu_look("languages", 2),
    "controls, cursor on keys": menu_look("controls", 3),
    "controls, cursor on back": menu_look("controls", 5),
    "controls, cursor on gamepad buttons": menu_look("controls", 1),
    "pad list, cursor on move": menu_look("gamepad", 0),
    "pad list, cursor on back": menu_look("gamepad", 11),
    "key list, cursor on right": menu_look("keyboard", 0),
    "key list, cursor on the second restart": menu_look("keyboard", 15),
    # After both remaps.
    "key list, cursor on back": menu_look("keyboard_remapped2", 17),
    # The waiting menu names the action; once a key is taken the key list
    # shows it at once, its caption grown to the key's name.
    "waiting for a key": menu_look("change_keyboard", None),
    "key list after the remap": menu_look("keyboard_remapped", 15) + [
        region("the new key's name where the old caption ended", REMAPPED_TAIL, CAPTION,
               least=0.08, tolerance=CAPTION_TOLERANCE),
    ],
    "key list, cursor on the second undo": menu_look("keyboard_remapped", 14),
    "key list after the second remap": menu_look("keyboard_remapped2", 14),
    "pause menu, cursor on resume": menu_look("pause", 0),
    "pause menu, cursor on settings": menu_look("pause", 3),
    "pause menu, cursor on main menu": menu_look("pause", 4),
    "settings, cursor on music": menu_look("settings", 0),
    "settings, cursor on back": menu_look("settings", 13),
    # The fourth puzzle: its block at 3,2, its hole down column 5.
    "level 4 at its start": [
        region("the player at 1,2", cell(LEVEL4, 1, 2), PLAYER, least=0.15),
        region("the open hole at 5,1", cell(LEVEL4, 5, 1), HOLE, least=0.5),
    ],
    # The block gone into the hole at 5,1: the cell shows the filled hole.
    "level 4, the hole filled": [
        region("the filled hole at 5,1", cell(LEVEL4, 5, 1), FILLED, least=0.4),
        region("no open hole at 5,1", cell(LEVEL4, 5, 1), HOLE, most=0.05),
        region("the open hole at 5,2 beside it", cell(LEVEL4, 5, 2), HOLE, least=0.5),
    ],
    "level 4, the fill undone": [
        region("the open hole at 5,1 again", cell(LEVEL4, 5, 1), HOLE, least=0.5),
        region("no filled hole at 5,1", cell(LEVEL4, 5, 1), FILLED, most=0.05),
    ],
    # The ending's title and flower stand where the script puts them: the
    # title's words on their plate (192 x 48 round 427,200, inside its rim),
    # the flower over the map's floor.
    "the ending's title": MAP_FRAME + [
        words("the ending's title at 427,200", (335, 180, 519, 220), language("theend")),
        region("its flower over the floor at 427,300", (415, 288, 439, 312), FLOOR, most=0.8),
    ],
}


# ---- the picture ---------------------------------------------------------------


class Picture:
    def __init__(self, width, height, pixels, origin):
        self.width, self.height, self.pixels = width, height, pixels
        self.origin = origin

    def share(self, box, colour, tolerance):
        """The share of the box's pixels within tolerance of the colour."""
        ox, oy = self.origin
        x0, y0, x1, y1 = box
        r, g, b = colour
        hits = 0
        for y in range(y0 + oy, y1 + oy):
            row = self.pixels[(y * self.width + x0 + ox) * 3:(y * self.width + x1 + ox) * 3]
            for i in range(0, len(row), 3):
                if (abs(row[i] - r) <= tolerance and abs(row[i + 1] - g) <= tolerance
                        and abs(row[i + 2] - b) <= tolerance):
                    hits += 1
        return hits / float((x1 - x0) * (y1 - y0))

    def readable_all(self, texts):
        """For each (box of frame pixels, text), None when the text reads in
        the box, else why not; all read by one run of the OCR reader. The
        box must lie inside the frame as well as the screenshot."""
        ox, oy = self.origin
        out, inside = [], []
        for box, text in texts:
            x0, y0, x1, y1 = box
            if not (0 <= x0 < x1 <= FRAME[0] and 0 <= y0 < y1 <= FRAME[1]):
                out.append("the box (%d,%d)-(%d,%d) is not wholly inside the %d x %d frame"
                           % (box + FRAME))
            else:
                out.append(None)
                inside.append(((x0 + ox, y0 + oy, x1 + ox, y1 + oy), text))
        read = iter(readability.readable_all(self.pixels, self.width, self.height, inside))
        return [why if why is not None else next(read) for why in out]

    def lettering_box(self, box, margin=2, rows=False):
        """The box round the caption-white lettering within the box of frame
        pixels, margin pixels out across, the box's own rows (rows: those
        round the lettering, margin pixels out); None where no such
        lettering stands."""
        ox, oy = self.origin
        x0, y0, x1, y1 = box
        lit, lit_rows = [], []
        for y in range(y0 + oy, y1 + oy):
            row = self.pixels[(y * self.width + x0 + ox) * 3:(y * self.width + x1 + ox) * 3]
            across = [i // 3 for i in range(0, len(row), 3)
                      if min(row[i:i + 3]) >= 255 - CAPTION_TOLERANCE]
            if across:
                lit += across
                lit_rows.append(y - oy)
        if not lit:
            return None
        if rows:
            y0, y1 = max(y0, lit_rows[0] - margin), min(y1, lit_rows[-1] + 1 + margin)
        return (max(x0, x0 + min(lit) - margin), y0, min(x1, x0 + max(lit) + 1 + margin), y1)

    def readable(self, box, text):
        """None when the text reads in the box of frame pixels, else why not."""
        return self.readable_all([(box, text)])[0]

    def png(self, path):
        raw = b"".join(b"\0" + self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return (struct.pack(">I", len(data)) + body +
                    struct.pack(">I", zlib.crc32(body) & 0xffffffff))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" +
                    chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2,
                                               0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


class Shots:
    """Screenshots of a game's display taken by a thread, one every
    SHOT_EVERY, every one kept in order until it is judged, however slow the
    judge: a screen that stands a moment is in some shot, and that shot is
    never dropped. The shots wait on disk, compressed (a screenshot of the
    frame's size is 1.2 MB), so a long wait costs no memory; a shot that is
    the same picture as the one still waiting before it adds nothing to
    judge and is not kept."""

    def __init__(self, game):
        self.game = game
        # Beside the game's folder, which the game itself reads.
        self.folder = tempfile.mkdtemp(prefix="shots.", dir=os.path.dirname(game.folder))
        self.queue = collections.deque()
        self.cond = threading.Condition()
        self.stopped = False
        self.taken = 0
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while True:
            with self.cond:
                if self.stopped:
                    return
            try:
                picture = self.game.shot()
            except (OSError, subprocess.CalledProcessError, ValueError, IndexError):
                picture = None
            if picture is not None:
                self._put(picture)
            with self.cond:
                self.cond.wait(SHOT_EVERY)

    def _put(self, picture):
        key = (hash(picture.pixels), picture.width, picture.height, picture.origin)
        with self.cond:
            self.taken += 1
            if self.queue and self.queue[-1][0] == key:
                return
        path = os.path.join(self.folder, "%06d" % self.taken)
        with open(path, "wb") as f:
            f.write(zlib.compress(picture.pixels, 1))
        with self.cond:
            self.queue.append((key, path, picture.width, picture.height, picture.origin))
            self.cond.notify_all()

    def next(self, until):
        """The oldest shot not judged yet, waiting for one until the
        monotonic time until; None when none came."""
        with self.cond:
            while not self.queue:
                left = until - time.monotonic()
                if left <= 0 or self.stopped:
                    return None
                self.cond.wait(left)
            _, path, width, height, origin = self.queue.popleft()
        with open(path, "rb") as f:
            pixels = zlib.decompress(f.read())
        os.unlink(path)
        return Picture(width, height, pixels, origin)

    def pending(self):
        with self.cond:
            return bool(self.queue)

    def stop_taking(self):
        """No more shots; the ones taken wait to be judged."""
        with self.cond:
            self.stopped = True
            self.cond.notify_all()

    def stop(self):
        with self.cond:
            self.stopped = True
            self.cond.notify_all()
        self.thread.join()
        shutil.rmtree(self.folder, ignore_errors=True)


def read_png(path):
    """A PNG of 8-bit RGB or RGBA (the game's thumbnails): width, height and
    rows of (r, g, b), read with zlib and the PNG filters."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG")
    at, idat = 8, b""
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("depth %d colour type %d" % (depth, colour))
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


class StepFailed(Exception):
    pass


class Game:
    def __init__(self, build, scratch, shots="playthrough"):
        self.build = build
        self.folder = os.path.join(scratch, "game")
        self.env = dict(os.environ)
        self.env["XDG_DATA_HOME"] = os.path.join(scratch, "xdg")
        self.env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        os.makedirs(self.env["XDG_DATA_HOME"], exist_ok=True)
        sample = os.path.join(build, "sample")
        shutil.copytree(sample, self.folder, ignore=shutil.ignore_patterns("assets"))
        # The game's test pad: a FIFO the game reads pad lines from (see
        # tools/sample/README.md). Only the first start has it.
        self.pad_path = os.path.join(scratch, "pad")
        os.mkfifo(self.pad_path)
        self.pad_file = None
        # Every look the run passes or fails at, numbered in order.
        self.shots = os.path.join(build, shots)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)
        self.shot_count = 0
        self.proc = None
        self.keys = None
        # The input held until a log line answers it: the line's pattern and
        # what lets it go. The thread reading the log lets it go as the line
        # comes: a direction the game still sees held ten ticks after its
        # answer repeats.
        self.held = None
        self.held_lock = threading.Lock()
        self.window = None
        self.geometry = None
        self.shown = False
        self.lines = []
        # What the run did and when, for the log it leaves: each game line's
        # arrival and each input and look, in seconds from the start.
        self.began = time.monotonic()
        self.record = []
        self.readers = []
        self.mark = 0
        self.start_mark = 0

    def start(self, pad=False):
        self.note("> start%s" % (" with the test pad" if pad else ""))
        self.window = None
        self.mark = len(self.lines)
        self.start_mark = self.mark
        env = dict(self.env)
        if pad:
            env["WUVOLO_TEST_PAD"] = self.pad_path
        self.proc = subprocess.Popen([os.path.join(self.build, "wuvolo")], cwd=self.folder,
                                     env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        reader = threading.Thread(target=self._read, args=(self.proc,), daemon=True)
        reader.start()
        self.readers.append((self.proc, reader))

    def _read(self, proc):
        for raw in proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.lines.append(line)
            self.note(line)
            held = self.held
            if held is not None and held[0] is not None and held[0].search(line):
                self.let_go(held)

    def note(self, text):
        self.record.append("%8.3f %s" % (time.monotonic() - self.began, text))

    def sanitizer_reports(self):
        """The lines of the game's output (all its starts) that begin a report
        of AddressSanitizer, UBSan or ThreadSanitizer, each with the lines of
        its stack after it. A start that has ended is read to its last line
        first: the leak check reports as the game exits."""
        for proc, reader in self.readers:
            if proc.poll() is not None:
                reader.join(10)
        out = []
        for i, line in enumerate(self.lines):
            if SANITIZER_REPORT.search(line):
                out += self.lines[i:i + 6]
        return out

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self):
        if self.pad_file is not None:
            try:
                self.pad_file.close()
            except OSError:
                pass
            self.pad_file = None
        if self.keys is not None:
            try:
                self.keys.stdin.close()
            except OSError:
                pass
            self.keys.wait()
            self.keys = None
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    # ---- the log

    def find_log(self, pattern, since):
        """The first line from since on that matches, and its index."""
        rx = re.compile(pattern)
        for i in range(since, len(self.lines)):
            m = rx.search(self.lines[i])
            if m:
                return m, i
        return None, None

    def wait_log(self, pattern, timeout=WAIT):
        """The first log line after the mark that matches; the mark moves past
        it. None when none came in time."""
        end = time.monotonic() + timeout
        while True:
            m, i = self.find_log(pattern, self.mark)
            if m:
                self.mark = i + 1
                return m
            if not self.running() or time.monotonic() > end:
                return None
            time.sleep(POLL)

    def expect(self, pattern, step, timeout=WAIT):
        """As wait_log, but a line that does not come fails the step."""
        m = self.wait_log(pattern, timeout)
        if m is None:
            self.fail(step)
        return m

    # ---- the window

    def xdo(self, *args):
        """xdotool's output; empty when it fails (no window yet)."""
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True).stdout

    def focus(self):
        """Once the window shows: it takes the keyboard (there is no window
        manager to give it), the pointer rests in its corner and one
        xdotool reads the keys of this start."""
        self.shown = False
        if self.wait_log(r"^Set window visible: 1$") is None:
            return
        if not self.take_focus():
            return
        geometry = dict(line.split("=", 1) for line in
                        self.xdo("getwindowgeometry", "--shell", self.window).split())
        self.geometry = tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.rest_pointer()
        self.keys = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True,
                                     env=self.env)
        self.shown = True

    def take_focus(self):
        """Asks for the keyboard for the game's window until the server says
        the window holds it; false when the game ended or WAIT went by. A
        request made before the window is mapped is refused, so it is made
        again on every poll."""
        end = time.monotonic() + WAIT
        while self.window is None or self.xdo("getwindowfocus").strip() != self.window:
            if time.monotonic() > end or not self.running():
                return False
            found = self.xdo("search", "--onlyvisible", "--pid", str(self.proc.pid)).split()
            if found:
                self.window = found[0]
                self.xdo("windowfocus", self.window)
            time.sleep(POLL)
        return True

    def rest_pointer(self):
        """The pointer to the window's bottom-left corner, where no button
        stands: a button under it takes its hovered look, and after 50 ticks
        its tooltip covers the menu. Two moves, so the game sees motion even
        when the pointer is already there."""
        x, y = self.geometry[0], self.geometry[1]
        self.xdo("mousemove", str(x + 6), str(y + FRAME[1] - 6))
        self.xdo("mousemove", str(x + 4), str(y + FRAME[1] - 4))

    def shot(self):
        path = os.path.join(self.folder, "shot.ppm")
        subprocess.run([os.path.join(self.build, "tools", "xshot"), path], env=self.env,
                       check=True)
        with open(path, "rb") as f:
            data = f.read()
        head = data.split(b"\n", 3)
        w, h = (int(v) for v in head[1].split())
        x, y = (self.geometry[0], self.geometry[1]) if self.window else (0, 0)
        return Picture(w, h, head[3], (x, y))

    def keep(self, picture, step, failed=False):
        """Saves the picture under the step's name; its path."""
        self.shot_count += 1
        name = "%02d-%s%s.png" % (self.shot_count, re.sub(r"[^a-z0-9]+", "-", step.lower())
                                  .strip("-"), "-FAILED" if failed else "")
        path = os.path.join(self.shots, name)
        picture.png(path)
        self.note("> look %s" % name)
        return path

    def fail(self, step, why=None, picture=None):
        """Ends the step: its name, why, and the screenshot it saw."""
        if picture is None:
            try:
                picture = self.shot()
            except (OSError, subprocess.CalledProcessError, ValueError, IndexError):
                picture = None
        where = self.keep(picture, step, failed=True) if picture else "no screenshot"
        raise StepFailed("%s%s (screenshot: %s)%s" % (step, ": " + why if why else "", where,
                                                      self.last_of_run()))

    def last_of_run(self, count=12):
        """For a failure's report: the scripts the game stopped, and the run's
        last inputs and game lines, so a failure seen only in CI's output
        still says what the game did."""
        stops = [line for line in self.lines[self.start_mark:] if " stopped: " in line]
        out = ["the game stopped: " + line for line in stops[-4:]]
        out += self.record[-count:]
        return "".join("\n      " + line for line in out)

    def misses(self, name, picture):
        """What of the look is not so in the picture."""
        if self.window is None:
            return ["no window"]
        if tuple(self.geometry[2:]) != FRAME:
            return ["the window is %d x %d, not the frame's %d x %d" %
                    (self.geometry[2], self.geometry[3], FRAME[0], FRAME[1])]
        out = []
        texts = [r for r in LOOKS[name] if isinstance(r, Words)]
        for r in LOOKS[name]:
            if isinstance(r, Words):
                continue
            s = picture.share(r.box, r.colour, r.tolerance)
            if not r.least <= s <= r.most:
                out.append("%s: %.2f of (%d,%d)-(%d,%d) is rgb%s, wanted %s" % (
                    (r.what, s) + r.box + (r.colour, "at least %.2f" % r.least
                                           if s < r.least else "at most %.2f" % r.most)))
        # The words are read once the rest of the look holds: OCR is slow,
        # and a menu still sliding in reads nothing.
        if not out and texts:
            boxes = [picture.lettering_box(r.box, rows=r.within == LINES) if r.within else r.box
                     for r in texts]
            for r, why in zip(texts, picture.readable_all(
                    [(box or r.box, r.text) for box, r in zip(boxes, texts)])):
                if why is not None:
                    out.append("%s: %s" % (r.what, why))
        return out

    def wait_look(self, name, timeout=WAIT, unless=None):
        """Screenshots until one shows the look; a look that never comes
        fails the step with what the last screenshot lacked, and says
        whether the game or the look was late. None when unless() comes true
        first.

        The screenshots are taken by a thread of their own from the call on,
        one every SHOT_EVERY, and judged in the order they were taken: a
        screen that stands only a moment (a win, a notice) is in a shot taken
        while the judge still reads an earlier one (OCR takes a second or more
        on a busy machine), and is judged afterwards."""
        end = time.monotonic() + timeout
        shots = Shots(self)
        judged, picture, missing, first = 0, None, ["no screenshot"], None
        try:
            while True:
                # Past the deadline no shot is taken any more: the ones
                # taken before it are judged, and then the look has failed.
                over = time.monotonic() > end or not self.running()
                if over:
                    shots.stop_taking()
                taken = shots.next(min(end, time.monotonic() + POLL) if unless is not None or over
                                   else end)
                if taken is not None:
                    judged += 1
                    picture = taken
                    missing = self.misses(name, picture)
                    if not missing:
                        self.keep(picture, name)
                        return picture
                    if first is None:
                        # A screen that stands a moment: what the first
                        # shot, taken as it was asked for, lacked.
                        first = missing
                if unless is not None and unless():
                    return None
                if shots.pending():
                    continue
                if over:
                    break
        finally:
            shots.stop()
        # Every shot taken before the deadline has been judged: the look was
        # late only when the screenshots themselves came less than once a
        # second, so that a screen standing that long could fall between two.
        late = ("the game was late: none of %d screenshots over %.1f s showed it" %
                (judged, timeout) if shots.taken >= timeout else
                "the look was late: only %d screenshots in %.1f s" % (shots.taken, timeout))
        said = "; ".join(missing)
        if first is not None and first != missing:
            said = "first: %s; last: %s" % ("; ".join(first), said)
        if picture is None:
            self.fail(name, "%s; %s" % (said, late))
        self.fail(name, "%s; %s" % (said, late), picture)

    # ---- input

    def _key(self, what, key):
        self.note("> %s %s" % (what, key))
        self.keys.stdin.write("%s %s\n" % (what, key))
        self.keys.stdin.flush()

    def hold(self, log, down, up):
        """Makes the input (down()), to be let go (up()) when a line matching
        log comes, or let_go() is called."""
        held = (re.compile(log) if log is not None else None, up)
        with self.held_lock:
            self.held = held
        down()
        return held

    def let_go(self, held):
        with self.held_lock:
            if self.held is held:
                self.held = None
                held[1]()

    def press(self, key, step, log=None, done=None, again=None, timeout=WAIT):
        """Holds the key until the game answers it, then lets it go: the answer
        is a log line (the mark moves past it) or done() coming true. A press
        not answered after again seconds is let go and made anew, for inputs
        the game takes only on the tick they go down. No answer in time
        fails the step."""
        since = len(self.lines)
        end = time.monotonic() + timeout
        while True:
            held = self.hold(log, lambda: self._key("keydown", key),
                             lambda: self._key("keyup", key))
            answer = self._answer(log, done, since,
                                  min(end, time.monotonic() + again) if again else end)
            self.let_go(held)
            if answer is not None:
                return answer
            if time.monotonic() > end or not self.running():
                self.fail(step, "no answer to %s" % key)

    def tap(self, key):
        """The key down and up again TAP later, timed by xdotool itself, so
        that no slow moment of this script holds it the ten ticks after which
        a held step repeats. It is left up for TAP first: a step whose key the
        game never saw up since the last one waits out that delay."""
        self.note("> tap %s" % key)
        self.keys.stdin.write("sleep %s\nkeydown %s\nsleep %s\nkeyup %s\n" %
                              (TAP, key, TAP, key))
        self.keys.stdin.flush()

    def tap_until(self, key, step, log):
        """Taps the key until the log line answers it: a tap the game missed,
        down and up within one of its ticks, gets no answer."""
        since = len(self.lines)
        end = time.monotonic() + WAIT
        self.taps_unanswered = 0
        while True:
            self.tap(key)
            answer = self._answer(log, None, since, min(end, time.monotonic() + AGAIN))
            if answer is not None:
                return answer
            # On a busy machine a tap may yet be answered, after the next.
            self.taps_unanswered += 1
            if time.monotonic() > end or not self.running():
                self.fail(step, "no answer to %s" % key)

    def _answer(self, log, done, since, until):
        while True:
            if log is not None:
                m, i = self.find_log(log, since)
                if m:
                    self.mark = i + 1
                    return m
            elif done():
                return True
            if time.monotonic() > until or not self.running():
                return None
            time.sleep(POLL)

    def _pad(self, line):
        if self.pad_file is None:
            # Blocks until the game has the FIFO open, which it does at start.
            self.pad_file = open(self.pad_path, "w")
        self.note("> pad %s" % line)
        self.pad_file.write(line + "\n")
        self.pad_file.flush()

    def pad(self, line, step, log):
        """A pad button or axis line, held until the log line answers it,
        then its release (button up, axis back in the middle)."""
        kind, index, value = line.split()
        since = len(self.lines)
        held = self.hold(log, lambda: self._pad(line),
                         lambda: self._pad("%s %s 0" % (kind, index)))
        answer = self._answer(log, None, since, time.monotonic() + WAIT)
        self.let_go(held)
        if answer is None:
            self.fail(step, "no answer to the pad's %s" % line)
        return answer


class Run:
    def __init__(self, game):
        self.game = game
        self.results = []
        self.told = False

    def stage(self, name, pending=None):
        def wrap(check):
            if any(r[1] == "failed" and r[2] is None for r in self.results):
                self.results.append((name, "not reached", pending))
                return
            self.game.note("> stage %s" % name)
            try:
                ok, note = check()
            except StepFailed as e:
                ok, note = False, str(e)
            except Exception as e:  # a broken stage is a failed stage
                ok, note = False, "error: %s" % e
            self.results.append((name, "passed" if ok else "failed", pending))
            print("stage %-22s %s%s%s" % (name, "passed" if ok else "FAILED",
                                          "  (pending: %s)" % pending if pending else "",
                                          "  " + note if note else ""), flush=True)
        return wrap

    def failed(self):
        """The required stages not passed; in a sanitizer build, a report of
        the sanitizer in any of the game's starts counts as one more."""
        out = [r for r in self.results if r[1] != "passed" and r[2] is None]
        reports = self.game.sanitizer_reports()
        if reports:
            if not self.told:
                self.told = True
                print("the sanitizer reported:" + "".join("\n      " + l for l in reports[:12]),
                      flush=True)
            out.append(("no sanitizer report", "failed", None))
        return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="wuvolo-playthrough.")
    game = Game(build, scratch)
    run = Run(game)
    try:
        play(game, run)
    finally:
        game.stop()
        log = os.path.join(build, "playthrough.log")
        with open(log, "w", encoding="utf-8") as f:
            f.write("\n".join(game.record) + "\n")
        shutil.rmtree(scratch, ignore_errors=True)
    print("stages passed: %s" % ", ".join(r[0] for r in run.results if r[1] == "passed"))
    bad = run.failed()
    if bad:
        print("required stages not passed: %s (log: %s, screenshots: %s)" %
              (", ".join(r[0] for r in bad), log, game.shots))
        return 1
    return 0


def title_running(game):
    """The title shown and its emblem's pupil seen stepping TITLE_STEPS times:
    the title has run its first ticks, which take no key."""
    game.wait_look("title")
    steps, at = 0, None
    end = time.monotonic() + WAIT
    while steps < TITLE_STEPS:
        picture = game.shot()
        spots = [i for i, box in enumerate(TITLE_MARKS)
                 if picture.share(box, TITLE_MARK, 6) >= 0.5]
        if len(spots) == 1 and spots[0] != at:
            steps, at = steps + (at is not None), spots[0]
        if time.monotonic() > end or not game.running():
            game.fail("the title's clock", "its mark stepped %d times" % steps, picture)


def skip_intro(game, pattern, step):
    """Space once the title runs, until the intro gives way to what the
    pattern names. The intro takes the key only on the tick it goes down,
    and answers once its transition has covered the screen."""
    title_running(game)
    # A move made as the window showed may come before the game reads the
    # pointer; it would then stay where the X server put it, the middle of
    # the screen, over a menu's middle button.
    game.rest_pointer()
    return game.press("space", step, log=pattern, again=AGAIN_LATE)


def to_main_menu(game):
    """From the intro to the main menu, its cursor on "continue"."""
    skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")
    game.wait_look("main menu, cursor on continue")


def cursor_at(game, menu):
    """The button the log last put the cursor on in the menu since the menu
    last opened (the sample logs the cursor's place after each opening);
    None before that line comes. A place from an earlier opening is no
    longer where the cursor stands."""
    want = re.compile(r"^Sample: cursor %s (\S*)$" % re.escape(menu))
    opened = "Sample: menu %s" % menu
    last = None
    for line in game.lines[game.start_mark:]:
        if line == opened:
            last = None
            continue
        m = want.match(line)
        if m:
            last = m.group(1)
    return last


def step_to(game, menu, button, key="Down"):
    """The cursor to the button: the key tapped until the log says the
    cursor moved, as often as it takes. A tap, timed by xdotool, is up again
    long before the game's key repeat would take the cursor a row further
    (a key held until the log answers may be let go late on a busy machine).
    A key pressed before the menu said where its cursor starts could be
    taken before that place or after it, so the first place is waited for."""
    end = time.monotonic() + AGAIN
    while cursor_at(game, menu) is None and time.monotonic() < end and game.running():
        time.sleep(POLL)
    for _ in range(30):
        if cursor_at(game, menu) == button:
            if not getattr(game, "taps_unanswered", 0):
                return
            # A tap made again as the first got no answer in time: the first
            # may still come and take the cursor on, so it is waited for.
            game.taps_unanswered = 0
            game._answer(r"^Sample: cursor %s \S*$" % re.escape(menu), None, len(game.lines),
                         time.monotonic() + AGAIN)
            continue
        game.tap_until(key, "the cursor to \"%s\" in %s" % (button, menu),
                       r"^Sample: cursor %s \S*$" % re.escape(menu))
    game.fail("the cursor to \"%s\" in %s" % (button, menu), "it never got there")


BACK = {"Down": "Up", "Up": "Down", "Left": "Right", "Right": "Left"}


def cursor_back(game, menu, button):
    """The first place the menu, opened anew, logs for its cursor is the
    button's."""
    m = game.expect(r"^Sample: cursor %s (\S*)$" % re.escape(menu),
                    "the cursor's place in %s" % menu)
    return m.group(1) == button


def select(game, menu, button, look, key="Down"):
    """The cursor to the button and seen there in the look, before a choice.
    A key the game still saw held ten ticks after its move takes the cursor
    one row on; it is stepped back."""
    for _ in range(10):
        step_to(game, menu, button, key)
        if game.wait_look(look, unless=lambda: cursor_at(game, menu) != button):
            if cursor_at(game, menu) == button:
                return
        key = BACK[key]
    game.fail(look, "the cursor would not stay on \"%s\"" % button)


def choose(game, button_step, log=None, done=None, again=AGAIN):
    """Return on the button the cursor is on: the game takes a confirm only
    on the tick it goes down, so one it dropped is made again."""
    return game.press("Return", button_step, log=log, done=done, again=again)


def map_loaded(game, step):
    m = game.expect(r"^Sample: level 106level .*player (\d+,\d+)$", step)
    return m.group(1)


TURN = r"^Sample: turn \S+ \S+$"


def moved(game, m, step, cell):
    """The turn logged took the player to the cell."""
    if m.string != "Sample: turn move %s" % cell:
        game.fail(step, "the turn logged was \"%s\"" % m.string)


def turn(game, key, cell):
    """One step: the key tapped until the game logs a turn, which must have
    taken the player to the cell."""
    step = "a step %s to %s" % (key, cell)
    moved(game, game.tap_until(key, step, TURN), step, cell)


def walk(game, key, cell, look, pad=None):
    """One step on the map, by the key or by the pad's line, then the player
    seen on the cell, and no turn after it."""
    step = "a step %s to %s" % (pad or key, cell)
    m = game.pad(pad, step, TURN) if pad else game.tap_until(key, step, TURN)
    moved(game, m, step, cell)
    after = game.mark
    game.wait_look(look)
    m, _ = game.find_log(r"^Sample: turn ", after)
    if m:
        game.fail(step, "the player went on: %s" % m.string)


def play(game, run):
    # The first start: the intro, then straight into a new game on the map.
    # A pad is plugged in, for one stretch of the map.
    game.start(pad=True)
    game.focus()

    @run.stage("title")
    def _():
        # The intro waits for the player, its pieces at rest.
        if not game.shown:
            return False, "no window"
        game.wait_look("title")
        return True, ""

    @run.stage("start-up log")
    def _():
        # Every file the start reads is in the sample; only the player's own
        # files are missing on a first start.
        own = re.compile(r"Could not load file .*/Wuvolo/(SettingsC\.txt|\dtu\.vo|tu\.vo)$")
        bad = [l for l in game.lines if ("Could not load" in l and not own.search(l)
                                         and "Steam" not in l) or "Lua error" in l]
        return not bad, "; ".join(bad[:3])

    @run.stage("first start: map")
    def _():
        skip_intro(game, r"^Sample: menu ingame$", "the intro to the map")
        game.mark = 0
        cell = map_loaded(game, "the map")
        game.wait_look("map during its intro")
        return cell == "2,2", "player at %s" % cell

    @run.stage("intro skip")
    def _():
        # A new game's intro plays on the map; holding pause (P) for two
        # seconds skips it: the intro ends without its middle stage (6).
        game.expect(r"^Sample: intro 1$", "the map's intro")
        game.press("p", "pause held through the intro", log=r"^Sample: intro (done|6)$")
        skipped = game.lines[game.mark - 1] == "Sample: intro done"
        if not skipped:
            game.fail("pause held through the intro", "the intro ran its course")
        game.wait_look("map at the start")
        return True, ""

    @run.stage("map moves")
    def _():
        walk(game, "Right", "3,2", "map, player at 3,2")
        walk(game, "Right", "4,2", "map, player at 4,2")
        return True, "on level 1's icon"

    @run.stage("undo")
    def _():
        game.tap_until("z", "undo", r"^Sample: undo 3,2$")
        game.wait_look("map, player at 3,2")
        return True, ""

    @run.stage("restart")
    def _():
        # R asks; the cursor starts on "no", one step up wraps to "yes". The
        # question's cursor logs nothing and its moves are seen only in the
        # picture, later than the 10 ticks after which a held key moves it
        # back: the key is tapped, and again while "no" stays.
        game.press("r", "the restart question", log=r"^Sample: menu restartconfirm$",
                   again=AGAIN)
        game.wait_look("restart question, cursor on no")
        for _ in range(10):
            game.tap("Up")
            tapped = time.monotonic()
            if game.wait_look("restart question, cursor on yes",
                              unless=lambda: time.monotonic() > tapped + AGAIN):
                break
        else:
            game.fail("the question's cursor up", "it stayed on \"no\"")
        choose(game, "yes to the restart question", r"^Sample: menu ingame$")
        m = game.expect(r"^Sample: level 106level (units \d+ icons \d+) player (\S+)$",
                        "the map restarted")
        # The map back whole: as many units and icons as at first.
        first = [l for l in game.lines if l.startswith("Sample: level 106level")][0]
        whole = m.group(1) in first
        game.wait_look("map at the start")
        return whole and m.group(2) == "2,2", "%s, player at %s" % m.groups()

    @run.stage("enter level")
    def _():
        walk(game, "Right", "3,2", "map, player at 3,2")
        walk(game, "Right", "4,2", "map, player at 4,2")
        # The icon's confirm starts the way into the level, which the log
        # names once the transition has covered the screen.
        game.press("Return", "confirm on level 1's icon", log=r"^Sample: level 1level ",
                   again=AGAIN_LATE)
        # The level's title shows first; play begins when it has gone.
        game.expect(r"^Sample: menu levelintro$", "the level's title")
        game.wait_look("level 1 opens with its name")
        return True, ""

    @run.stage("level win")
    def _():
        game.expect(r"^Sample: menu ingame$", "the level's title gone")
        game.wait_look("level 1, player at 1,1")
        for key, cell in [("Right", "2,1"), ("Right", "3,1"), ("Right", "4,1"),
                          ("Down", "4,2"), ("Down", "4,3"), ("Down", "4,4"),
                          ("Right", "5,4"), ("Right", "6,4"), ("Right", "7,4"),
                          ("Up", "7,3"), ("Up", "7,2")]:
            turn(game, key, cell)
        game.expect(r"^Sample: won 1level$", "the win")
        game.wait_look("level 1 won")
        return True, ""

    @run.stage("back on the map")
    def _():
        # A won level leads back to the map by itself.
        cell = map_loaded(game, "back to the map")
        game.wait_look("map, player at 4,2")
        return cell == "4,2", "player at %s" % cell

    @run.stage("pad on the map")
    def _():
        # The pad's d-pad walks onto level 2's icon, open now; the stick
        # walks back.
        if not any(l.startswith("Test pad attached") for l in game.lines):
            return False, "no test pad"
        walk(game, None, "5,2", "map, player at 5,2", pad="button 14 1")  # d-pad right
        walk(game, None, "6,2", "map, player at 6,2", pad="button 14 1")
        walk(game, None, "5,2", "map, player at 5,2", pad="axis 0 -32767")  # stick left
        return True, "stick back"

    game.stop()

    # The second start: the intro leads to the main menu; "start", the main
    # game's entry and the slot bring the map back.
    game.start()
    game.focus()

    @run.stage("menu: start")
    def _():
        if not game.shown:
            return False, "no window"
        # Space ends the intro and the main menu opens on "continue", there
        # being a save; "start" opens the level-pack menu.
        to_main_menu(game)
        select(game, "main", "start", "main menu, cursor on start")
        choose(game, "\"start\" in the main menu", r"^Sample: menu start_new$")
        return True, ""

    @run.stage("slot chooser")
    def _():
        # "Change slot" opens the chooser on the current slot; its "Back"
        # leads back to the level-pack menu.
        select(game, "start_new", "slot_change", "level-pack menu, cursor on change slot")
        choose(game, "\"slot_change\" in the level-pack menu",
               r"^Sample: menu slots_playlevels$")
        game.expect(r"^Sample: cursor slots_playlevels 1$", "the chooser's cursor")
        game.wait_look("slot chooser, cursor on slot 1")
        select(game, "slots_playlevels", "return", "slot chooser, cursor on back")
        choose(game, "\"return\" in the slot chooser", r"^Sample: menu start_new$")
        return True, ""

    @run.stage("slot")
    def _():
        open_slot(game)
        return True, "map"

    settings_and_quit(game, run)
    third_start(game, run)
    block_and_hole(game, run)
    ending(game, run)


# The lines of the credits, as a player reads them rising over the plain
# ground of the credits.
CREDITS = ["Wuvolo sample", "Made for this project", "Pictures sounds and music generated",
           "Thank you for playing"]


def lettering_bands(picture):
    """Boxes round each line of caption-white lettering the picture shows
    whole, top to bottom: the runs of rows where such pixels stand, with
    the ground six pixels round them."""
    ox, oy = picture.origin
    near = bytes(1 if v >= 255 - CAPTION_TOLERANCE else 0 for v in range(256))
    width = FRAME[0]

    def row_mask(y):
        """An int whose byte k is 1 where pixel k of the frame row is white."""
        at = ((y + oy) * picture.width + ox) * 3
        row = picture.pixels[at:at + width * 3]
        mask = -1
        for channel in range(3):
            mask &= int.from_bytes(row[channel::3].translate(near), "big")
        return mask

    masks = [row_mask(y) for y in range(FRAME[1])]
    boxes, y = [], 0
    while y < FRAME[1]:
        if not masks[y]:
            y += 1
            continue
        y0, across = y, 0
        while y < FRAME[1] and masks[y]:
            across |= masks[y]
            y += 1
        if y0 < 7 or y > FRAME[1] - 7:
            continue
        lit = across.to_bytes(width, "big")
        x0, x1 = lit.index(1), width - lit[::-1].index(1)
        boxes.append((max(x0 - 8, 0), y0 - 6, min(x1 + 8, width), y + 6))
    return boxes


def read_credits(game, step):
    """Screenshots while the credits roll, until each of their lines has
    read (readability's check: contrast and OCR) in a box round it where it
    stood; the step fails with the lines that never did and what was read
    instead."""
    unread = list(CREDITS)
    seen = []
    end = time.monotonic() + WAIT
    while unread:
        picture = game.shot()
        ox, oy = picture.origin
        bands = [(x0 + ox, y0 + oy, x1 + ox, y1 + oy)
                 for x0, y0, x1, y1 in lettering_bands(picture)]
        for why, text, reads in readability.which(picture.pixels, picture.width,
                                                  picture.height, bands, unread):
            seen.append(why or "read %r" % (reads,))
            if text is not None and text in unread:
                unread.remove(text)
                game.keep(picture, "%s: %s" % (step, text))
        if unread and (time.monotonic() > end or not game.running()):
            game.fail(step, "never read: %s; last seen: %s" % (
                ", ".join('"%s"' % t for t in unread), "; ".join(seen[-4:]) or "no lettering"),
                picture)


def open_slot(game):
    """From the level-pack menu: the main game, the intro question answered
    "no" if the slot asks it, and the map."""
    select(game, "start_new", "pack,tuvo", "level-pack menu, cursor on the main game", key="Up")
    m = choose(game, "the main game in the level-pack menu",
               r"^Sample: (menu watchintro|menu main)$", again=AGAIN_LATE)
    if m.group(1) == "menu watchintro":
        step_to(game, "watchintro", "no")
        choose(game, "\"no\" to the intro question", r"^Sample: level 106level ",
               again=AGAIN_LATE)
    else:
        map_loaded(game, "the map")
    game.wait_look("map at the start")


def open_settings(game):
    """From the pause menu: the settings menu, and the music slider's value
    as it opened."""
    select(game, "pause", "settings", "pause menu, cursor on settings")
    choose(game, "\"settings\" in the pause menu", r"^Sample: menu settings$")
    m = game.expect(r"^Sample: slider music (\d+)$", "the music slider")
    game.expect(r"^Sample: cursor settings music$", "the settings' cursor")
    game.wait_look("settings, cursor on music")
    return int(m.group(1))


def leave_settings(game):
    select(game, "settings", "return", "settings, cursor on back", key="Up")
    choose(game, "\"return\" in the settings", r"^Sample: menu pause$")


def pause(game):
    game.press("Escape", "the pause menu", log=r"^Sample: menu pause$", again=AGAIN)
    game.expect(r"^Sample: cursor pause resume$", "the pause menu's cursor")
    game.wait_look("pause menu, cursor on resume")


def settings_and_quit(game, run):
    """On the map: the pause menu's settings, the music volume turned down
    with the left arrow held, then back to the main menu and its "quit"."""
    changed = {}

    @run.stage("settings changed")
    def _():
        # A slot the game takes as new first plays the map's intro, which
        # the pause menu waits for.
        if any(line == "Sample: intro 1" for line in game.lines[game.start_mark:]):
            game.expect(r"^Sample: intro done$", "the new slot's intro")
        pause(game)
        before = open_settings(game)
        # Left held until the game has stepped the volume down and written
        # it to the settings file.
        game.press("Left", "the music turned down",
                   log=r"^Saving: .*SettingsC\.txt$")
        leave_settings(game)
        after = open_settings(game)
        changed["music"] = after
        game.press("Escape", "the settings left", log=r"^Sample: menu pause$", again=AGAIN)
        return after < before, "music %s -> %s" % (before, after)

    @run.stage("languages")
    def _():
        open_settings(game)
        select(game, "settings", "language", "settings, cursor on language")
        choose(game, "\"language\" in the settings", r"^Sample: menu languages$")
        game.expect(r"^Sample: cursor languages lang_en$", "the languages' cursor")
        game.wait_look("languages, cursor on english")
        select(game, "languages", "return", "languages, cursor on back")
        choose(game, "\"return\" in the languages", r"^Sample: menu settings$")
        leave_settings(game)
        return True, ""

    @run.stage("key list")
    def _():
        # The key list names each action's key; a key bound anew shows in
        # it as soon as the waiting menu has taken it.
        open_settings(game)
        select(game, "settings", "controls", "settings, cursor on controls")
        choose(game, "\"controls\" in the settings", r"^Sample: menu controls$")
        select(game, "controls", "keyboard", "controls, cursor on keys")
        choose(game, "\"keyboard\" in the controls", r"^Sample: menu keyboard$")
        game.expect(r"^Sample: cursor keyboard right$", "the key list's cursor")
        game.wait_look("key list, cursor on right")
        step_to(game, "keyboard", "up", key="Right")
        select(game, "keyboard", "restart2", "key list, cursor on the second restart")
        choose(game, "the second restart in the key list", r"^Sample: menu change_keyboard$")
        game.wait_look("waiting for a key")
        game.press("BackSpace", "Backspace for the second restart", log=r"^Sample: menu keyboard$",
                   again=AGAIN)
        # The list opens again with the cursor on the row just bound, in
        # the second column and in the first.
        if not cursor_back(game, "keyboard", "restart2"):
            return False, "after the remap the cursor went to %s" % cursor_at(game, "keyboard")
        game.wait_look("key list after the remap")
        select(game, "keyboard", "undo2", "key list, cursor on the second undo", key="Left")
        choose(game, "the second undo in the key list", r"^Sample: menu change_keyboard$")
        game.press("Delete", "Delete for the second undo", log=r"^Sample: menu keyboard$",
                   again=AGAIN)
        if not cursor_back(game, "keyboard", "undo2"):
            return False, "after the remap the cursor went to %s" % cursor_at(game, "keyboard")
        game.wait_look("key list after the second remap")
        step_to(game, "keyboard", "restart2", key="Right")
        select(game, "keyboard", "return", "key list, cursor on back")
        choose(game, "\"return\" in the key list", r"^Sample: menu controls$")
        # The pad's list names each action's input the same way.
        select(game, "controls", "gamepad", "controls, cursor on gamepad buttons", key="Up")
        choose(game, "\"gamepad\" in the controls", r"^Sample: menu gamepad$")
        game.expect(r"^Sample: cursor gamepad move$", "the pad list's cursor")
        game.wait_look("pad list, cursor on move")
        step_to(game, "gamepad", "move2", key="Right")
        select(game, "gamepad", "return", "pad list, cursor on back")
        choose(game, "\"return\" in the pad list", r"^Sample: menu controls$")
        select(game, "controls", "return", "controls, cursor on back", key="Down")
        choose(game, "\"return\" in the controls", r"^Sample: menu settings$")
        leave_settings(game)
        return True, ""

    @run.stage("quit from the menu")
    def _():
        select(game, "pause", "returnmain", "pause menu, cursor on main menu")
        choose(game, "\"returnmain\" in the pause menu", r"^Sample: menu ingame$")
        game.expect(r"^Sample: menu main$", "the main menu")
        select(game, "main", "credits", "main menu, cursor on credits")
        choose(game, "\"credits\" in the main menu", r"^Sample: menu credits$",
               again=AGAIN_LATE)
        game.expect(r"^Sample: credits \S", "the credits' first line")
        read_credits(game, "the credits")
        game.press("Return", "the credits ended", log=r"^Sample: menu main$", again=AGAIN_LATE)
        select(game, "main", "quit", "main menu, cursor on quit")
        choose(game, "\"quit\" in the main menu", done=lambda: not game.running(),
               again=AGAIN_LATE)
        status = game.proc.wait()
        return status == 0, "exit status %d" % status

    run.changed = changed


def third_start(game, run):
    """The game started again: on the map, the pause menu's settings show
    the music volume set before, and the won first level still opens the
    path to the second."""
    game.stop()
    game.start()
    game.focus()

    @run.stage("second start finds the progress and the setting")
    def _():
        if not game.shown:
            return False, "no window"
        # The intro gives way to the main menu, or, when the global save
        # file no longer says the game ran before, straight to the map.
        m = skip_intro(game, r"^Sample: (menu main|level 106level .*)$",
                       "the intro to the main menu")
        if m.group(1) == "menu main":
            game.wait_look("main menu, cursor on continue")
            select(game, "main", "start", "main menu, cursor on start")
            choose(game, "\"start\" in the main menu", r"^Sample: menu start_new$")
            open_slot(game)
        else:
            game.wait_look("map at the start")
        pause(game)
        music = open_settings(game)
        want = getattr(run, "changed", {}).get("music")
        if music != want:
            return False, "music %s, set to %s" % (music, want)
        leave_settings(game)
        select(game, "pause", "resume", "pause menu, cursor on resume")
        choose(game, "\"resume\" in the pause menu", r"^Sample: menu ingame$")
        # Level 2's icon stands at 6,2 and blocks the path while level 1 is
        # not won.
        for cell in ("3,2", "4,2", "5,2", "6,2"):
            walk(game, "Right", cell, "map, player at %s" % cell)
        return True, "music %d; level 2's icon open" % music


# The sample's puzzles, all of which the ending asks to be won.
PUZZLES = ["%dlevel" % n for n in range(1, 7)]


def win_everything(game, puzzles=PUZZLES, more=()):
    """The current slot's file with the puzzles (every one unless named)
    marked won, as the game writes a win (state 3 in the world's group),
    and the items given."""
    path = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo", "0tu.vo")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    group = lines.index("[tuvo]")
    items = ["%s=3" % p for p in puzzles] + list(more)
    keys = {item.split("=", 1)[0] for item in items}
    lines = [l for i, l in enumerate(lines) if i <= group or l.split("=", 1)[0] not in keys]
    lines[group + 1:group + 1] = items
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def start_with_progress(game, puzzles, more=()):
    """The game stopped, its slot given the puzzles won and the items, and
    started again."""
    game.stop()
    win_everything(game, puzzles, more)
    game.start()
    game.focus()


def continue_to_map(game):
    """From the intro to the main menu and its "continue": the map's line."""
    to_main_menu(game)
    return choose(game, "\"continue\" in the main menu", r"^Sample: level 106level ",
                  again=AGAIN_LATE)


def block_and_hole(game, run):
    """The game started again with the top row won and the gate open: on
    the map the player walks through the gate to the fourth puzzle, pushes
    its block against the room's edge, where it stays, and then into the
    hole, which it fills; undo brings the hole back."""
    start_with_progress(game, PUZZLES[:3], ["gate=1"])

    @run.stage("a block fills a hole")
    def _():
        if not game.shown:
            return False, "no window"
        m = re.search(r"player (\d+),(\d+)$", continue_to_map(game).string)
        x, y = int(m.group(1)), int(m.group(2))
        # Along the top path to the gate, through it and along the lower
        # path to the fourth puzzle's icon.
        for key, dx, dy, to in [("Right", 1, 0, 13), ("Down", 0, 1, 5), ("Left", -1, 0, 8)]:
            while (x if dx else y) != to:
                x, y = x + dx, y + dy
                turn(game, key, "%d,%d" % (x, y))
        game.press("Return", "confirm on the fourth puzzle's icon",
                   log=r"^Sample: level 4level ", again=AGAIN_LATE)
        game.expect(r"^Sample: menu ingame$", "the level's title gone")
        game.wait_look("level 4 at its start")
        for key, cell, kind in [("Down", "1,3", "move"), ("Right", "2,3", "move"),
                                ("Right", "3,3", "move"), ("Up", "3,2", "push")]:
            push(game, key, cell, kind)
        # Up again: the block stands on the room's top row, its edge beyond;
        # neither moves, so the step after it leaves from the same cell. A
        # step that moves nothing logs nothing: it is tapped three times, so
        # that one at least is taken.
        for _ in range(3):
            game.tap("Up")
        push(game, "Left", "2,2", "move")
        for key, cell, kind in [("Up", "2,1", "move"), ("Right", "3,1", "push"),
                                ("Right", "4,1", "push")]:
            push(game, key, cell, kind)
        game.wait_look("level 4, the hole filled")
        game.tap_until("z", "undo", r"^Sample: undo 3,1$")
        game.wait_look("level 4, the fill undone")
        return True, ""


def push(game, key, cell, kind):
    """One step that moves the player to the cell, a push or a plain move."""
    step = "a %s %s to %s" % (kind, key, cell)
    m = game.tap_until(key, step, TURN)
    if m.string != "Sample: turn %s %s" % (kind, cell):
        game.fail(step, "the turn logged was \"%s\"" % m.string)


def ending(game, run):
    """The game started again with every puzzle won: back on the map the
    ending plays, its title and then its credits over the map."""
    start_with_progress(game, PUZZLES)

    @run.stage("ending")
    def _():
        if not game.shown:
            return False, "no window"
        continue_to_map(game)
        game.expect(r"^Sample: ending 1$", "the ending's start")
        game.expect(r"^Sample: ending 3$", "the ending's title")
        game.wait_look("the ending's title")
        game.expect(r"^Sample: ending 6$", "the ending's credits held")
        return True, ""



def temp_folder(game, step):
    """The game's own temporary folder (its "Data/Temp": the editor's test
    copy), as the game logged it, an absolute path."""
    named = [line.split(": ", 1)[1] for line in game.lines
             if re.match(r"^Temporary files: \./\S+$", line)]
    if not named:
        game.fail(step, "the game named no temporary folder")
    return os.path.normpath(os.path.join(game.folder, named[-1]))


if __name__ == "__main__":
    sys.exit(main())
