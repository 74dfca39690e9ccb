#!/usr/bin/env python3
"""editor_bigundo.py <build dir>

The editor's undo on a map of the largest size the editor makes, in the
built game on a copy of the sample, driven by X input as playthrough.py
drives it: this script writes a level of 320 by 320 cells into the copy's
world "1world" (its first level's map, written from the map format by the
small writer below), opens it in the editor, and makes each edit a player
makes there with single clicks and keys (a place, an erase, a change, a
fill, a cut, a turn, the whole-level move), each taken back with Ctrl+Z.
After the undos a Ctrl+S saves the level: its map on disk, read back by the
reader below, holds every layer's cells and bytes as written, and the log
has no line of a script stopped by the budget.

Every step waits for the game's answer: the "Sample:" lines of the sample's
scripts (a brush or tool taken, a unit placed or removed, an undo step
recorded, an undo, the whole-level move) and the game's "Save Tilemap"
line. The game's lines and the inputs are kept in
<build>/editor-bigundo.log.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

SIZE = 320
WALL = (1, 0)
EMPTY = (255, 255)
# The walls: rows 100 to 124 of the inner columns (7,950 units), and a ring
# around a pocket of three by three empty cells (150 to 152, 180 to 182).
WALL_ROWS = range(100, 125)
RING = [(149 + i, 179) for i in range(5)] + [(149 + i, 183) for i in range(5)] + \
       [(149, 180 + i) for i in range(3)] + [(153, 180 + i) for i in range(3)]

# The room fits the frame's height: a cell is 480 / 320 = 1.5 pixels, the
# room 480 pixels on a side, centred.
CELL = 1.5
ORIGIN = (187, 0)


def point(column, row):
    return (int(ORIGIN[0] + (column + 0.5) * CELL), int(ORIGIN[1] + (row + 0.5) * CELL))


# The canvas's brushes along its bottom edge and its tools on the sidebar
# (editor_menudata.lua, editor_quick.lua).
BRUSHES = {name: (60 + 70 * i, 450)
           for i, name in enumerate(["wall", "player", "goal", "block", "hole", "empty"])}
TOOLS = {"normal": (836, 150), "fill": (836, 300), "erase": (836, 330)}

def big_level():
    tiles = bytearray(bytes(EMPTY) * (SIZE * SIZE))
    walls = [(x, y) for y in WALL_ROWS for x in range(1, SIZE - 1)] + RING
    for x, y in walls:
        tiles[2 * (y * SIZE + x):2 * (y * SIZE + x) + 2] = bytes(WALL)
    empty = bytes(EMPTY) * (SIZE * SIZE)
    return [(SIZE, SIZE, bytes(tiles), bytes(SIZE * SIZE))] + \
        [(SIZE, SIZE, empty, bytes(SIZE * SIZE))] * 2


def differences(want, got):
    if len(want) != len(got):
        return ["%d layers, not %d" % (len(got), len(want))]
    wrong = []
    for i, (a, b) in enumerate(zip(want, got)):
        if a[:2] != b[:2]:
            wrong.append("layer %d is %d x %d" % ((i,) + b[:2]))
            continue
        for what, x, y in (("tiles", a[2], b[2]), ("bytes", a[3], b[3])):
            step = 2 if what == "tiles" else 1
            cells = [n // step for n in range(len(x)) if x[n] != y[n]]
            if cells:
                wrong.append("layer %d: %d cells' %s differ, first at %d,%d" %
                             (i, len(set(cells)), what, cells[0] % a[0], cells[0] // a[0]))
    return wrong


# ---- steps -----------------------------------------------------------------------------

def click(game, at, step, log, button="1"):
    return sharing.click(game, at[0], at[1], step, log, button)


def take_brush(game, name):
    click(game, BRUSHES[name], "the %s brush" % name, r"^Sample: brush %s$" % name)


# The tool the canvas holds: it opens with the normal tool ("Sample: tool
# normal" as it opens); a click on the tool it holds may go unanswered.
held_tool = ["normal"]


def take_tool(game, name):
    if held_tool[0] != name:
        click(game, TOOLS[name], "the %s tool" % name, r"^Sample: tool %s$" % name)
        held_tool[0] = name


def recorded(game, since, step, timeout=pt.WAIT):
    """The undo step the edit closed, from the log's line since on: its
    count of changed cells."""
    end = time.monotonic() + timeout
    while True:
        m, i = game.find_log(r"^Sample: editor step (\d+) \d+$", since)
        if m:
            game.mark = max(game.mark, i + 1)
            return int(m.group(1))
        if time.monotonic() > end or not game.running():
            game.fail(step + ": the undo step")
        time.sleep(pt.POLL)


def with_ctrl(game, key, step, log):
    """Left Ctrl held while the key is tapped until the log answers: let go
    of together, the key could be seen a tick without Ctrl (S and D alone
    move the whole level)."""
    game._key("keydown", "Control_L")
    try:
        return game.tap_until(key, step, log)
    finally:
        game._key("keyup", "Control_L")


def undo(game, step):
    """Ctrl+Z until the undo answers: done at once, or its progress (it goes
    on over ticks, and a Ctrl+Z tapped again would act after it); then its
    end. The count of cells it took back."""
    m = with_ctrl(game, "z", step + ": Ctrl+Z",
                  r"^Sample: editor (?:undo (\d+) \d+|progress undo \d+)$")
    if m.group(1) is None:
        m = game.expect(r"^Sample: editor undo (\d+) \d+$", step + ": the undo's end")
    return int(m.group(1))


def place(game, brush, cell):
    take_tool(game, "normal")
    take_brush(game, brush)
    click(game, point(*cell), "a %s on %d,%d" % ((brush,) + cell),
          r"^Sample: placed %s %d,%d$" % ((brush,) + cell))


def erase(game, cell):
    take_tool(game, "erase")
    click(game, point(*cell), "the eraser on %d,%d" % cell, r"^Sample: removed %d,%d$" % cell)


def fill(game, brush, cell):
    take_tool(game, "fill")
    take_brush(game, brush)
    click(game, point(*cell), "a fill of %ss from %d,%d" % ((brush,) + cell),
          r"^Sample: placed %s " % brush)


def cut(game, cell):
    take_tool(game, "normal")
    click(game, point(*cell), "a middle click on %d,%d" % cell,
          r"^Sample: removed %d,%d$" % cell, button="2")


def turn(game, cell):
    take_tool(game, "normal")
    gx, gy = game.geometry[0], game.geometry[1]
    x, y = point(*cell)
    game.xdo("mousemove", str(gx + x), str(gy + y))
    game.tap_until("Left", "Left over %d,%d" % cell, r"^Sample: editor step \d+ 1$")


def move_all(game):
    # The cursor off the level's cells, on the sidebar's blank end.
    gx, gy = game.geometry[0], game.geometry[1]
    game.xdo("mousemove", str(gx + 836), str(gy + 420))
    game.tap_until("d", "D, the whole level right", r"^Sample: editor moveall 0$")


def move_all_and_undo(game):
    """The whole-level move right, then Ctrl+Z: the cells its undo step
    changed and the cells the undo took back."""
    since = len(game.lines)
    move_all(game)
    # A level full of units moves over ticks, telling its progress: a loaded
    # machine was seen to take 31 s for the 101,124 units.
    made = recorded(game, since, "the whole-level move", timeout=4 * pt.WAIT)
    return made, undo(game, "the whole-level move")


# Each edit, the cells it changes as worked out by hand (None: more than
# one can count here; the map on disk decides).
EDITS = [
    ("a block placed", lambda g: place(g, "block", (60, 150)), 1),
    ("a wall erased", lambda g: erase(g, (60, 110)), 1),
    ("a wall changed into a hole", lambda g: place(g, "hole", (61, 110)), 1),
    ("the pocket filled with goals", lambda g: fill(g, "goal", (151, 181)), 9),
    ("a wall cut out", lambda g: cut(g, (63, 110)), 1),
    ("a wall turned left", lambda g: turn(g, (64, 110)), 1),
]


def open_first_level(game):
    """The world's first level opened on the canvas from its level list."""
    editor.open_world(game)
    click(game, editor.level_button("1level"), "the level in the level list",
          r"^Sample: editor %s 1level$" % editor.WORLD)
    game.rest_pointer()


