#!/usr/bin/env python3
"""editor_bigfull.py <build dir>

The editor's drawing tools, selection and whole-level move on a map of the
largest size the editor makes with a unit on every inner cell, in the
built game on a copy of the sample, driven by X input as editor_bigundo.py
drives it: a wall stands on each of the 318 by 318 inner cells of the
first level of "1world" (its map written by mapfile.py). On it the player
draws a line of 180 blocks, the outline of a 5 by 5 rectangle (16), a
filled 5 by 5 rectangle (25), fills the walls with blocks (every inner
cell; its undo goes on over ticks, telling its progress, and a Ctrl+Z and
a Ctrl+S pressed meanwhile act after it: nothing is left to undo, and the
save holds the map as written), picks a filled rectangle with the selection tool and stamps it
elsewhere, and moves the whole level right with D; each is taken back with
Ctrl+Z. The undo step each edit closes counts the cells it changed, which
must be every cell the edit covers: a script the budget stopped part-way
changes fewer. A Ctrl+S after a line and after the stamp saves the level:
the map on disk, read back by mapfile.py, holds the edit's blocks on every
cell it covers; the last save, after every undo, holds the map as written.
The log has no line of a script stopped by the budget.

Every step waits for the game's answer (the sample's "Sample:" lines and
the save's notice). The game's lines and the inputs are kept in
<build>/editor-bigfull.log.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
from editor_bigundo import (CELL, ORIGIN, click, differences, move_all_and_undo,  # noqa: E402
                            recorded, open_first_level, run_on_level, take_brush, undo,
                            with_ctrl)

SIZE = 320
WALL, BLOCK = (1, 0), (4, 0)
INNER = SIZE - 2

# The canvas's sidebar: the tools 30 apart from y 150 at x 836
# (editor_menudata.lua).
TOOLS = {name: (836, 150 + 30 * i) for i, name in
         enumerate(["normal", "line", "rectangle", "fillrectangle", "select", "fill", "erase"])}


def point(column, row):
    return (int(ORIGIN[0] + (column + 0.5) * CELL), int(ORIGIN[1] + (row + 0.5) * CELL))


def inner(x, y):
    return 0 < x < SIZE - 1 and 0 < y < SIZE - 1


def full_level(blocks=()):
    """Walls on every inner cell, blocks on the cells listed; the other
    layers empty."""
    blocks = set(blocks)
    tiles = bytearray(mapfile.tiles_where(SIZE, SIZE, WALL, inner))
    for x, y in blocks:
        tiles[2 * (y * SIZE + x):2 * (y * SIZE + x) + 2] = bytes(BLOCK)
    empty = mapfile.tiles_where(SIZE, SIZE, WALL, lambda x, y: False)
    return [(SIZE, SIZE, bytes(tiles), bytes(SIZE * SIZE))] + \
        [(SIZE, SIZE, empty, bytes(SIZE * SIZE))] * 2


def square(left, top, side, outline=False):
    return [(left + x, top + y) for y in range(side) for x in range(side)
            if not outline or x in (0, side - 1) or y in (0, side - 1)]


# The cells each drag covers, worked out by hand: a row of 180 from column
# 10, a 5 by 5 outline, a filled 5 by 5. All lie below the hotbar's row
# along the canvas's top and above the buttons along its bottom.
LINE = [(10 + i, 200) for i in range(180)]
OUTLINE = square(60, 120, 5, outline=True)
FILLED = square(80, 120, 5)
# The selection's source (a filled rectangle kept for it) and the cell its
# bottom-right corner is stamped on.
SOURCE = square(100, 140, 5)
STAMP_AT = (144, 184)
STAMPED = square(140, 180, 5)

held_tool = ["normal"]


def take_tool(game, name):
    if held_tool[0] != name:
        click(game, TOOLS[name], "the %s tool" % name, r"^Sample: tool %s$" % name)
        held_tool[0] = name


def drag(game, start, end, step):
    """The left button down on the start cell, the pointer moved a cell at a
    time (along the row, then the column) to the end cell and let go there;
    the undo step the release closes is the answer, its count returned."""
    gx, gy = game.geometry[0], game.geometry[1]

    def to(cell):
        x, y = point(*cell)
        game.xdo("mousemove", str(gx + x), str(gy + y))

    since = len(game.lines)
    to(start)
    time.sleep(pt.TAP)
    # Held on the start cell until the canvas opens the drag there (it
    # waits out the cool-down of the button taken before).
    game.xdo("mousedown", "1")
    game.expect(r"^Editor: drag from %d,%d$" % start, step + ": the drag's start")
    c, r = start
    while (c, r) != end:
        c += (end[0] > c) - (end[0] < c)
        if c == end[0]:
            r += (end[1] > r) - (end[1] < r)
        to((c, r))
        time.sleep(pt.TAP / 3)
    time.sleep(pt.TAP)
    game.xdo("mouseup", "1")
    return recorded(game, since, step)


def saved(game, want, step):
    path = os.path.join(game.folder, "Data", "Worlds", editor.WORLD, "1level.l")
    with_ctrl(game, "s", step + ": Ctrl+S", r"^Sample: notice Level saved$")
    return differences(want, mapfile.read_layers(path))


def stopped_lines(game):
    return [line for line in game.lines if "stopped" in line or "undo lost" in line]


def stages(game, run, level):
    @run.stage("the 320 by 320 level with a wall on every inner cell opened in the editor")
    def _():
        open_first_level(game)
        return True, "%d walls" % (INNER * INNER)

    drags = [("a line of 180 blocks", "line", LINE),
             ("a 5 by 5 rectangle's outline of blocks", "rectangle", OUTLINE),
             ("a filled 5 by 5 rectangle of blocks", "fillrectangle", FILLED)]
    for what, tool, cells in drags:
        @run.stage(what + ", then Ctrl+Z")
        def _(what=what, tool=tool, cells=cells):
            take_tool(game, tool)
            take_brush(game, "block")
            made = drag(game, cells[0], cells[-1], what)
            wrong = saved(game, full_level(cells), what) if tool == "line" else []
            undone = undo(game, what)
            ok = made == len(cells) and undone == made and not wrong and not stopped_lines(game)
            return ok, "%d of %d cells changed, %d back%s" % (
                made, len(cells), undone, "; " + "; ".join(wrong) if wrong else "")

    @run.stage("every wall filled with blocks, then Ctrl+Z, and Ctrl+Z and Ctrl+S pressed "
               "while it goes on act after it")
    def _():
        take_tool(game, "fill")
        take_brush(game, "block")
        since = len(game.lines)
        click(game, point(160, 160), "the fill", r"^Sample: placed block ")
        made = recorded(game, since, "the fill")
        # The undo of every cell goes on over ticks and says how far it is;
        # the keys pressed meanwhile wait for it, in their order.
        with_ctrl(game, "z", "the fill's Ctrl+Z", r"^Sample: editor progress undo \d+$")
        for key in ("z", "s"):
            with_ctrl(game, key, "Ctrl+%s during the undo" % key.upper(),
                      r"^Editor: Ctrl\+%s waits for the work under way to end$" % key.upper())
        undone = int(game.expect(r"^Sample: editor undo (\d+) \d+$", "the undo's end").group(1))
        order = [game.expect(log, step)
                 for log, step in ((r"^Sample: notice Nothing left to undo$",
                                    "the second Ctrl+Z, after the undo"),
                                   (r"^Sample: notice Level saved$", "the Ctrl+S, after it"))]
        path = os.path.join(game.folder, "Data", "Worlds", editor.WORLD, "1level.l")
        wrong = differences(level, mapfile.read_layers(path))
        ok = (made == INNER * INNER and undone == made and len(order) == 2 and not wrong and
              not stopped_lines(game))
        return ok, "%d of %d cells changed, %d back, then nothing left to undo and saved%s" % (
            made, INNER * INNER, undone, "; " + "; ".join(wrong) if wrong else "")

    @run.stage("a filled rectangle picked with the selection tool and stamped, then Ctrl+Z")
    def _():
        take_tool(game, "fillrectangle")
        take_brush(game, "block")
        made = drag(game, SOURCE[0], SOURCE[-1], "the selection's source")
        take_tool(game, "select")
        gx, gy = game.geometry[0], game.geometry[1]
        # The release picks the rectangle: the cursor then carries it, and a
        # click stamps it with its bottom-right cell under the cursor.
        for at, act in ((SOURCE[0], "mousedown"), (SOURCE[-1], "mouseup")):
            x, y = point(*at)
            game.xdo("mousemove", str(gx + x), str(gy + y))
            time.sleep(pt.TAP)
            game.xdo(act, "1")
            if act == "mousedown":
                game.expect(r"^Editor: drag from %d,%d$" % at, "the selection's start")
        picked = game.expect(r"^Sample: selection (\d+),(\d+) (\d+)x(\d+) (\d+)$",
                             "the selection picked")
        since = len(game.lines)
        click(game, point(*STAMP_AT), "the stamp", r"^Sample: placed block ")
        stamped = recorded(game, since, "the stamp")
        wrong = saved(game, full_level(SOURCE + STAMPED), "the stamp")
        # The carried selection is let go with a right click: the canvas
        # takes no undo while it carries one.
        click(game, point(*STAMP_AT), "a right click", r"^Editor: selection dropped$",
              button="3")
        back = undo(game, "the stamp")
        source_back = undo(game, "the selection's source")
        # Each of the 25 cells holds a block, picked on the first layer.
        want_pick = ("%d,%d" % SOURCE[0], "5x5", len(SOURCE))
        got_pick = ("%s,%s" % picked.group(1, 2), "%sx%s" % picked.group(3, 4),
                    int(picked.group(5)))
        ok = (made == len(SOURCE) and got_pick == want_pick and stamped == len(STAMPED) and
              back == stamped and source_back == made and not wrong and
              not stopped_lines(game))
        return ok, "source %d cells, picked %s, stamp %d of %d, %d and %d back%s" % (
            made, " ".join(map(str, got_pick)), stamped, len(STAMPED), back, source_back,
            "; " + "; ".join(wrong) if wrong else "")

    @run.stage("the whole level moved right, then Ctrl+Z")
    def _():
        made, undone = move_all_and_undo(game)
        # Every unit moves a cell right: only the first column's cells
        # change (they empty), and the last column's units leave.
        return made == INNER and undone == made and not stopped_lines(game), \
            "%d cells changed, %d back" % (made, undone)

    @run.stage("saved after every undo: the map on disk as written, no script stopped")
    def _():
        wrong = saved(game, level, "the last save")
        stopped = stopped_lines(game)
        return not wrong and not stopped, "; ".join(wrong + stopped[:3]) or "equal"

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return run_on_level("editor-bigfull", stages, full_level())


if __name__ == "__main__":
    sys.exit(main())
