#!/usr/bin/env python3
"""editor_keys.py <build dir>

The editor's keys page teaches the keys a player meets in each place. In
the built game on the sample, driven by X input as playthrough.py drives
it, the editor's start menu leads to its settings, their help page and the
keys page: its "Level editor" area names the canvas's own keys (the keys
the README's table lists), read on the screen with the readability check
of the screen tests; its "Level list" area names the keys the settings file
binds, read back from that file by configparser and named as the game's
key list names them. Then every key the "Level editor" area lists is
pressed as the page names it, on a level of "1level" and on the world's
map, and does there what the line says: the layer it names is marked, the
wheel with Shift changes the tool, W A S D move the level, Ctrl+Z undoes,
Ctrl+S saves (its notice), Tab, F1 and Escape open the palette, the level
settings and the editor menu, Q empties the hand (the empty brush wears
the ring), Ctrl+Delete empties the level (its saved map, read back, holds
no unit), Backspace leaves for the level list and E over the map's icon
opens its level. Then the other areas' keys, where each acts: in the
level list the direction keys move the menu cursor, found in the picture,
the way their line says, the two confirms open the level under it and the
two stops end the first level's marking; in the palette Tab and Escape
close it; in a test play Restart asks and builds the level anew, Pause
opens the pause menu and the two waits pass a turn. A line the test knows
no check for fails it.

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


# The palette's keys close it (its highlight follows the pad, a click
# takes a unit), as the README's table has them; the last area's are those
# of a test play, as the settings file binds them. A second binding equal to
# the first is one key: listed once. The texts a row must not name in its
# area: waiting is play's.
PALETTE_KEYS = ["Close: Tab, Escape"]
AREAS = [("currobjlist", PALETTE_KEYS, [language("hotkey_idle"), language("hotkey_idle2")]),
         ("misc", ["restart", "restart2", "pause", "idle", "idle2"], [])]


def area_lines(bound, actions):
    if actions is PALETTE_KEYS:
        return list(actions)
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


# ---- the canvas's keys pressed as the page names them

# The page's names of keys as X names them.
X_KEYS = {"Control Left": "Control_L", "Shift Left": "Shift_L", "Backspace": "BackSpace",
          "Tab": "Tab", "Escape": "Escape", "Delete": "Delete", "F1": "F1", "wheel": "wheel",
          "Right": "Right", "Left": "Left", "Up": "Up", "Down": "Down", "Space": "space",
          "Return": "Return"}


def x_key(name):
    if name in X_KEYS:
        return X_KEYS[name]
    if len(name) == 1 and name.isalnum():
        return name.lower()
    raise pt.StepFailed("the page names a key \"%s\" no X key is known for" % name)


def keys_of(text):
    """A line's keys: (the held keys, the keys each pressed with them), as
    "Control Left + 1, 2, 3" or "W A S D" name them."""
    held, _, pressed = text.rpartition(" + ")
    held = [x_key(k) for k in held.split(" + ")] if held else []
    return held, [x_key(k) for k in re.split(r",\s*|\s+(?![^ ]*Left)", pressed) if k]


def with_held(game, held, act):
    for key in held:
        game._key("keydown", key)
    try:
        return act()
    finally:
        for key in reversed(held):
            game._key("keyup", key)


def pressed(game, keys, log, step, each=None):
    """Each key pressed with the held ones until the log answers it."""
    held, pressed_keys = keys
    answers = []
    for key in pressed_keys:
        answers.append(with_held(game, held, lambda: game.tap_until(
            key, "%s: %s" % (step, key), log if each is None else each(key))))
    return answers


LEVEL = "1level"
MAP = "2level"
# The map's icon for 1level on its cell 3,3 and the bottom bar's level
# icons (editor_marker.py).
ICON_AT = (137 + 48 * 3 + 24, 47 + 48 * 3 + 24)
BAR_LEVEL = (60 + 70 * 6, 450)
ON_CANVAS = editor.canvas_point(12, 8)


def check_layers(game, keys):
    held, digits = keys
    if digits != ["1", "2", "3"]:
        game.fail("the layers' keys", "named %s" % digits)
    for digit in ["2", "3", "1"]:
        look = "layer %s chosen" % digit
        pt.LOOKS[look] = editor.marks_look(["layer" + digit])
        with_held(game, held, lambda: game.press(
            digit, "the layer key %s" % digit, done=lambda: not game.misses(look, game.shot()),
            again=pt.AGAIN))


def check_tools(game, keys):
    held, wheel = keys
    gx, gy = game.geometry[0], game.geometry[1]
    game.xdo("mousemove", str(gx + ON_CANVAS[0]), str(gy + ON_CANVAS[1]))
    since = len(game.lines)

    def turn(button, want):
        end = time.monotonic() + pt.WAIT
        while True:
            with_held(game, held, lambda: game.xdo("click", button))
            m, _ = game.find_log(r"^Sample: tool (\S+)$", since)
            if m is not None and want(m.group(1)):
                return m.group(1)
            if time.monotonic() > end or not game.running():
                game.fail("the wheel with %s" % "+".join(held), "no tool changed")
            time.sleep(pt.POLL)

    other = turn("5", lambda tool: tool != "normal")
    since = len(game.lines)
    turn("4", lambda tool: tool == "normal")
    game.rest_pointer()
    return other


def check_moveall(game, keys):
    pressed(game, keys, None, "move all",
            each=lambda key: r"^Sample: editor moveall \S+$")


def check_undo(game, keys):
    pressed(game, keys, r"^Sample: editor (undo|moveall undone)", "undo")


def check_save(game, keys):
    pressed(game, keys, r"^Sample: notice Level saved$", "save")


def check_menu_key(menu, back="Escape"):
    def check(game, keys):
        pressed(game, keys, r"^Sample: menu %s$" % menu, "the key of %s" % menu)
        game.press(back, "%s closed" % menu, log=r"^Sample: menu editor$", again=pt.AGAIN)
    return check


def check_editor_menu(game, keys):
    pressed(game, keys, r"^Sample: menu editormenu$", "the editor menu")
    pt.step_to(game, "editormenu", "closemenu", key="Up")
    pt.choose(game, "the editor menu closed", r"^Sample: menu editor$", again=pt.AGAIN)


def check_clear(game, keys):
    """The level emptied: saved, its map holds no unit. The key says
    nothing in the log: pressed again until the saved map is empty."""
    held, (key,) = keys
    path = editor.level_files(game, LEVEL)[1]
    end = time.monotonic() + pt.WAIT
    while True:
        with_held(game, held, lambda: game.tap(key))
        with_held(game, ["Control_L"], lambda: game.tap_until(
            "s", "the emptied level saved", r"^Sample: notice Level saved$"))
        # The notice follows the map's write.
        units = editor.read_map(path)
        if not units:
            return
        if time.monotonic() > end or not game.running():
            game.fail("the emptied level", "its map holds %s" % units)


def check_letgo(game, keys):
    """The wall taken from the bar, then the key: the hand is empty, the
    empty brush's button wears the ring and the wall's no longer."""
    held, (key,) = keys
    pt.LOOKS["the wall in hand"] = editor.marks_look(["brush_wall"])
    pt.LOOKS["the empty hand"] = editor.marks_look(["brush_empty"])
    gx, gy = game.geometry[0], game.geometry[1]
    game.xdo("mousemove", str(gx + editor.BRUSHES["wall"][0]),
             str(gy + editor.BRUSHES["wall"][1]))
    game.xdo("click", "1")
    game.rest_pointer()
    game.wait_look("the wall in hand")
    with_held(game, held, lambda: game.press(
        key, "the empty hand's key", done=lambda: not game.misses("the empty hand", game.shot()),
        again=pt.AGAIN))


def check_leave(game, keys):
    pressed(game, keys, r"^Sample: menu level$", "the level list")
    game.wait_look("the level list at rest")


def check_open_icon(game, keys):
    """On the world's map, the pointer on 1level's icon with the icons'
    brush in hand: the key opens 1level."""
    editor.wait_click(game, editor.level_button(MAP), "the map in the level list",
                      r"^Sample: editor %s %s$" % (editor.WORLD, MAP))
    editor.wait_click(game, BAR_LEVEL, "the bar's level icons",
                      r"^Sample: brushchoice brush_level$")
    game.xdo("mousemove", str(game.geometry[0] + ICON_AT[0]),
             str(game.geometry[1] + ICON_AT[1]))
    pressed(game, keys, r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL), "open the icon")


# What each line of the area says its keys do, checked by pressing them;
# in an order that leaves the canvas last.
CANVAS_CHECKS = {
    language("hotkey_editor_layers"): check_layers,
    language("hotkey_editor_tools"): check_tools,
    language("hotkey_editor_moveall"): check_moveall,
    language("hotkey_editor_undo"): check_undo,
    language("hotkey_editor_save"): check_save,
    language("hotkey_editor_objects"): check_menu_key("currobjlist"),
    language("hotkey_editor_settings"): check_menu_key("editorsettingsmenu"),
    language("hotkey_editor_menu"): check_editor_menu,
    language("hotkey_editor_letgo"): check_letgo,
    language("hotkey_editor_clear"): check_clear,
    language("hotkey_editor_leave"): check_leave,
    language("hotkey_editor_openicon"): check_open_icon,
}
CANVAS_ORDER = list(CANVAS_CHECKS)


# ---- the level list's, the palette's and a test play's keys pressed

def menu_cursor(picture):
    """The middle of the menu cursor's arrow, found by its colour; None
    where it does not show."""
    ox, oy = picture.origin
    r, g, b = pt.CURSOR
    xs, ys = [], []
    for y in range(0, pt.FRAME[1], 2):
        row = picture.pixels[((y + oy) * picture.width + ox) * 3:
                             ((y + oy) * picture.width + ox + pt.FRAME[0]) * 3]
        for i in range(0, len(row), 6):
            if (abs(row[i] - r) <= pt.TOLERANCE and abs(row[i + 1] - g) <= pt.TOLERANCE
                    and abs(row[i + 2] - b) <= pt.TOLERANCE):
                xs.append(i // 3)
                ys.append(y)
    if len(xs) < 8:
        return None
    return (sum(xs) // len(xs), sum(ys) // len(ys))


def cursor_still(game, step):
    """Where the cursor stands once two shots in a row show it there."""
    end = time.monotonic() + pt.WAIT
    last = None
    while True:
        at = menu_cursor(game.shot())
        if at is not None and at == last:
            return at
        last = at
        if time.monotonic() > end or not game.running():
            game.fail(step, "no menu cursor standing still")


def cursor_moved(game, key, step, went):
    """The key tapped, the cursor seen standing where went(before, after)
    holds; tapped again while it has not moved at all."""
    before = cursor_still(game, step)
    end = time.monotonic() + pt.WAIT
    while True:
        game.tap(key)
        again = time.monotonic() + pt.AGAIN
        while time.monotonic() < again:
            after = menu_cursor(game.shot())
            if after is not None and after != before:
                after = cursor_still(game, step)
                if not went(before, after):
                    game.fail(step, "the cursor went from %s to %s" % (before, after))
                return after
        if time.monotonic() > end or not game.running():
            game.fail(step, "the cursor stayed at %s" % (before,))


# A direction's sign on x and y, as the level list's lines name them.
DIRECTIONS = {"Right": (1, 0), "Left": (-1, 0), "Up": (0, -1), "Down": (0, 1)}


def towards(dx, dy):
    """A step along a row stays in it; one to another row may end in
    another column of it, whose buttons stand elsewhere."""
    def went(before, after):
        mx, my = after[0] - before[0], after[1] - before[1]
        return mx * dx >= 20 and abs(my) <= 6 if dx else my * dy >= 20
    return went


def check_list_move(label):
    dx, dy = DIRECTIONS[label.split()[0]]

    def check(game, keys):
        for key in keys[1]:
            cursor_moved(game, key, "%s (%s) in the level list" % (label, key), towards(dx, dy))
    return check


# The list's levels in the row above its buttons: where a level's arrow
# stands.
LEVEL_ROW = 300


def cursor_to_first_level(game):
    """Up to the levels' row, then left to the first level."""
    at = cursor_still(game, "the cursor in the level list")
    if at[1] > LEVEL_ROW:
        at = cursor_moved(game, "Up", "up to the levels", towards(0, -1))
    if at[0] > editor.level_button(LEVEL)[0] - 100:
        cursor_moved(game, "Left", "left to the first level", towards(-1, 0))


