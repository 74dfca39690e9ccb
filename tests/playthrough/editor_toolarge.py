#!/usr/bin/env python3
"""editor_toolarge.py <build dir>

The game opens maps of at most 320 by 320 cells (editor_bigmap.py opens
the largest, with a unit on every inner cell). This script gives the first
level of the sample's "1world" a map one column wider, 321 by 320 cells,
and opens it from the editor's level list by X input as editor.py does:
the game refuses it, the notice "Map too large" is on the screen, and a
Ctrl+S is answered "Level not saved!". The map on disk is then compared
byte for byte with the one written, and so is the level's data file.

The shots are kept in <build>/editor-toolarge/, the game's lines and the
inputs in <build>/editor-toolarge.log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
from editor_bigundo import with_ctrl  # noqa: E402

# The first size refused: one column past the largest map the game opens.
WIDTH, HEIGHT = 321, 320
WALL_TILE = (1, 0)


def layers():
    # A wall on the border, the inside empty: the file stays small.
    border = mapfile.tiles_where(WIDTH, HEIGHT, WALL_TILE,
                                 lambda x, y: x in (0, WIDTH - 1) or y in (0, HEIGHT - 1))
    empty = mapfile.tiles_where(WIDTH, HEIGHT, WALL_TILE, lambda x, y: False)
    return [(WIDTH, HEIGHT, border, None), (WIDTH, HEIGHT, empty, None),
            (WIDTH, HEIGHT, empty, None)]


def refused(game, run):
    data_path, map_path = editor.level_files(game, "1level")
    with open(map_path, "rb") as f:
        map_before = f.read()
    with open(data_path, "rb") as f:
        data_before = f.read()

    @run.stage("the 321 x 320 map refused with a word on screen")
    def _():
        editor.open_world(game)
        game.rest_pointer()
        editor.wait_click(game, editor.level_button("1level"), "the first level",
                          r"^Sample: editor %s 1level$" % editor.WORLD)
        # Logged while the level loads, before the canvas's line.
        m, _ = game.find_log(r"^Map .*1level\.l refused: its layer 0 is (\d+) x (\d+) cells",
                             game.start_mark)
        if m is None or (int(m.group(1)), int(m.group(2))) != (WIDTH, HEIGHT):
            return False, "no refusal of the %d x %d map" % (WIDTH, HEIGHT)
        game.rest_pointer()
        editor.told(game, pt.language("maptoolarge"))
        return True, "refused, the notice on screen"

    @run.stage("a Ctrl+S does not write over it")
    def _():
        with_ctrl(game, "s", "Ctrl+S", r"^Sample: notice Level not saved!$")
        return True, "\"Level not saved!\""

    @run.stage("quit, the level's files on disk as written")
    def _():
        game.stop()
        with open(map_path, "rb") as f:
            map_after = f.read()
        with open(data_path, "rb") as f:
            data_after = f.read()
        wrong = [name for name, a, b in (("the map", map_before, map_after),
                                         ("the data file", data_before, data_after)) if a != b]
        if wrong:
            return False, "%s changed on disk" % " and ".join(wrong)
        return True, "the map (%d bytes) and the data file byte for byte as written" % len(
            map_after)


def main():
    return editor.run_script("editor-toolarge", refused,
                             editor.with_level_map("1level", layers()))


if __name__ == "__main__":
    sys.exit(main())
