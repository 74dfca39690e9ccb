#!/usr/bin/env python3
"""editor_bigfill.py <build dir>

A fill of the whole room of the largest map the editor makes, in the built
game on a copy of the sample, driven by X input as playthrough.py drives
it: this script writes an empty level of 320 by 320 cells into the copy's
world "1world", opens it in the editor, takes the fill tool and the wall
brush with single clicks and clicks the room's middle. The fill goes on a
part a tick; once the sample's undo step is recorded (every inner cell), a
Ctrl+S saves the level: its map on disk, read back by the map reader, has a
wall on each inner cell and nothing else. Ctrl+Z then takes the fill back
and a second Ctrl+S saves the level as it was written, byte for byte. The
log has no line of a script stopped by the budget.

Every step waits for the game's answer (the "Sample:" lines of the brush,
the tool, the fill's first unit, the undo step, the undo and the save
notice). The game's lines and the inputs are kept in
<build>/editor-bigfill.log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import editor_bigundo as big  # noqa: E402
import mapfile  # noqa: E402

SIZE = big.SIZE
INNER = (SIZE - 2) * (SIZE - 2)


def empty_level():
    empty = bytes(big.EMPTY) * (SIZE * SIZE)
    return [(SIZE, SIZE, empty, bytes(SIZE * SIZE))] * 3


def walled(level):
    """The level with a wall on every inner cell of its first layer."""
    tiles = bytearray(level[0][2])
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            tiles[2 * (y * SIZE + x):2 * (y * SIZE + x) + 2] = bytes(big.WALL)
    return [(SIZE, SIZE, bytes(tiles), level[0][3])] + level[1:]


def saved(game, path, want):
    big.with_ctrl(game, "s", "Ctrl+S", r"^Sample: notice Level saved$")
    wrong = big.differences(want, mapfile.read_layers(path))
    stopped = [line for line in game.lines if "stopped:" in line or "undo lost" in line]
    return not wrong and not stopped, "; ".join(wrong + stopped[:3]) or "equal"


def fill_and_undo(game, run, level):
    path = os.path.join(game.folder, "Data", "Worlds", editor.WORLD, "1level.l")

    @run.stage("the empty 320 by 320 level opened in the editor")
    def _():
        editor.open_world(game)
        big.click(game, editor.level_button("1level"), "the level in the level list",
                  r"^Sample: editor %s 1level$" % editor.WORLD)
        game.rest_pointer()
        return True, ""

    @run.stage("the whole room filled with walls, saved, read back")
    def _():
        since = len(game.lines)
        big.fill(game, "wall", (160, 160))
        made = big.recorded(game, since, "the fill")
        ok, said = saved(game, path, walled(level))
        return ok and made == INNER, "%d cells changed; %s" % (made, said)

    @run.stage("Ctrl+Z, saved, the map on disk as written")
    def _():
        undone = big.undo(game, "the fill")
        ok, said = saved(game, path, level)
        return ok and undone == INNER, "%d cells back; %s" % (undone, said)

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    level = empty_level()

    def prepare(game):
        editor.returning_player(game, music=0, sound=0)
        mapfile.write_map(os.path.join(game.folder, "Data", "Worlds", editor.WORLD,
                                       "1level.l"), level)

    return editor.run_script("editor-bigfill",
                             lambda game, run: fill_and_undo(game, run, level), prepare)


if __name__ == "__main__":
    sys.exit(main())