def check_list_confirm(game, keys):
    """The key on the first level opens it; Backspace leads back."""
    cursor_to_first_level(game)
    pressed(game, keys, r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL), "confirm a level")
    game.rest_pointer()
    game.tap_until("BackSpace", "back to the level list", r"^Sample: menu level$")
    game.wait_look("the level list at rest")


SETSTART = (227, 430)


def check_stop_marking(game, keys):
    """The first level's marking begun with its button, then the key ends
    it."""
    for key in keys[1]:
        editor.wait_click(game, SETSTART, "marking the first level",
                          r"^Sample: levelmode setstart$")
        game.rest_pointer()
        game.tap_until(key, "stop marking (%s)" % key, r"^Sample: levelmode $")


# In this order: the moves take the cursor from the first level to the
# second and back, down to the buttons below them (a step to another row
# lands on its first button), along them and back up, no move past an
# edge, where it would wrap.
LIST_ORDER = ["Right", "Left", "Down", "Right 2", "Left 2", "Up", "Down 2", "Up 2",
              "Stop marking", "Stop marking 2", "Confirm", "Confirm 2"]
LIST_CHECKS = {language("hotkey_" + a): check_list_move(language("hotkey_" + a))
               for a in ["right", "up", "left", "down", "right2", "up2", "left2", "down2"]}
