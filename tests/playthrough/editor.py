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
import sys
import tempfile
import time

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
KEPT = [(kind, at) for kind, at in UNITS if kind != UNDONE]

# The units' colours as drawn: the player, goal and wall as playthrough.py
# names them, the block in its palette cell 5,1; the hole is drawn nearly
# black, told from the canvas's ground (palette 0,0) by a close tolerance.
BLOCK = (0x90, 0x50, 0x30)
HOLE = (0x01, 0x05, 0x08)
COLOURS = {"player": (pt.PLAYER, pt.TOLERANCE), "goal": (pt.GOAL, pt.TOLERANCE),
           "wall": (pt.WALL, pt.TOLERANCE), "block": (BLOCK, pt.TOLERANCE),
           "hole": (HOLE, 6)}
# The tileset cell of each unit in the level's map (constants.lua).
TILES = {(1, 0): "wall", (2, 0): "player", (3, 0): "goal", (4, 0): "block", (5, 0): "hole",
         (6, 0): "gate"}


def unit_there(kind, at):
    colour, tolerance = COLOURS[kind]
    return pt.region("the %s at %d,%d" % ((kind,) + at), canvas_cell(*at), colour, least=0.15,
                     tolerance=tolerance)


def unit_gone(kind, at):
    colour, tolerance = COLOURS[kind]
    return pt.region("no %s at %d,%d" % ((kind,) + at), canvas_cell(*at), colour, most=0.02,
                     tolerance=tolerance)


def canvas_look(units, gone=()):
    """The canvas with these units on their cells, those gone off theirs,
    and bare ground between the player and the wall."""
    return ([unit_there(kind, at) for kind, at in units] +
            [unit_gone(kind, at) for kind, at in gone] +
            [pt.region("bare ground at 6,6", canvas_cell(6, 6), pt.GROUND, least=0.9)])


def palette_entry(kind):
    x, y = PALETTE[kind]
    return (x - 8, y - 8, x + 8, y + 8)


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


pt.LOOKS.update({
    "the level list at rest": [
        # Its small letters are past OCR: their contrast is read.
        pt.words("\"New level\" at its place", (490, 420, 566, 440), "New level", plain=False),
        pt.region("no button right of it", (580, 416, 854, 444), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the name typed": [
        pt.region("the name's lettering", (380, 120, 474, 160), pt.CAPTION, least=0.05,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the name emptied": [
        pt.region("no lettering", (300, 120, 554, 160), pt.CAPTION, most=0.0,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    # The hotbar's ten slots along the top of the canvas (150 + 36 * slot,
    # 24; editor_objectlist_func.lua), none gone from its place: each
    # slot's middle is its own fill, not the canvas's ground.
    "the hotbar in its row": [
        pt.region("hotbar slot %d's fill" % slot, (150 + 36 * slot - 6, 18, 150 + 36 * slot + 6, 30),
                  pt.GROUND, most=0.1, tolerance=8)
        for slot in range(10)],
    "the new level's empty canvas": canvas_look([], UNITS),
    "five units on the canvas": canvas_look(UNITS),
    "four units after the undo": canvas_look(KEPT, [(UNDONE, dict(UNITS)[UNDONE])]),
    "the test play won": [
        # The test play lays the room out as the canvas does.
        pt.region("the player on the goal, 5,8", canvas_cell(5, 8), pt.PLAYER, least=0.1),
        pt.words("the win's word", pt.VICTORY_BOX, "Solved!"),
    ],
})
pt.LOOKS.update({"the palette's %s" % kind: palette_look(kind) for kind in COLOURS})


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


# ---- steps -----------------------------------------------------------------------------

def wait_click(game, at, step, log):
    return sharing.click(game, at[0], at[1], step, log)


def told(game, text):
    """The timed message seen at the top left for its 100 ticks: in the
    editor it is broken into lines in the left bar, clear of the hotbar,
    and stands out from what is behind it. (OCR misreads these small lines
    now and then; their words are the log's.)"""
    name = "the notice \"%s\"" % text
    pt.LOOKS[name] = [pt.words("the notice", (4, 4, 112, 200), text, plain=False)]
    # It shows for a moment only: the failure names what the first look
    # missed, while it still showed.
    first = []
    end = time.monotonic() + pt.WAIT
    while True:
        picture = game.shot()
        missing = game.misses(name, picture)
        if not missing:
            game.keep(picture, name)
            return
        if not first:
            first = missing
            game.keep(picture, name + " first seen", failed=True)
        if time.monotonic() > end or not game.running():
            game.fail(name, "first: %s; last: %s" % ("; ".join(first), "; ".join(missing)),
                      picture)


def open_world(game):
    sharing.to_main(game)
    sharing.through(game, ("main", "editor", "editor_start"),
                    ("editor_start", "editor_start_world", "world"), ("world", WORLD, "level"))
    # The list's buttons slide in from the right for a fifth of a second,
    # "return" passing under "New level" on the way: a click then is
    # taken by whichever button stands there.
    game.wait_look("the level list at rest")


def type_name(game, text, step, log):
    """The name dialog's text typed key by key, seen in the dialog, then
    confirmed with Return."""
    game.xdo("type", "--delay", "150", text)
    game.wait_look("the name typed")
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
        pt.choose(game, "\"no\" to a theme", r"^Sample: menu editor$", again=pt.AGAIN)
        made["level"] = editor_level(game, "the new level on the canvas")
        game.rest_pointer()
        game.wait_look("the new level's empty canvas")
        return True, made["level"]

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
        game.wait_look("the name typed")
        game.press("BackSpace", "the old name emptied",
                   done=lambda: not game.misses("the name emptied", game.shot()))
        game.wait_look("the name emptied")
        type_name(game, NEW_NAME, "the new name", r"^Sample: menu editorsettingsmenu$")
        game.press("Escape", "the level settings closed", log=r"^Sample: menu editor$",
                   again=pt.AGAIN)
        return True, ""

    @run.stage("saved")
    def _():
        wait_click(game, SAVE, "\"save\" on the canvas",
                   r"^Save Tilemap: .*%s\.l$" % made["level"])
        game.expect(r"^Saving: .*/%s\.ld$" % made["level"], "the level's data saved")
        game.rest_pointer()
        told(game, "Level saved")
        # After the palette's slides and the level settings'.
        game.wait_look("the hotbar in its row")
        game.wait_look("four units after the undo")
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
            pt.region("\"%s\" below the level's button" % NEW_NAME,
                      name_below(made["level"], 70), pt.CAPTION, least=0.08,
                      tolerance=pt.CAPTION_TOLERANCE)]
        game.wait_look("the new name in the level list")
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



# ---- a script's one game ----------------------------------------------------------

def returning_player(game, music=70, sound=100):
    """A returning player, whom the game greets with the main menu."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tu.vo"), "w") as f:
        f.write("[tuvo]\nfirsttime=1\n")
    with open(os.path.join(folder, "SettingsC.txt"), "w") as f:
        f.write("[settings]\ninit=1\nmusic=%d\nsound=%d\ndelay=10\nfullscreen=1\ngrid=0\n"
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
