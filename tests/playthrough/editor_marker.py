#!/usr/bin/env python3
"""editor_marker.py <build dir>

E over a world map's level icon opens its level, whichever way the level
icons' brush was taken: from the canvas's bottom bar or from the palette.
On the sample's "1world", whose "2level" is a map with one icon leading to
"1level" (on cell 3,3), the map is opened from the level list, the brush
taken, the pointer put on the icon and E pressed: the editor opens
"1level", and its canvas is the canvas (the hotbar's ten slots in their
row, one ring per group of buttons). On the way the palette's entries
name their units in tooltips.

Driven by X input as playthrough.py drives the game; the game's lines and
the inputs are kept in <build>/editor-marker.log, the shots in
<build>/editor-marker/.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402

MAP, LEVEL = "2level", "1level"
# The draft map's icon on its cell 3,3: the canvas shows the small map's
# cells at twice the size, 48 pixels, from x 137, y 47.
ICON_AT = (137 + 48 * 3 + 24, 47 + 48 * 3 + 24)
BAR_LEVEL = (60 + 70 * 6, 450)
# The palette's brushes in a column from x 680, y 270 (editor_menudata.lua).
PALETTE_LEVEL = (680, 310)


# The bar's brushes: the sample's units, the empty tile, then the map's
# level icons (editor_menudata.lua, editor_maps.lua).
BAR = dict(editor.BRUSHES, level=BAR_LEVEL)


def bar_rings(held):
    """One ring on the bar's brushes: over the one in hand."""
    return [pt.region("%s ring over the bar's \"%s\"" % ("the" if name == held else "no",
                                                          name),
                      editor.ring_edge(at), editor.RING,
                      **({"least": 0.8} if name == held else {"most": 0.1}))
            for name, at in sorted(BAR.items())]


# The palette's entries stand still once its wall shows on its entry.
pt.LOOKS["the palette at rest"] = editor.palette_look("wall")


def tip_read(game, what, at, text):
    """The pointer rests on at: its tooltip strip shows the text, readable."""
    game.xdo("mousemove", str(game.geometry[0] + at[0]), str(game.geometry[1] + at[1]))
    end = time.monotonic() + pt.WAIT
    while True:
        picture = game.shot()
        box = editor.tip_box(picture, at)
        why = "no strip above the pointer" if box is None else picture.readable(box, text)
        if why is None:
            game.keep(picture, "the tooltip of %s" % what)
            return
        if time.monotonic() > end or not game.running():
            game.fail("the tooltip of %s" % what, "\"%s\": %s" % (text, why), picture)


def open_map(game):
    editor.open_world(game)
    editor.wait_click(game, editor.level_button(MAP), "the map in the level list",
                      r"^Sample: editor %s %s$" % (editor.WORLD, MAP))


def e_over_icon(game, how):
    """The pointer on the icon, E: the icon's level opens; the canvas then
    is the canvas, with its ten slots and the unit taken last in hand."""
    x, y = ICON_AT
    game.xdo("mousemove", str(game.geometry[0] + x), str(game.geometry[1] + y))
    game.press("e", "E over the icon (%s)" % how,
               log=r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL), again=pt.AGAIN)
    game.rest_pointer()
    editor.hotbar_in_row(game)
    pt.LOOKS["one ring on the bar after E"] = bar_rings("wall") + editor.marks_look(
        ["tool_normal", "layer1"])
    game.wait_look("one ring on the bar after E")


def stages(game, run):
    @run.stage("E over a map's icon opens its level, the brush taken from the bar")
    def _():
        open_map(game)
        # The bar's button is the palette's brush: the game names it taken.
        editor.wait_click(game, BAR_LEVEL, "the bar's level icons",
                          r"^Sample: brushchoice brush_level$")
        game.rest_pointer()
        pt.LOOKS["the bar's level icons in hand"] = bar_rings("level")
        game.wait_look("the bar's level icons in hand")
        e_over_icon(game, "from the bar")
        return True, ""

    @run.stage("E over a map's icon opens its level, the brush taken from the palette")
    def _():
        # Back to the level list, and the map again.
        editor.wait_click(game, editor.RETURN, "the canvas's return", r"^Sample: menu level$")
        game.wait_look("the level list at rest")
        editor.wait_click(game, editor.level_button(MAP), "the map in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, MAP))
        editor.wait_click(game, editor.OBJECTS, "the palette", r"^Sample: menu currobjlist$")
        # Its buttons slide in: a click on the way takes whatever passes.
        game.wait_look("the palette at rest")
        # Each unit's entry names its unit when the pointer rests on it.
        for kind, at in sorted(editor.PALETTE.items()):
            tip_read(game, "the palette's %s" % kind, at, editor.language("tip_brush_" + kind))
        editor.wait_click(game, PALETTE_LEVEL, "the palette's level icons",
                          r"^Sample: brushchoice brush_level$")
        game.press("Escape", "the palette closed", log=r"^Sample: menu editor$",
                   again=pt.AGAIN)
        game.rest_pointer()
        game.wait_look("the bar's level icons in hand")
        e_over_icon(game, "from the palette")
        return True, ""

    @run.stage("each unit taken from the palette rings its bar brush alone, or none")
    def _():
        # The gate is the palette's alone: with it in hand no bar brush rings.
        for kind, at in sorted(editor.PALETTE.items()):
            editor.wait_click(game, editor.OBJECTS, "the palette", r"^Sample: menu currobjlist$")
            game.rest_pointer()
            game.wait_look("the palette at rest")
            editor.wait_click(game, at, "the palette's %s" % kind, r"^Sample: menu editor$")
            game.rest_pointer()
            pt.LOOKS["the bar's rings with the %s in hand" % kind] = bar_rings(kind)
            game.wait_look("the bar's rings with the %s in hand" % kind)
        return True, ", ".join(sorted(editor.PALETTE))

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-marker", stages)


if __name__ == "__main__":
    sys.exit(main())