LIST_CHECKS.update({language("hotkey_confirm"): check_list_confirm,
                    language("hotkey_confirm2"): check_list_confirm,
                    language("hotkey_levellist_undo"): check_stop_marking,
                    language("hotkey_levellist_undo2"): check_stop_marking})


def check_palette_close(game, keys):
    """The palette opened and seen, still open, then the key closes it."""
    pt.LOOKS["the palette open"] = editor.palette_look("wall")
    for key in keys[1]:
        game.press("Tab", "the palette", log=r"^Sample: menu currobjlist$", again=pt.AGAIN)
        game.wait_look("the palette open")
        m, _ = game.find_log(r"^Sample: menu (?!currobjlist$)", game.mark)
        if m is not None:
            game.fail("the palette", "left without a key: %s" % m.string)
        game.tap_until(key, "the palette closed (%s)" % key, r"^Sample: menu editor$")


PALETTE_CHECKS = {language("hotkey_closemenu"): check_palette_close}


def check_restart(game, keys):
    """The level built anew; asked first when the settings say so, and then
    its "yes" (the question's first row, where the cursor stands)."""
    built = r"^Sample: level %s " % LEVEL
    for m in pressed(game, keys, r"^Sample: (level %s |menu restartconfirm$)" % LEVEL,
                     "restart"):
        if m.group(1) == "menu restartconfirm":
            # The question opens on "No"; "Yes" is above it.
            game.wait_look("restart question, cursor on no")
            game.tap("Up")
            game.wait_look("restart question, cursor on yes")
            game.tap_until("Return", "the restart confirmed", built)


