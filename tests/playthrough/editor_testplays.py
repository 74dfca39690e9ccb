#!/usr/bin/env python3
"""editor_testplays.py <build dir>

No test play from the editor writes the player's files: in the built game
on a copy of the sample, driven by X input as editor.py drives it, a
returning player (whose save has not seen the intro) opens "1world" in
the editor and plays each kind of level from the canvas: the level
"1level" by the canvas's "test" (a step made), and the draft map "2level" by F3.
The map's test play plays no intro over it (the log has no "intro" line of
the sample). Back in the editor after each, and again after the game has
ended, every file of the player's data folder is byte for byte as it was
before the first test play (the tests read the folder themselves).

Every step waits for the game's answer (the sample's "Sample:" lines). The
game's lines and the inputs are kept in <build>/editor-testplays.log.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402


def player_files(game):
    """Every file of the player's data folder, by its path in it, with its
    bytes."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def changes(before, after):
    wrong = ["%s is new" % name for name in sorted(set(after) - set(before))]
    wrong += ["%s is gone" % name for name in sorted(set(before) - set(after))]
    wrong += ["%s changed" % name for name in sorted(set(before) & set(after))
              if before[name] != after[name]]
    return wrong


def stages(game, run):
    kept = {}

    @run.stage("the level opened in the editor, the player's files read")
    def _():
        editor.open_world(game)
        editor.wait_click(game, editor.level_button("1level"), "1level in the level list",
                          r"^Sample: editor %s 1level$" % editor.WORLD)
        game.rest_pointer()
        kept["files"] = player_files(game)
        return True, "%d files: %s" % (len(kept["files"]), ", ".join(sorted(kept["files"])))

    @run.stage("the level tested and played, back in the editor: the player's files as "
               "before")
    def _():
        editor.wait_click(game, editor.TEST, "\"test\" on the canvas", r"^Sample: level 1level ")
        game.expect(r"^Sample: menu ingame$", "the test play")
        pt.turn(game, "Right", "3,2")
        game.press("F3", "F3 back to the editor",
                   log=r"^Sample: editor %s 1level$" % editor.WORLD, again=pt.AGAIN)
        wrong = changes(kept["files"], player_files(game))
        return not wrong, "; ".join(wrong) or "every file as before"

    @run.stage("the draft map tested by F3 without the intro, back in the editor: the player's "
               "files as before")
    def _():
        game.press("BackSpace", "back to the level list", log=r"^Sample: menu level$",
                   again=pt.AGAIN)
        editor.wait_click(game, editor.level_button("2level"), "2level in the level list",
                          r"^Sample: editor %s 2level$" % editor.WORLD)
        game.rest_pointer()
        since = len(game.lines)
        game.press("F3", "F3, the map's test play", log=r"^Sample: level 2level ",
                   again=pt.AGAIN)
        game.press("F3", "F3 back to the editor",
                   log=r"^Sample: editor %s 2level$" % editor.WORLD, again=pt.AGAIN)
        intro = [line for line in game.lines[since:] if line.startswith("Sample: intro")]
        wrong = changes(kept["files"], player_files(game)) + intro
        return not wrong, "; ".join(wrong) or "no intro, every file as before"

    @run.stage("the game ended: the player's files as before the test plays")
    def _():
        game.stop()
        wrong = changes(kept["files"], player_files(game))
        return not wrong, "; ".join(wrong) or "every file as before"


def main():
    return editor.run_script("editor-testplays", stages)


if __name__ == "__main__":
    sys.exit(main())
