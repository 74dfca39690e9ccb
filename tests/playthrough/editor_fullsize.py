#!/usr/bin/env python3
"""editor_fullsize.py <build dir>

The hotbar's ten slots stay in their row along the top of the canvas on a
level of the largest size the canvas shows whole, 35 by 20 cells, through
the level settings and the object palette opened over it and closed again.
On a copy of the sample whose first level of "1world" is an empty map of
that size, the level is opened from the level list; each slot's rim is
seen in its box as the canvas opens, after the level settings (the
canvas's settings button, then Escape) and after the palette ("objects",
then Escape). Nothing is left where it is not meant to be: the gamepad's
hint icons (which keyboard and mouse mode slide out past the screen's
edge) are not at their homes by the right edge, and nothing light stands
in the frame's top-left corner, on the canvas after the palette, on the
level list, the editor's start menu and the title. The save's notice
(Ctrl+S) reads where it stands at the top left, over stars on the level's
cells there. The wheel alone
turned once over the canvas chooses the hotbar's slot before the first
(from none, slot 8), which is empty: the empty brush is in hand, its
button wears the ring, the wall's does not and no wall stands under the
pointer, and the highlight stands on that slot alone. The wall's object
settings (a right click on it in the palette) say which wobble and which
animation it has ("Wobble 1: on", "Animation 1: on"), and "Wobble 3"
clicked says it is on and "Wobble 1" no longer.

Driven by X input as playthrough.py drives the game; the game's lines and
the inputs are kept in <build>/editor-fullsize.log, the shots in
<build>/editor-fullsize/.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import mapfile  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402
from editor_bigundo import with_ctrl  # noqa: E402

LEVEL = "1level"
# The largest room the canvas fits at zoom 1: 840 by 480 pixels.
WIDTH, HEIGHT = 35, 20


# Light stars where the canvas tells its notices, at the top left, over the
# level's cells: the notice must read there as well as on the bar beside a
# smaller level. The first column stays empty for the corner's look.
GOAL = (3, 0)


def under_notice(x, y):
    return 1 <= x <= 4 and 0 <= y <= 5


def written_layers():
    empty = mapfile.tiles_where(WIDTH, HEIGHT, (0, 0), lambda x, y: False)
    stars = mapfile.tiles_where(WIDTH, HEIGHT, GOAL, under_notice)
    return [(WIDTH, HEIGHT, stars, None)] + [(WIDTH, HEIGHT, empty, None)] * 2


# The homes of the two single-input hint icons, by the right edge; in
# keyboard and mouse mode their light keycaps are out past the edge.
HINT_HOMES = ((780, 60), (780, 400))
LIGHT = (200, 200, 200)


def corner(where):
    return pt.region("the top-left corner on " + where, (0, 0, 16, 11), LIGHT, most=0.0,
                     tolerance=55)


def clear_look(where, hints=False):
    look = [corner(where)]
    if hints:
        look += [pt.region("the hint's home at %d,%d" % at,
                           (at[0] - 14, at[1] - 12, at[0] + 14, at[1] + 12), LIGHT, most=0.0,
                           tolerance=55) for at in HINT_HOMES]
    name = "nothing stuck on " + where
    pt.LOOKS[name] = look
    return name


POINTER = (400, 250)
# The cell under the pointer, where the brush's preview stands; the wall's
# is drawn see-through over the ground.
PREVIEW = (390, 240, 416, 262)
WALL_PREVIEW = (78, 80, 92)


def slot_highlight(slot, on):
    x = 150 + 36 * slot
    box = (x - 12, 6, x - 6, 8)
    if on:
        return pt.region("the highlight on slot %d" % slot, box, editor.RING, least=0.8)
    return pt.region("no highlight on slot %d" % slot, box, editor.RING, most=0.1)


def in_hand_look(name, brush, slot):
    look = editor.marks_look(["brush_" + brush])
    look += [slot_highlight(s, s == slot) for s in range(10)]
    if brush == "wall":
        look.append(pt.region("the wall's preview", PREVIEW, WALL_PREVIEW, least=0.15, tolerance=8))
    else:
        look.append(pt.region("no wall's preview", PREVIEW, WALL_PREVIEW, most=0.02, tolerance=8))
    pt.LOOKS[name] = look
    return name


# The object settings' rows (three a row, 50 apart from y 64, the columns at
# x 207, 427 and 647) where the wobble and animation rows stand.
SETTINGS_ROWS = {"w1": (647, 64), "w3": (427, 114), "a1": (427, 214), "a2": (647, 214)}


def setting_words(row, on):
    text = pt.language(row) + (": " + pt.language("toggle_on") if on else "")
    x, y = SETTINGS_ROWS[row]
    return pt.words("the row %s" % row, (x - 105, y - 12, x + 105, y + 12), text, within=True)


def settings_look(name, on):
    pt.LOOKS[name] = [setting_words(row, row in on) for row in SETTINGS_ROWS]
    return name


def stages(game, run):
    @run.stage("the full-size level opens with its hotbar in its row")
    def _():
        editor.open_world(game)
        editor.wait_click(game, editor.level_button(LEVEL), "the level in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL))
        game.rest_pointer()
        editor.hotbar_in_row(game)
        game.wait_look(clear_look("the canvas", hints=True))
        return True, ""

    @run.stage("a notice on the full-size level reads over its cells")
    def _():
        with_ctrl(game, "s", "Ctrl+S", r"^Sample: notice Level saved$")
        editor.told(game, "Level saved")
        return True, ""

    # Each menu opened over the canvas by its button and closed with Escape.
    for what, button, menu in (("the level settings", editor.SETTINGS, "editorsettingsmenu"),
                               ("the palette", editor.OBJECTS, "currobjlist")):
        @run.stage("the hotbar still in its row after %s" % what)
        def _(what=what, button=button, menu=menu):
            editor.wait_click(game, button, what, r"^Sample: menu %s$" % menu)
            game.press("Escape", what + " closed", log=r"^Sample: menu editor$",
                       again=pt.AGAIN)
            game.rest_pointer()
            editor.hotbar_in_row(game)
            game.wait_look(clear_look("the canvas after " + what, hints=True))
            return True, ""

    @run.stage("the wheel turned over the canvas puts the empty slot's brush in hand")
    def _():
        gx, gy = game.geometry[0], game.geometry[1]
        game.xdo("mousemove", str(gx + POINTER[0]), str(gy + POINTER[1]))
        game.wait_look(in_hand_look("the wall in hand", "wall", None))
        game.xdo("click", "5")
        game.wait_look(in_hand_look("slot 8's empty brush in hand", "empty", 8))
        return True, ""

    @run.stage("the wall's object settings say its wobble and animation")
    def _():
        game.press("Tab", "the palette", log=r"^Sample: menu currobjlist$", again=pt.AGAIN)
        game.rest_pointer()
        game.wait_look("the palette's wall")
        sharing.click(game, *editor.PALETTE["wall"], "the wall's settings",
                      r"^Sample: menu objectedit$", button="3")
        game.rest_pointer()
        game.wait_look(settings_look("the wall's first wobble and animation", ("w1", "a1")))
        gx, gy = game.geometry[0], game.geometry[1]
        game.xdo("mousemove", str(gx + SETTINGS_ROWS["w3"][0]), str(gy + SETTINGS_ROWS["w3"][1]))
        game.xdo("click", "1")
        game.rest_pointer()
        game.wait_look(settings_look("the wall's third wobble", ("w3", "a1")))
        game.press("Escape", "the wall's settings closed", log=r"^Sample: menu currobjlist$",
                   again=pt.AGAIN)
        game.press("Escape", "the palette closed", log=r"^Sample: menu editor$",
                   again=pt.AGAIN)
        return True, ""

    # Reported, not yet required: now and then a white fragment stands at
    # the frame's top-left after the palette on a full-size level, on every
    # screen until a restart.
    @run.stage("nothing of the palette left on the menus and the title",
               pending="a fragment at the frame's top-left comes back now and then")
    def _():
        game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$",
                   again=pt.AGAIN)
        sharing.into(game, "editormenu", "return", r"^Sample: menu level$")
        game.rest_pointer()
        game.wait_look(clear_look("the level list"))
        for menu, back in (("world", "the level list"), ("editor_start", "the world list"),
                           ("main", "the editor's start menu")):
            game.press("Escape", "back from " + back, log=r"^Sample: menu %s$" % menu,
                       again=pt.AGAIN)
            game.wait_look(clear_look("the menu " + menu))
        return True, ""

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-fullsize", stages,
                             editor.with_level_map(LEVEL, written_layers()))


if __name__ == "__main__":
    sys.exit(main())
