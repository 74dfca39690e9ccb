#!/usr/bin/env python3
"""editor_damage.py <build dir>

Two ways an editor session could spoil what a player keeps, played on the
built game on a copy of the sample, driven by X input as playthrough.py and
editor.py drive it (this script uses their Game, looks, steps and readers).

First a new player plays: the map, then level 1 entered from it. The save
files and the settings' [savegame] are read then, byte for byte.

Then, started again, the player opens the editable world's draft in the
editor, puts a sixth unit on it and saves it with Ctrl+S: the world's map
holds six units. The canvas's "test" plays it from the editor's temporary
copy; while it plays, that copy (temp.l in the game's own folder below
"temp") is cut short; its bytes are kept beside the level's own map, in
the world's folder the notice names, and stay there after the game ends. F3 brings the
editor back and Ctrl+S saves again. The world's map still holds its six
units (read back by editor.py's map reader), every notice that says a copy
was kept is true (the copy beside the damaged file holds its bytes), and the
canvas shows what the notice says was opened.

The game is quit; the player's save files and [savegame] are what they were
before the editor session, byte for byte. Started once more, the title's
"Continue" opens the player's own level: the one the slot's level tree
ends with, its map on the screen.

Each step waits for the game's answer: its log (the sample's "Sample:"
lines, among them "Sample: notice <text>" for each notice it shows) or
regions of the window. Shots in <build>/editor-damage/, the game's lines
and the inputs in <build>/editor-damage.log.
"""

import configparser
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

WORLD = "1world"
LEVEL = "1level"
# The draft: 12 by 8 cells, the player at 2,2, the goal at 9,4, walls at
# 6,3 to 6,5 (tools/sample/levels). The sixth unit, a wall, goes on 4,6.
DRAFT = pt.room(12, 8)
DRAFT_UNITS = {(2, 2): "player", (9, 4): "goal", (6, 3): "wall", (6, 4): "wall",
               (6, 5): "wall"}
ADDED = (4, 6)
SIX = {**DRAFT_UNITS, ADDED: "wall"}
# The canvas's wall brush and its "test" (editor_menudata.lua).
WALL_BRUSH = (60, 450)
TEST = (700, 410)
# The sample writes a notice along the top edge of the screen for a second
# or two (debug.lua); its letters stand from x 0, cut by the edge above.
pt.LOOKS.update({
    "the draft with six units": [
        pt.region("the wall at 4,6", pt.cell(DRAFT, *ADDED), pt.WALL, least=0.3),
        pt.region("the wall at 6,4", pt.cell(DRAFT, 6, 4), pt.WALL, least=0.3),
        pt.region("the player at 2,2", pt.cell(DRAFT, 2, 2), pt.PLAYER, least=0.15),
        pt.region("the goal at 9,4", pt.cell(DRAFT, 9, 4), pt.GOAL, least=0.15),
    ],
    "the map": pt.MAP_STILL,
})


