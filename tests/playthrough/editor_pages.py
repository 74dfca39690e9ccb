#!/usr/bin/env python3
"""editor_pages.py <build dir>

The level size page shows the value it changes. On the sample's "1world",
its first level is opened from the level list, the level settings' "Level
size" row opens the page: it says the level's size (the room's, as the
level's map file on disk has it, read by mapfile.read_layers). A preset,
"35 x 20", only sets what "Apply" will make: the page still says the old
size. "Apply" then says the new size in a notice and on the page.

Driven by X input as playthrough.py drives the game; the game's lines and
the inputs are kept in <build>/editor-pages.log, the shots in
<build>/editor-pages/.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402

LEVEL = "1level"
# The page's buttons in two columns (editor_menudata.lua's rows, the menus'
# layout): "35 x 20" ends the right one, "Apply" the left; the size line
# stands right of them from x 596, y 56.
PRESET = (537, 371)
APPLY = (317, 415)
SIZE_BOX = (592, 44, 714, 68)


def size_line(width, height):
    return "%s: %d x %d" % (editor.language("levelsize_now"), width, height)


def size_seen(game, width, height, since=None):
    """The page's size line reads so, and, since a line of the log, the
    scripts made it so."""
    line = size_line(width, height)
    name = "the page's \"%s\"" % line
    pt.LOOKS[name] = [pt.words("the size line", SIZE_BOX, line)]
    game.wait_look(name)
    if since is not None and game.find_log(r"^Sample: levelsize %s$" % re.escape(line),
                                           since)[0] is None:
        game.fail(name, "not made by the scripts")


def stages(game, run):
    @run.stage("the level size page says the level's size")
    def _():
        width, height = mapfile.read_layers(editor.level_files(game, LEVEL)[1])[0][:2]
        editor.open_world(game)
        editor.wait_click(game, editor.level_button(LEVEL), "the level in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL))
        editor.wait_click(game, editor.SETTINGS, "the level settings",
                          r"^Sample: menu editorsettingsmenu$")
        pt.step_to(game, "editorsettingsmenu", "levelsize")
        pt.choose(game, "\"Level size\"", log=r"^Sample: menu levelsize$")
        game.rest_pointer()
        size_seen(game, width, height, since=0)
        run.size = (width, height)
        return True, "%d x %d" % (width, height)

    @run.stage("a preset waits for \"Apply\", which says the new size")
    def _():
        width, height = run.size
        gx, gy = game.geometry[0], game.geometry[1]
        game.xdo("mousemove", str(gx + PRESET[0]), str(gy + PRESET[1]))
        game.xdo("click", "1")
        game.rest_pointer()
        # Nothing of it acts yet: the page keeps the level's size.
        size_seen(game, width, height)
        notice = "%s 35 x 20" % editor.language("levelsize_applied")
        since = len(game.lines)
        editor.wait_click(game, APPLY, "\"Apply\"", r"^Sample: notice %s$" % re.escape(notice))
        game.rest_pointer()
        size_seen(game, 35, 20, since)
        return True, notice

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-pages", stages)


if __name__ == "__main__":
    sys.exit(main())
