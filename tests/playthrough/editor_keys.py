#!/usr/bin/env python3
"""editor_keys.py <build dir>

The editor's keys page teaches the keys a player meets in each place. In
the built game on the sample, driven by X input as playthrough.py drives
it, the editor's start menu leads to its settings, their help page and the
keys page: its "Level editor" area names the canvas's own keys (the keys
the README's table lists), read on the screen with the readability check
of the screen tests; its "Level list" area names the keys the settings file
binds, read back from that file by configparser and named as the game's
key list names them.

The game's lines and the inputs are kept in <build>/editor-keys.log, the
shots in <build>/editor-keys/.
"""

import configparser
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

# The page's lines stand in two columns from x 230 and x 540, 30 apart
# from y 40 (editor_hotkeys.lua), each as tall as the sample's 14-point
# letters.
def line_box(i, count):
    per_column = (count + 1) // 2
    column, row = divmod(i, per_column)
    x, y = 230 + 310 * column, 40 + 30 * row
    return (x - 4, y - 10, x + 300, y + 12)


def lines_look(what, lines):
    """Each line where it stands, read there as the line."""
    return [pt.words("%s line \"%s\"" % (what, line), line_box(i, len(lines)), line)
            for i, line in enumerate(lines)]


def logged(game, lines, since):
    """The page's lines as the sample's scripts logged them when they made
    the lines, in their order."""
    for line in lines:
        at = game.find_log(r"^Sample: hotkey %s$" % re.escape(line), since)[1]
        if at is None:
            game.fail("the line \"%s\"" % line, "not among the page's lines: %s" % "; ".join(
                l for l in game.lines[since:] if l.startswith("Sample: hotkey ")))
        since = at + 1


# The canvas's keys, as the README's table has them (the game names Ctrl
# and Shift by their left-hand keys, the only ones the canvas takes).
CANVAS_KEYS = [
    "Save: Control Left + S", "Undo: Control Left + Z", "Object list: Tab", "Empty hand: Q",
    "Layers: Control Left + 1, 2, 3", "Tools: Shift Left + wheel", "Move all: W A S D",
    "Empty level: Control Left + Delete", "Open icon's level: E", "Level settings: F1",
    "Editor menu: Escape", "Level list: Backspace",
]

# The level list's actions, in the area's order, with what the page calls
# them there.
LEVEL_LIST = [("right", "Right"), ("up", "Up"), ("left", "Left"), ("down", "Down"),
              ("right2", "Right 2"), ("up2", "Up 2"), ("left2", "Left 2"), ("down2", "Down 2"),
              ("confirm", "Confirm"), ("confirm2", "Confirm 2"), ("undo", "Stop marking"),
              ("undo2", "Stop marking 2")]

# Key codes as the game's key list names them: letters and digits by
# their character, the others of the sample's default bindings by name.
NAMED_KEYS = {8: "Backspace", 9: "Tab", 13: "Return", 27: "Escape", 32: "Space",
              127: "Delete", 0x4000004F: "Right", 0x40000050: "Left", 0x40000051: "Down",
              0x40000052: "Up"}


def key_name(code):
    if code in NAMED_KEYS:
        return NAMED_KEYS[code]
    if 0x30 <= code <= 0x39 or 0x61 <= code <= 0x7a:
        return chr(code).upper()
    return None


language = editor.language


# The palette's keys move its highlight and take a unit; the last area's
# are those of a test play. A second binding equal to the first is one key:
# listed once. The texts a row must not name in its area: waiting is play's.
AREAS = [("currobjlist", ["right", "up", "left", "down", "confirm", "confirm2"],
          [language("hotkey_idle"), language("hotkey_idle2")]),
         ("misc", ["restart", "restart2", "pause", "idle", "idle2"], [])]


def area_lines(bound, actions):
    lines = []
    for action in actions:
        name = key_name(int(bound.get(action, "-1")))
        first = action[:-1] if action.endswith("2") else None
        if first in actions and key_name(int(bound.get(first, "-1"))) == name:
            continue
        lines.append("%s: %s" % (language("hotkey_" + action), name))
    return lines


def settings_group(game, group):
    """A group of the settings file, read back ({} while it has none)."""
    path = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo", "SettingsC.txt")
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_string(f.read())
    return dict(parser.items(group)) if parser.has_section(group) else {}


def bound_keys(game):
    """The [keyboard] bindings of the settings file, read back."""
    return settings_group(game, "keyboard")


# The editor settings' switches, their rows (50 apart from y 64, centred
# at x 427) and the item of the settings file's [editor] group each keeps.
SWITCHES = [("editor_settings_advanced", 0, "special"), ("editor_settings_mod", 2, "mode"),
            ("editor_settings_tips", 3, "tips"), ("editor_settings_slide", 4, "slide"),
            ("editor_settings_music", 5, "musictype")]
CAPTIONS = {"editor_settings_advanced": "Advanced mode", "editor_settings_mod": "Mod support",
            "editor_settings_tips": "Tips", "editor_settings_slide": "Sliding menus",
            "editor_settings_music": "Editor music"}
SWITCH = "editor_settings_tips"