def player_files(game):
    """The player's save files and the settings' [savegame] group, as bytes
    and text."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    files = {}
    for path in sorted(glob.glob(os.path.join(folder, "*tu.vo"))):
        with open(path, "rb") as f:
            files[os.path.basename(path)] = f.read()
    settings = configparser.ConfigParser(interpolation=None, strict=False)
    settings.optionxform = str
    path = os.path.join(folder, "SettingsC.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            settings.read_string(f.read())
    files["[savegame]"] = (sorted(settings.items("savegame"))
                           if settings.has_section("savegame") else None)
    return files


def differences(before, after):
    return ["%s: %r, was %r" % (name, after.get(name), before.get(name))
            for name in sorted(set(before) | set(after)) if before.get(name) != after.get(name)]


def ctrl_s(game, step):
    """Ctrl+S, answered by the notice the game shows once the save is done
    (its log line "Saving: ..." comes before the files are replaced)."""
    return game.press("ctrl+s", step, log=r"^Sample: notice (.*)$", again=pt.AGAIN).group(1)


def notices_since(game, since):
    return [l[len("Sample: notice "):] for l in game.lines[since:]
            if l.startswith("Sample: notice ")]


def player_plays(game, run, kept):
    @run.stage("a new player: the map, then level 1")
    def _():
        game.start()
        game.focus()
        if not game.shown:
            return False, "no window"
        pt.skip_intro(game, r"^Sample: menu ingame$", "the intro to the map")
        # A new game's intro plays on the map, a few seconds.
        game.expect(r"^Sample: intro done$", "the map's intro")
        pt.walk(game, "Right", "3,2", "map, player at 3,2")
        pt.walk(game, "Right", "4,2", "map, player at 4,2")
        game.press("Return", "confirm on level 1's icon", log=r"^Sample: level 1level ",
                   again=pt.AGAIN_LATE)
        game.expect(r"^Sample: menu ingame$", "level 1 played")
        game.stop()
        kept.update(player_files(game))
        if not kept.get("0tu.vo") or not kept.get("[savegame]"):
            return False, "no save: %s" % sorted(kept)
        return True, ", ".join(sorted(kept))


def editor_session(game, run, kept):
    @run.stage("the draft saved with six units")
    def _():
        sharing.to_main(game)
        sharing.through(game, ("main", "editor", "editor_start"),
                        ("editor_start", "editor_start_world", "world"),
                        ("world", WORLD, "level"))
        sharing.click(game, *editor.level_button(LEVEL), "the draft in the level list",
                      r"^Sample: editor %s %s$" % (WORLD, LEVEL))
        sharing.click(game, *WALL_BRUSH, "the wall brush", r"^Sample: brush wall$")
        x0, y0, x1, y1 = pt.cell(DRAFT, *ADDED)
        sharing.click(game, (x0 + x1) // 2, (y0 + y1) // 2, "a wall on 4,6",
                      r"^Sample: placed wall 4,6$")
        game.rest_pointer()
        said = ctrl_s(game, "Ctrl+S")
        game.wait_look("the draft with six units")
        units = editor.read_map(editor.level_files(game, LEVEL)[1])
        return units == SIX, "%s; %d units" % (said, len(units))

    damaged = {}

    @run.stage("tested, its copy cut short, F3 and Ctrl+S")
    def _():
        sharing.click(game, *TEST, "\"test\" on the canvas", r"^Sample: level %s " % LEVEL)
        game.expect(r"^Sample: menu ingame$", "the test play")
        temp = os.path.join(pt.temp_folder(game, "the test copy"), "temp.l")
        with open(temp, "rb") as f:
            whole = f.read()
        # Into layer 0's cells: the file keeps its size, not its units.
        damaged["bytes"] = whole[:whole.index(b"MAIN") + 10]
        damaged["path"] = temp
        with open(temp, "wb") as f:
            f.write(damaged["bytes"])
        since = len(game.lines)
        game.press("F3", "F3 back to the editor",
                   log=r"^Sample: editor %s %s$" % (WORLD, LEVEL), again=pt.AGAIN)
        # The test's copy was damaged, and a copy of it kept.
        game.expect(r"^Sample: notice (.*)$", "the damage told")
        editor.told(game, pt.language("editor_testmapdamaged").replace("$1", WORLD))
        game.rest_pointer()
        ctrl_s(game, "Ctrl+S after the test")
        damaged["notices"] = notices_since(game, since)
        return bool(damaged["notices"]), " / ".join(damaged["notices"])

    @run.stage("the world's map kept, every kept copy there")
    def _():
        wrong = []
        units = editor.read_map(editor.level_files(game, LEVEL)[1])
        if units != SIX:
            wrong.append("the world's map holds %s" % sorted(units.items()))
        said = [n for n in damaged["notices"] if "copy was kept" in n]
        # Beside the level's own map, which lasts (the game's own temporary
        # folder goes at its end), in the world's folder the notice names.
        beside = editor.level_files(game, LEVEL)[1]
        copies = {}
        for path in glob.glob(beside + ".damaged-*"):
            with open(path, "rb") as f:
                copies[path] = f.read()
        kept = [path for path, held in copies.items() if held == damaged["bytes"]]
        damaged["kept"] = kept
        if said and not kept:
            wrong.append("\"%s\" said, but no copy beside %s holds its bytes" %
                         (said[0], beside))
        elif said and "world %s" % WORLD not in said[0]:
            wrong.append("\"%s\" does not name the folder of world %s" % (said[0], WORLD))
        # The notice names what the canvas shows: the level as last saved.
        if not any("last save" in n for n in damaged["notices"]):
            wrong.append("no notice says the last save is open")
        if wrong:
            game.keep(game.shot(), "the canvas after the test", failed=True)
        else:
            game.wait_look("the draft with six units")
        return not wrong, "; ".join(wrong) or "six units, %d copy kept" % len(copies)

    @run.stage("quit: the player's save as before the editor, the kept copy still there")
    def _():
        game.stop()
        wrong = differences(kept, player_files(game))
        wrong += ["%s is gone" % path for path in damaged.get("kept", [])
                  if not os.path.exists(path)]
        return not wrong, "; ".join(wrong)


def continue_game(game, run):
    @run.stage("Continue opens the player's level")
    def _():
        tree = editor.read_level_data(
            os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo", "0tu.vo")).get(
                "tuvo", "leveltree", fallback="")
        want = tree.split(",")[-1]
        sharing.to_main(game)
        game.wait_look("main menu, cursor on continue")
        m = pt.choose(game, "\"continue\" in the main menu", r"^Sample: level (\S+) ",
                      again=pt.AGAIN_LATE)
        if m.group(1) != want:
            return False, "it opened %s, the slot's tree ends with %r" % (m.group(1), want)
        game.wait_look("the map")
        return True, want


def main():
    def stages(game, run):
        kept = {}
        player_plays(game, run, kept)
        editor_session(game, run, kept)
        continue_game(game, run)

    return editor.run_script("editor-damage", stages, prepare=None)


if __name__ == "__main__":
    sys.exit(main())