def edit_and_undo(game, run, level):
    @run.stage("the 320 by 320 level opened in the editor")
    def _():
        open_first_level(game)
        return True, "%d walls" % (len(WALL_ROWS) * (SIZE - 2) + len(RING))

    for what, act, cells in EDITS:
        @run.stage(what + ", then Ctrl+Z")
        def _(act=act, cells=cells, what=what):
            since = len(game.lines)
            act(game)
            made = recorded(game, since, what)
            undone = undo(game, what)
            ok = made == cells and undone == made
            return ok, "%d cell(s) changed, %d back" % (made, undone)

    @run.stage("the whole level moved right, then Ctrl+Z")
    def _():
        made, undone = move_all_and_undo(game)
        # Each wall row loses its first wall; the ring's side cells move.
        want = len(WALL_ROWS) + 16
        return made == want and undone == made, "%d cells changed, %d back" % (made, undone)

    @run.stage("saved, the map on disk as written, no script stopped")
    def _():
        path = os.path.join(game.folder, "Data", "Worlds", editor.WORLD, "1level.l")
        # The notice comes once the map and the level's file are written.
        with_ctrl(game, "s", "Ctrl+S", r"^Sample: notice Level saved$")
        wrong = differences(level, mapfile.read_layers(path))
        stopped = [line for line in game.lines if "stopped:" in line or "undo lost" in line]
        return not wrong and not stopped, "; ".join(wrong + stopped[:3]) or "equal"

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def run_on_level(name, stages, level):
    """editor.run_script for a returning player (music and sound off) whose
    world's first level has the map layers given; stages(game, run, level)."""
    def prepare(game):
        editor.returning_player(game, music=0, sound=0)
        mapfile.write_map(os.path.join(game.folder, "Data", "Worlds", editor.WORLD,
                                       "1level.l"), level)

    return editor.run_script(name, lambda game, run: stages(game, run, level), prepare)


def main():
    return run_on_level("editor-bigundo", edit_and_undo, big_level())


if __name__ == "__main__":
    sys.exit(main())
