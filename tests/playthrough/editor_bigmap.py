#!/usr/bin/env python3
"""editor_bigmap.py <build dir>

The editor of the built game on the sample opens the largest map it allows,
320 by 320 cells with a wall on every inner cell of its first layer (about
101,000 units), driven by X input as editor.py drives it: the world list
opens "1world", and a click on its first level, whose map this script
wrote, opens the canvas. The time from the click to the first screenshot
that shows the canvas (walls over its middle) is the test's own clock; it
must stay under OPEN_BOUND, and the game's processor time over it under
OPEN_CPU_BOUND. The whole room is on the screen: the canvas
takes an edit on each corner of its inner cells (the first and last row
and column), each waited for by the scripts' line (a brush, then the object
put on the free corner cell), and the walls are still on the screen after
them. A Ctrl+S saves the level: its map on disk, read back by mapfile.py,
holds the four objects' tiles on the corners and every other cell as
written. Last, the game's own tick counter gives the ticks a second the
canvas keeps, at rest and with the pointer moving over it.

The shots are kept in <build>/editor-bigmap/, the game's lines and the
inputs in <build>/editor-bigmap.log.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
from editor_bigundo import with_ctrl  # noqa: E402

SIDE = 320
# The sample's tileset cell of a wall (constants.lua).
WALL_TILE = (1, 0)
# The sample's tileset cells of the objects the edits put (constants.lua).
TILES = {"wall": (1, 0), "player": (2, 0), "goal": (3, 0), "block": (4, 0)}
# The four corners of the inner cells, which the map leaves free, and what
# the edits put on each.
EDITS = [("player", (1, 1)), ("goal", (SIDE - 2, 1)), ("block", (1, SIDE - 2)),
         ("wall", (SIDE - 2, SIDE - 2))]
FREE = [cell for _, cell in EDITS]
# The goal is 1 s from the click to the canvas, which BM_OpenBigMap
# measures. The open may use three times that of the game's processor time
# (the game's own, read from /proc, so a machine busy with other work does
# not count against it): the open on this machine took about 0.4 s of it
# (0.36 to 0.44 s in six runs), the first of the process, which makes the
# objects' storage. The wall time has a bound of its own for a loaded
# machine (5.97 s was seen with four play-throughs and three builds beside
# it).
OPEN_CPU_BOUND = 3.0
OPEN_BOUND = 8.0
# After the open the canvas keeps the game's 60 ticks a second, read from
# the game's own tick counter (WUVOLO_TICK_LOG) over SPAN ticks, at rest and
# while the pointer sweeps over the canvas. The README allows a machine
# busy with other work (a build, other play-throughs) to bring it down to
# LOADED_TICKS; below that the canvas is too slow.
GOAL_TICKS = 60.0
LOADED_TICKS = 50.0
SPAN = 180
TICKS = r"^Ticks: (\d+) at (\d+) ms, (\d+) kept, (\d+) mended$"


def cpu_seconds(pid):
    """The processor time a process has used, user and system, from
    /proc/<pid>/stat (fields 14 and 15, after the command's parentheses)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def walled(x, y):
    return 0 < x < SIDE - 1 and 0 < y < SIDE - 1 and (x, y) not in FREE


# The room fits the frame's height: 480 / 320 = 1.5 pixels a cell, the
# room 480 pixels a side, centred: (854 - 480) / 2 = 187 from the left.
ZOOM_CELL = 1.5
ROOM = (187, 0)


def cell_centre(column, row):
    return (int(ROOM[0] + (column + 0.5) * ZOOM_CELL), int(ROOM[1] + (row + 0.5) * ZOOM_CELL))



# The canvas's brushes along its bottom edge (editor_menudata.lua).
BRUSHES = {name: (60 + 70 * i, 450)
           for i, name in enumerate(["wall", "player", "goal", "block", "hole", "empty"])}

pt.LOOKS.update({
    # The walls at their cells fill the middle of the canvas: their two
    # shades, with the ground between the tiny cells.
    "the big map's walls": [
        pt.region("walls over the canvas's middle", (200, 150, 400, 300), pt.WALL, least=0.5),
    ],
    "the level list without walls": [
        pt.region("no walls over the canvas's middle", (200, 150, 400, 300), pt.WALL,
                  most=0.2),
    ],
})


def written_layers():
    return [(SIDE, SIDE, mapfile.tiles_where(SIDE, SIDE, WALL_TILE, walled), None)] + \
        [(SIDE, SIDE, mapfile.tiles_where(SIDE, SIDE, WALL_TILE, lambda x, y: False),
          None)] * 2


def differences(got):
    """The saved layers against the written ones with the edits' tiles on
    the corners: the first layer's cells, the other layers whole."""
    want = written_layers()
    if [layer[:2] for layer in got] != [layer[:2] for layer in want]:
        return False, "layers %s" % [layer[:2] for layer in got]
    tiles = bytearray(want[0][2])
    for brush, (x, y) in EDITS:
        tiles[2 * (y * SIDE + x):2 * (y * SIDE + x) + 2] = bytes(TILES[brush])
    wrong = ["%d,%d holds %s" % (n // 2 % SIDE, n // 2 // SIDE, tuple(got[0][2][n:n + 2]))
             for n in range(0, len(tiles), 2) if got[0][2][n:n + 2] != tiles[n:n + 2]]
    wrong += ["layer %d" % i for i in (1, 2) if got[i][2] != want[i][2]]
    if wrong:
        return False, "cells differ: %s" % ", ".join(wrong[:8])
    return True, "the four corners hold %s, every other cell as written" % ", ".join(
        brush for brush, _ in EDITS)


def put(game, brush, cell):
    """The brush from the canvas's bottom edge, then a click on the cell,
    each answered by the scripts' line."""
    editor.wait_click(game, BRUSHES[brush], "the %s brush" % brush,
                      r"^Sample: brush %s$" % brush)
    editor.wait_click(game, cell_centre(*cell), "the %s on %d,%d" % ((brush,) + cell),
                      r"^Sample: placed %s %d,%d$" % ((brush,) + cell))


def open_big_map(game, run, measured):
    @run.stage("the 320 x 320 map opened from the level list")
    def _():
        editor.open_world(game)
        game.rest_pointer()
        game.wait_look("the level list without walls")
        x, y = editor.level_button("1level")
        game.xdo("mousemove", str(game.geometry[0] + x), str(game.geometry[1] + y))
        time.sleep(pt.TAP)
        # The clock runs from the first press to the first screenshot that
        # shows the canvas. A press the list turns away (its buttons cool
        # down a few ticks after it opens) is made again until the map's
        # load or the canvas answers it; never during the load, whose tick
        # a press would outlast.
        start = time.monotonic()
        cpu_start = cpu_seconds(game.proc.pid)
        taken = r"^(Load Tilemap: .*1level\.l|Sample: editor %s 1level)$" % editor.WORLD
        since = len(game.lines)
        while True:
            held = game.hold(taken, lambda: game.xdo("mousedown", "1"),
                             lambda: game.xdo("mouseup", "1"))
            answer = game._answer(taken, None, since, time.monotonic() + pt.AGAIN)
            game.let_go(held)
            if answer is not None:
                break
            if time.monotonic() - start > pt.WAIT or not game.running():
                return False, "the first level: no answer to the click"
            time.sleep(pt.TAP)
        game.wait_look("the big map's walls", timeout=pt.WAIT)
        took = time.monotonic() - start
        cpu = cpu_seconds(game.proc.pid) - cpu_start
        game.expect(r"^Sample: editor %s 1level$" % editor.WORLD, "the canvas opened")
        measured["open"] = took
        said = "the canvas showed %.2f s after the click, %.2f s of the game's processor" \
               " time" % (took, cpu)
        if took > OPEN_BOUND or cpu > OPEN_CPU_BOUND:
            return False, "%s (bounds %.1f s and %.1f s)" % (said, OPEN_BOUND, OPEN_CPU_BOUND)
        return True, said

    @run.stage("an edit on each corner of the big map answered")
    def _():
        for brush, cell in EDITS:
            put(game, brush, cell)
        game.rest_pointer()
        game.wait_look("the big map's walls")
        return True, ", ".join("a %s on %d,%d" % ((brush,) + cell) for brush, cell in EDITS)

    @run.stage("saved, the corners' objects in the map on disk")
    def _():
        path = os.path.join(game.folder, "Data", "Worlds", editor.WORLD, "1level.l")
        # The notice comes once the map and the level's file are written.
        with_ctrl(game, "s", "Ctrl+S", r"^Sample: notice Level saved$")
        return differences(mapfile.read_layers(path))

    def tick_rate(during=None):
        """Ticks a second by the game's counter, over SPAN ticks from the
        next counter line on, and the share of them drawn from the kept
        picture of the layers and the share mended there; during() runs
        between the two lines."""
        game.mark = len(game.lines)
        first = game.wait_log(TICKS)
        if first is None:
            return None
        if during is not None:
            during()
        while True:
            last = game.wait_log(TICKS)
            if last is None:
                return None
            ticks = int(last.group(1)) - int(first.group(1))
            if ticks >= SPAN:
                rate = ticks * 1000.0 / max(1, int(last.group(2)) - int(first.group(2)))
                return (rate, (int(last.group(3)) - int(first.group(3))) / ticks,
                        (int(last.group(4)) - int(first.group(4))) / ticks)

    def sweep():
        """The pointer across the canvas's inner cells and back, row by row."""
        for row in range(4, SIDE - 4, 20):
            for column in list(range(4, SIDE - 4, 16)) + list(range(SIDE - 5, 3, -16)):
                x, y = cell_centre(column, row)
                game.xdo("mousemove", str(game.geometry[0] + x), str(game.geometry[1] + y))

    # Reported, not yet required: a changed object is drawn again only
    # where it stands and a still one is left out of the update, but every
    # tick still prints each of the map's objects for the kept picture, and
    # the canvas stays below the goal.
    @run.stage("the big map's canvas keeps 60 ticks a second",
               pending="every tick prints each of the map's objects for the kept picture")
    def _():
        game.rest_pointer()
        rest = tick_rate()
        moving = tick_rate(sweep)
        game.rest_pointer()
        if rest is None or moving is None:
            return False, "no tick counter lines (at rest %s, moving %s)" % (rest, moving)
        measured["ticks"] = (rest[0], moving[0])
        said = "%.1f ticks a second at rest, %.1f with the pointer moving over the canvas" \
               " (goal %.0f, at least %.0f on a busy machine); %.0f %% and %.0f %% of them" \
               " drawn from a kept picture of the layers, %.0f %% and %.0f %% with it mended" \
               " where objects changed" % (
                   rest[0], moving[0], GOAL_TICKS, LOADED_TICKS, rest[1] * 100, moving[1] * 100,
                   rest[2] * 100, moving[2] * 100)
        return min(rest[0], moving[0]) >= LOADED_TICKS, said

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    with_map = editor.with_level_map("1level", written_layers())

    def prepare(game):
        with_map(game)
        game.env["WUVOLO_TICK_LOG"] = "1"
    return editor.run_script("editor-bigmap", lambda game, run: open_big_map(game, run, {}),
                             prepare)


if __name__ == "__main__":
    sys.exit(main())