def check_pause(game, keys):
    pressed(game, keys, r"^Sample: menu pause$", "pause")
    game.tap_until("Escape", "the play resumed", r"^Sample: menu ingame$")


def check_wait(game, keys):
    pressed(game, keys, r"^Sample: turn idle \S+$", "wait")


PLAY_CHECKS = {language("hotkey_restart"): check_restart,
               language("hotkey_restart2"): check_restart,
               language("hotkey_pause"): check_pause,
               language("hotkey_idle"): check_wait,
               language("hotkey_idle2"): check_wait}


def labelled(game, lines, checks, what):
    """The lines' labels to their keys; a label no check knows fails."""
    labels = {line.split(": ", 1)[0]: line.split(": ", 1)[1] for line in lines}
    unknown = sorted(set(labels) - set(checks))
    if unknown:
        game.fail("the %s area's lines" % what, "no check known for %s" % ", ".join(unknown))
    return labels


def stages(game, run):
    # The keys page's lines as shown, by area.
    page = {}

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
        page["editor"] = [l[len("Sample: hotkey "):] for l in game.lines[since:]
                          if l.startswith("Sample: hotkey ")]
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
        page["levellist"] = [l[len("Sample: hotkey "):] for l in game.lines[since:]
                             if l.startswith("Sample: hotkey ")]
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
            page[row] = shown
            noted.append("%s: %d lines" % (row, len(lines)))
        return True, ", ".join(noted)

    @run.stage("each key the \"Level editor\" area lists does there what it says")
    def _():
        lines = page["editor"]
        labels = {line.split(": ", 1)[0]: line.split(": ", 1)[1] for line in lines}
        unknown = sorted(set(labels) - set(CANVAS_CHECKS))
        if unknown:
            game.fail("the area's lines", "no check known for %s" % ", ".join(unknown))
        missing = sorted(set(CANVAS_CHECKS) - set(labels))
        if missing:
            game.fail("the area's lines", "%s not listed" % ", ".join(missing))
        # Back to the world's level list, then a level of it.
        while True:
            m = game.press("Escape", "back from the keys page", log=r"^Sample: menu (\S+)$",
                           again=pt.AGAIN)
            if m.group(1) == "editor_start":
                break
        sharing.through(game, ("editor_start", "editor_start_world", "world"),
                        ("world", editor.WORLD, "level"))
        game.wait_look("the level list at rest")
        editor.wait_click(game, editor.level_button(LEVEL), "the level in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL))
        game.rest_pointer()
        tried = []
        for label in CANVAS_ORDER:
            CANVAS_CHECKS[label](game, keys_of(labels[label]))
            tried.append(label)
        return True, ", ".join(tried)

    @run.stage("each key the \"Level list\" area lists does there what it says")
    def _():
        labels = labelled(game, page["levellist"], LIST_CHECKS, "level list")
        game.tap_until("BackSpace", "the level list", r"^Sample: menu level$")
        game.wait_look("the level list at rest")
        game.rest_pointer()
        cursor_to_first_level(game)
        order = [l for l in LIST_ORDER if l in labels]
        for label in order:
            LIST_CHECKS[label](game, keys_of(labels[label]))
        return True, ", ".join(order)

    @run.stage("each key the \"Object list\" area lists does in the palette what it says")
    def _():
        labels = labelled(game, page["currobjlist"], PALETTE_CHECKS, "object list")
        editor.wait_click(game, editor.level_button(LEVEL), "the level in the level list",
                          r"^Sample: editor %s %s$" % (editor.WORLD, LEVEL))
        game.rest_pointer()
        for label, keys in labels.items():
            PALETTE_CHECKS[label](game, keys_of(keys))
        return True, ", ".join(labels)

    @run.stage("each key the \"Other\" area lists does in a test play what it says")
    def _():
        labels = labelled(game, page["misc"], PLAY_CHECKS, "other")
        editor.wait_click(game, editor.TEST, "\"test\" on the canvas",
                          r"^Sample: menu ingame$")
        for label, keys in labels.items():
            PLAY_CHECKS[label](game, keys_of(keys))
        return True, ", ".join(labels)

    @run.stage("quit")
    def _():
        game.stop()
        return True, ""


def main():
    return editor.run_script("editor-keys", stages)


if __name__ == "__main__":
    sys.exit(main())
