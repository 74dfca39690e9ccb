#!/usr/bin/env python3
"""editor_open_keys.py <build dir>

A key tapped while the built game's editor opens a big level is acted on
once the canvas is open, not dropped by the canvas's input lock after the
open. On a copy of the sample whose first level of "1world" is the map of
320 by 320 cells that editor_bigmap.py writes (a wall on nearly every inner
cell), the level list's click on that level is held until the game logs that
it started reading the map. Then Ctrl goes down and S is tapped, the tap
over before the canvas's line has come; Ctrl stays down until the level is
saved. The save's notice must come
after the canvas's line, and the map on disk reads back as written.

Driven by X input as playthrough.py drives the game; the game's lines and
the inputs are kept in <build>/editor-open-keys.log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import editor_bigmap  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

LEVEL = "1level"
OPENED = r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL)
SAVED = r"^Sample: notice Level saved$"


def stages(game, run):
    @run.stage("Ctrl+S tapped while the big level opens saves it once the canvas is open")
    def _():
        editor.open_world(game)
        game.rest_pointer()
        game.wait_look("the level list without walls")
        since = len(game.lines)
        # The click is let go once the game starts reading the map.
        sharing.click(game, *editor.level_button(LEVEL), "the level in the level list",
                      r"^Load Tilemap: .*%s\.l$" % LEVEL)
        game._key("keydown", "Control_L")
        try:
            game._key("keydown", "s")
            game._key("keyup", "s")
            if game.find_log(OPENED, since)[0] is not None:
                game.fail("the tap", "the canvas was open before the key was up")
            game.expect(OPENED, "the canvas opened", timeout=2 * pt.WAIT)
            saved = game.wait_log(SAVED)
        finally:
            game._key("keyup", "Control_L")
        return saved is not None, "saved after the canvas opened" if saved else "no save"

    @run.stage("the saved map reads back as written")
    def _():
        path = editor.level_files(game, LEVEL)[1]
        got = mapfile.read_layers(path)
        want = editor_bigmap.written_layers()
        same = [a[:3] == b[:3] for a, b in zip(got, want)]
        return len(got) == len(want) and all(same), "layers equal: %s" % same

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-open-keys", stages,
                             editor.with_level_map(LEVEL, editor_bigmap.written_layers()))


if __name__ == "__main__":
    sys.exit(main())
