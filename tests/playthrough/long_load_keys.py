#!/usr/bin/env python3
"""long_load_keys.py <build dir>

A key tapped while the built game loads a big level is acted on once the
load is done, not lost. On a copy of the sample whose first level of
"1world" is made big (BIG x BIG cells, two rows of walls in three, written
below in the map format the game reads, the player inside the room's edge
with free cells to the right), the editor's level list opens that level and
the canvas's "test" plays it. Once the game logs that it started reading the
test play's map, a step right is pressed and let go, both while the load
still holds the game (the level's line has not come when the key is up);
the test then waits for the turn the step makes, after the line that the
level is in play.

Driven by X input as playthrough.py drives the game (its Game, waits and
steps, editor.py's and sharing.py's way to the level list and clicks); the
game's lines and the inputs are kept in <build>/long-load-keys.log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playthrough as pt  # noqa: E402
import editor  # noqa: E402
import mapfile  # noqa: E402
import sharing  # noqa: E402

BIG = 140
LEVEL = "1level"
# The wall's and the player's cells of the tileset (editor.TILES).
WALL = (1, 0)
PLAYER = (2, 0)
# The player's cell, by its number: column 2 of the second row, the first
# inside the room's edge, with empty cells to its right.
START = BIG + 2


def write_big_map(path):
    """A map of BIG x BIG cells, walls but for every third row from the
    second on (the first is the room's edge), the player on the cell START
    of the second row: three layers, the first with its tile and data
    planes, the other two empty."""
    main = bytearray(mapfile.tiles_where(BIG, BIG, WALL, lambda x, y: y % 3 != 1))
    main[2 * START:2 * START + 2] = bytes(PLAYER)
    empty = mapfile.tiles_where(BIG, BIG, WALL, lambda x, y: False)
    mapfile.write_map(path, [(BIG, BIG, bytes(main), bytes(BIG * BIG)),
                             (BIG, BIG, empty, None), (BIG, BIG, empty, None)])


def main():
    tiles = []

    def prepare(game):
        editor.returning_player(game)
        tiles.append(editor.level_files(game, LEVEL)[1])
        write_big_map(tiles[0])

    def stages(game, run):
        @run.stage("the big map reads back")
        def _():
            units = editor.read_map(tiles[0])
            walls = BIG * sum(1 for row in range(BIG) if row % 3 != 1)
            kinds = sorted(set(units.values()))
            return (units.get((2, 1)) == "player" and len(units) == walls + 1 and
                    kinds == ["player", "wall"]), "%d units" % len(units)

        @run.stage("the big level opened in the editor")
        def _():
            editor.open_world(game)
            x, y = editor.level_button(LEVEL)
            sharing.click(game, x, y, "the big level in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL))
            return True, ""

        @run.stage("a step tapped while the test play loads is taken after it")
        def _():
            sharing.click(game, *editor.TEST, "\"test\" on the canvas",
                          r"^Load Tilemap: .*temp\.l$")
            since = game.mark
            # Down and up while the load holds the game: both wait in its
            # queue, and the level's line has not come when the key is up.
            game.note("> keydown Right; keyup Right")
            game.xdo("keydown", "Right")
            game.xdo("keyup", "Right")
            if game.find_log(r"^Sample: level ", since)[0] is not None:
                game.fail("the tap", "the load was over before the key was up")
            game.expect(r"^Sample: level %s " % LEVEL, "the big level in play",
                        timeout=4 * pt.WAIT)
            loaded = game.mark
            m = game.expect(pt.TURN, "the step's turn")
            return game.mark > loaded, m.group(0)

    return editor.run_script("long-load-keys", stages, prepare)


if __name__ == "__main__":
    sys.exit(main())