def switch_box(row):
    """Where a row's caption stands, whatever its length: the caption is
    looked for in it."""
    y = 64 + 50 * row
    return (300, y - 9, 554, y + 9)


def switches_seen(game, since, states, logged_names):
    """Each switch's row standing out from its button, and those named as
    the sample's scripts logged them since they made or turned them."""
    for name in logged_names:
        state = states[name]
        if game.find_log(r"^Sample: switch %s %s$" % (name, state), since)[0] is None:
            game.fail("the switch %s" % name, "not shown %s: %s" % (state, "; ".join(
                l for l in game.lines[since:] if l.startswith("Sample: switch "))))
    pt.LOOKS["the switches"] = [pt.words("the %s row" % name, switch_box(row),
                                         "%s: %s" % (CAPTIONS[name], states[name]),
                                         within=True)
                                for name, row, _ in SWITCHES]
    game.wait_look("the switches")


# The tips are off at 1: the canvas's hints act only while the item is 0.
OFF_AT_ONE = {"editor_settings_tips"}


def file_states(game):
    editor = settings_group(game, "editor")
    return {name: "on" if (editor.get(item, "0") == "1") != (name in OFF_AT_ONE) else "off"
            for name, _, item in SWITCHES}


pt.LOOKS["the canvas's keys"] = lines_look("the canvas's", CANVAS_KEYS)


def stages(game, run):
    @run.stage("the editor settings' switches say whether they are on")
    def _():
        sharing.to_main(game)
        since = len(game.lines)
        sharing.through(game, ("main", "editor", "editor_start"),
                        ("editor_start", "editor_start_settings", "editor_start_settings"))
        game.rest_pointer()
        states = file_states(game)
        switches_seen(game, since, states, [name for name, _, _ in SWITCHES])
        # One flipped: its row says so, and so does the file once the game
        # has written it.
        flipped = "on" if states[SWITCH] == "off" else "off"
        since = len(game.lines)
        pt.step_to(game, "editor_start_settings", SWITCH)
        pt.choose(game, "the tips switch", r"^Sample: switch %s %s$" % (SWITCH, flipped))
        states[SWITCH] = flipped
        switches_seen(game, since, states, [SWITCH])
        end = time.monotonic() + pt.WAIT
        while file_states(game)[SWITCH] != flipped:
            if time.monotonic() > end or not game.running():
                game.fail("the tips switch in the settings file", "still %s" % states[SWITCH])
            time.sleep(pt.POLL)
        return True, "%s now %s" % (SWITCH, flipped)

    @run.stage("the keys page's \"Level editor\" area names the canvas's keys")
    def _():
        since = len(game.lines)
        sharing.through(game, ("editor_start_settings", "editor_settings_help",
                         "editor_start_settings_help"),
                        ("editor_start_settings_help", "editor_settings_hotkeys",
                         "editor_hotkeys"))
        game.rest_pointer()
        game.wait_look("the canvas's keys")
        logged(game, CANVAS_KEYS, since)
        return True, "%d lines" % len(CANVAS_KEYS)

    @run.stage("its \"Level list\" area names the keys the settings file binds")
    def _():
        bound = bound_keys(game)
        lines, unknown = [], []
        for action, label in LEVEL_LIST:
            code = int(bound.get(action, "-1"))
            name = key_name(code)
            if name is None:
                unknown.append("%s=%d" % (action, code))
            lines.append("%s: %s" % (label, name))
        if unknown:
            game.fail("the bindings", "no name known for " + ", ".join(unknown))
        pt.LOOKS["the level list's keys"] = lines_look("the level list's", lines)
        since = len(game.lines)
        pt.step_to(game, "editor_hotkeys", "levellist")
        pt.choose(game, "\"Level list\" on the keys page",
                  done=lambda: not game.misses("the level list's keys", game.shot()))
        game.rest_pointer()
        game.wait_look("the level list's keys")
        logged(game, lines, since)
        return True, ", ".join(lines[-2:])

    @run.stage("the \"Object list\" and \"Other\" areas list each key once, and no play")
    def _():
        bound = bound_keys(game)
        noted = []
        for row, actions, refused in AREAS:
            lines = area_lines(bound, actions)
            pt.LOOKS["the %s area's keys" % row] = lines_look("the %s area's" % row, lines)
            since = len(game.lines)
            pt.step_to(game, "editor_hotkeys", row)
            pt.choose(game, "\"%s\" on the keys page" % row,
                      done=lambda: not game.misses("the %s area's keys" % row, game.shot()))
            game.rest_pointer()
            game.wait_look("the %s area's keys" % row)
            logged(game, lines, since)
            # The page's lines as made, in order: those and no others.
            shown = [l[len("Sample: hotkey "):] for l in game.lines[since:]
                     if l.startswith("Sample: hotkey ")]
            wrong = [l for l in shown if l.split(":")[0] in refused]
            if shown[:len(lines)] != lines or wrong:
                game.fail("the %s area" % row, "lists %s" % "; ".join(shown))
            noted.append("%s: %d lines" % (row, len(lines)))
        return True, ", ".join(noted)

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-keys", stages)


if __name__ == "__main__":
    sys.exit(main())
