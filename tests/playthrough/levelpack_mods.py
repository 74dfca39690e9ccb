#!/usr/bin/env python3
"""levelpack_mods.py <build dir>

A level pack's mods run where a player meets them. In the built game on a
copy of the sample whose world "1world" asks for its mods ([general]
"mods" = 1 in its world_data.txt) and holds one in its Lua folder, driven
by X input as playthrough.py drives it: the main menu's "Custom levels",
its level packs and the pack's button load the game of that world, and
the game runs the pack's mod (the game's line that adds it, the mod's own
line) whose notice then reads on screen; the editor's world list opens the
same world and runs it again.

The game's lines and the inputs are kept in <build>/levelpack-mods.log,
the shots in <build>/levelpack-mods/.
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
NOTICE = "Pack mod running"
# The pack's mod: one line in the log as it runs, and a notice (the
# sample's "timedmessage", along the top of the screen) put up again every
# 30 ticks from its per-tick hook, which a player reads in the level.
MOD = ('print("Pack: the mod of 1world runs")\n'
       'local ticks, earlier = 0, sample_hooks.always\n'
       'sample_hooks.always = function(...)\n'
       '    if ticks %% 30 == 0 then timedmessage("%s") end\n'
       '    ticks = ticks + 1\n'
       '    if earlier then return earlier(...) end\n'
       'end\n' % NOTICE)
ADDED = r"^Added custom levelpack \(1world\) lua file pack\.lua$"
RAN = r"^Pack: the mod of 1world runs$"
NOTICE_BOX = (4, 2, 260, 30)


def with_pack_mod(asks):
    def prepare(game):
        editor.returning_player(game)
        world = os.path.join(game.folder, "Data", "Worlds", WORLD)
        os.makedirs(os.path.join(world, "Lua"), exist_ok=True)
        with open(os.path.join(world, "Lua", "pack.lua"), "w", encoding="utf-8") as f:
            f.write(MOD)
        path = os.path.join(world, "world_data.txt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"(?m)^mods=\d+$", "mods=%d" % (1 if asks else 0), text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return prepare


def notice_seen(game, step):
    """The mod's notice read where it stands (it is up for 100 ticks)."""
    end = time.monotonic() + pt.WAIT
    while True:
        picture = game.shot()
        why = picture.readable(NOTICE_BOX, NOTICE)
        if why is None:
            game.keep(picture, step)
            return
        if time.monotonic() > end or not game.running():
            game.fail(step, why, picture)


def stages(game, run):
    @run.stage("a pack chosen in Custom levels runs its mod")
    def _():
        sharing.to_main(game)
        since = len(game.lines)
        sharing.through(game, ("main", "custom", "playlevels"),
                        ("playlevels", "customlevels_play_pack", "playlevels_pack"))
        pt.step_to(game, "playlevels_pack", "pack," + WORLD)
        pt.choose(game, "the pack " + WORLD, RAN)
        notice_seen(game, "the pack mod's notice")
        added = [l for l in game.lines[since:] if re.match(ADDED, l)]
        if len(added) != 1:
            game.fail("the pack's mod added once", "added %d times" % len(added))
        return True, added[0]

    @run.stage("the world opened in the editor runs it again")
    def _():
        game.stop()
        sharing.to_main(game)
        since = len(game.lines)
        sharing.through(game, ("main", "editor", "editor_start"),
                        ("editor_start", "editor_start_world", "world"),
                        ("world", WORLD, "level"))
        for line, step in ((ADDED, "the pack's mod added as the editor opens the world"),
                           (RAN, "the pack's mod run as the editor opens the world")):
            end = time.monotonic() + pt.WAIT
            while game.find_log(line, since)[0] is None:
                if time.monotonic() > end or not game.running():
                    game.fail(step)
                time.sleep(pt.POLL)
        return True, "added and run"


def main():
    return editor.run_script("levelpack-mods", stages, prepare=with_pack_mod(True))


if __name__ == "__main__":
    sys.exit(main())
