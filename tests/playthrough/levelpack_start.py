#!/usr/bin/env python3
"""levelpack_start.py <build dir>

A level pack chosen in Custom levels opens at its own first level. In the
built game on a copy of the sample, driven by X input as playthrough.py
drives it: the main menu's "Custom levels", its level packs and the button
of the pack "1world" load the game of that world, which begins on the level
its world_data.txt names first ("1level"): the game reports that level
loaded with its units, no line calls a level damaged, and its room stands
on screen with its units drawn in it.

The game's lines and the inputs are kept in <build>/levelpack-start.log,
the shots in <build>/levelpack-start/.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

WORLD = "1world"
LOADED = r"^Sample: level (\S+) units (\d+) icons \d+ player (\S+)$"
DAMAGED = re.compile(r"damaged", re.IGNORECASE)
COLOURS = {"player": pt.PLAYER, "wall": pt.WALL, "goal": pt.GOAL}


def level_look(game, level):
    """The level's room as its map file (read here) places its units: each
    unit's colour in its cell, the room's floor between them."""
    path = os.path.join(game.folder, "Data", "Worlds", WORLD, level + ".l")
    layers = editor.mapfile.read_layers(path)
    where = pt.room(layers[0][0], layers[0][1])
    units = editor.read_map(path)
    look = [pt.region("the %s at %d,%d" % (kind, c, r), pt.cell(where, c, r), COLOURS[kind],
                      least=0.15) for (c, r), kind in sorted(units.items())]
    free = [(c, r) for c in range(layers[0][0]) for r in range(layers[0][1])
            if all(abs(c - uc) > 1 or abs(r - ur) > 1 for uc, ur in units)]
    c, r = free[0]
    look.append(pt.region("the floor at %d,%d" % (c, r), pt.cell(where, c, r), pt.FLOOR,
                          least=0.5))
    return look, units


def first_level_named(game):
    """The pack's first level as its world_data.txt names it, read here."""
    path = os.path.join(game.folder, "Data", "Worlds", WORLD, "world_data.txt")
    with open(path, encoding="utf-8") as f:
        m = re.search(r"(?m)^firstlevel=(\S+)$", f.read())
    return m.group(1)


def stages(game, run):
    @run.stage("a pack chosen in Custom levels opens at its own first level")
    def _():
        first = first_level_named(game)
        sharing.to_main(game)
        since = len(game.lines)
        sharing.through(game, ("main", "custom", "playlevels"),
                        ("playlevels", "customlevels_play_pack", "playlevels_pack"))
        pt.step_to(game, "playlevels_pack", "pack," + WORLD)
        m = pt.choose(game, "the pack " + WORLD, LOADED)
        if m.group(1) != first or int(m.group(2)) == 0:
            game.fail("the pack's first level", "loaded %s with %s units, not %s" %
                      (m.group(1), m.group(2), first))
        look, units = level_look(game, first)
        if not units:
            game.fail("the pack's first level", "its map holds no unit")
        pt.LOOKS["the pack's first level"] = look
        game.wait_look("the pack's first level")
        damaged = [l for l in game.lines[since:] if DAMAGED.search(l)]
        if damaged:
            game.fail("no level damaged", damaged[0])
        return True, m.group(0)


def main():
    return editor.run_script("levelpack-start", stages)


if __name__ == "__main__":
    sys.exit(main())
