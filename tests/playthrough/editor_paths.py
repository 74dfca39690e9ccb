#!/usr/bin/env python3
"""editor_paths.py <build dir>

The editor's paths that could lose a level, played on the built game on a
copy of the sample by X input, as editor.py plays it (this script uses its
steps and its readers of the level files). The world "1world" lies on a
small tmpfs of a private mount namespace (unshare -rm), so a helper in that
namespace can fill it on the test's word: a full disk during a save.

One table of rows, each a thing a player does and what must hold after it:
every level file of the world reads back whole with the test's readers,
the files the row must not touch are byte for byte as before, and the game
said what it did (its timed message, which the sample also logs as
"Sample: notice <text>", in the language file's words, and a log line).
The rows run on one game; the two-games rows start a second game in the
same namespace, on the same display.

The games' lines and the inputs are kept in <build>/editor-paths.log and
<build>/editor-paths-second.log, the shots in <build>/editor-paths/.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor as ed  # noqa: E402
import playthrough as pt  # noqa: E402
import sharing  # noqa: E402

WORLD = ed.WORLD


# The game, run in a mount namespace of its own with the world's folder on a
# tmpfs of 2 MiB; a helper there fills it (4 MiB at most, so never more than
# the tmpfs) or frees it when the test asks (a file "ask.fill" or
# "ask.free"), and answers in a file; it ends with the game or the test. A
# world folder that is not a tmpfs ends the start.
NAMESPACED = r'''#!/bin/bash
set -e
w="Data/Worlds/%(world)s"
stash=$(mktemp -d)
cp -a "$w/." "$stash/"
mount -t tmpfs -o size=2m tmpfs "$w"
[ "$(stat -f -c %%T "$w")" = tmpfs ] || { echo "Paths: $w is no tmpfs"; exit 97; }
cp -a "$stash/." "$w/"
rm -rf "$stash"
echo "Paths: $w on a tmpfs"
game=$$
(
    while kill -0 $game 2>/dev/null && [ -e "%(ack)s" ]; do
        for cmd in fill free; do
            [ -e "%(ask)s.$cmd" ] || continue
            rm -f "%(ask)s.$cmd"
            if [ $cmd = fill ]; then
                dd if=/dev/zero of="$w/.filler" bs=4096 count=1024 2>/dev/null || true
            else
                rm -f "$w/.filler"
            fi
            echo $cmd >>"%(ack)s"
        done
        sleep 0.05
    done
) >/dev/null 2>&1 &
exec "%(game)s"
'''
# The second game joins the first one's mount namespace (as root the mount
# namespace alone, else the user namespace too), in the first one's folder
# (joining a mount namespace moves to its root).
JOINED = r'''#!/bin/bash
pid=$(cat "%(pidfile)s")
if [ "$(id -u)" = 0 ]; then
    exec nsenter -t "$pid" -m --wd="$PWD" -- "%(game)s"
fi
exec nsenter -t "$pid" -U -m --preserve-credentials --wd="$PWD" -- "%(game)s"
'''


def game_folder(build, scratch, name, script, values):
    """A build folder whose "wuvolo" is the script, the rest the build's."""
    folder = os.path.join(scratch, name)
    os.makedirs(folder)
    for entry in ("tools", "sample"):
        os.symlink(os.path.join(build, entry), os.path.join(folder, entry))
    path = os.path.join(folder, "wuvolo")
    with open(path, "w") as f:
        f.write(script % values)
    os.chmod(path, 0o755)
    return folder


class Paths:
    def __init__(self, build, scratch):
        self.build = build
        self.scratch = scratch
        self.ask = os.path.join(scratch, "ask")
        self.ack = os.path.join(scratch, "filled")
        # The notices told in the log but not read on the screen.
        self.unseen = []
        open(self.ack, "w").close()
        values = {"world": WORLD, "ask": self.ask, "ack": self.ack,
                  "game": os.path.join(build, "wuvolo"),
                  "pidfile": os.path.join(scratch, "a.pid")}
        a = game_folder(build, scratch, "build-a", NAMESPACED, values)
        b = game_folder(build, scratch, "build-b", JOINED, values)
        self.a = pt.Game(a, os.path.join(scratch, "a"),
                         shots=os.path.join(build, "editor-paths"))
        # The second game plays in the first one's folder, with its data
        # folder: two copies of the game of one player.
        self.b = pt.Game(b, os.path.join(scratch, "b"), shots=os.path.join(build, "editor-paths"))
        shutil.rmtree(self.b.folder)
        self.b.folder = self.a.folder
        self.b.env["XDG_DATA_HOME"] = self.a.env["XDG_DATA_HOME"]
        folder = os.path.join(self.a.env["XDG_DATA_HOME"], "Wuvolo")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "tu.vo"), "w") as f:
            f.write("[tuvo]\nfirsttime=1\n")
        # A sharing service named (none answers there) and an author, so
        # the editor menu offers "upload" and its question "yes".
        with open(os.path.join(folder, "SettingsC.txt"), "w") as f:
            f.write("[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\n"
                    "grid=0\n[sharing]\nhost=localhost:9\n[editor]\nauthor=Ada\n")
        self.level = None

    # ---- the world's folder, as the games see it

    def world(self, name=""):
        """A path in the world's folder inside the namespace."""
        return os.path.join("/proc", str(self.a.proc.pid), "root",
                            self.a.folder.lstrip("/"), "Data", "Worlds", WORLD, name)

    def files(self):
        """Every file of the world but the filler and the thumbnails (written
        from a frame drawn later): name to bytes."""
        out = {}
        for name in sorted(os.listdir(self.world())):
            if name != ".filler" and not name.endswith(".png"):
                # A save's temporary may be renamed away as it is read.
                try:
                    with open(self.world(name), "rb") as f:
                        out[name] = f.read()
                except FileNotFoundError:
                    pass
        return out

    def whole(self):
        """What is wrong with the world's levels: each level's data file and
        map read back by the test's readers, as pairs, and no temporary."""
        wrong = []
        names = set(self.files())
        for name in sorted(names):
            if name.startswith("."):
                wrong.append("a temporary %s is left" % name)
            elif name.endswith(".l"):
                if name + "d" not in names:
                    wrong.append("%s has no data file" % name)
                try:
                    ed.read_map(self.world(name))
                except (ed.MapError, Exception) as e:  # noqa: B014
                    wrong.append("%s: %s" % (name, e))
            elif name.endswith(".ld"):
                try:
                    ed.read_level_data(self.world(name))
                except Exception as e:
                    wrong.append("%s: %s" % (name, e))
        return wrong

    def world_marks(self):
        """The world's first level and start map, as its data file reads."""
        data = ed.read_level_data(self.world("world_data.txt"))
        return (data.get("general", "firstlevel", fallback=None),
                data.get("general", "start", fallback=None))

    def marks_read(self, want):
        """The world's marks once its data file reads them as wanted, or as
        it reads when the wait ends: the tick's writes replace the file a
        moment after its "Saving" line."""
        end = time.monotonic() + pt.WAIT
        while True:
            marks = self.world_marks()
            if marks == want or time.monotonic() > end:
                return marks
            time.sleep(pt.POLL)

    def name_of(self, level):
        return ed.read_level_data(self.world(level + ".ld")).get("general", "name",
                                                                 fallback=None)

    def units_of(self, level):
        return ed.read_map(self.world(level + ".l"))

    def disk(self, word):
        """The helper fills or frees the world's tmpfs; waits for its answer."""
        with open(self.ack) as f:
            seen = f.read().count("\n")
        open(self.ask + "." + word, "w").close()
        end = time.monotonic() + pt.WAIT
        while time.monotonic() < end:
            with open(self.ack) as f:
                if f.read().count("\n") > seen:
                    return
            time.sleep(pt.POLL)
        with open(self.ack) as f:
            answers = f.read().split()
        raise pt.StepFailed("the helper in the namespace did not %s the world (its answers: %s)"
                            % (word, answers))

    # ---- what the game said

    def said(self, game, key, step):
        """The timed message of the key, in the language file's words, logged
        and on the screen."""
        game.expect(r"^Sample: notice %s$" % re.escape(pt.language(key)), step)
        # Read on the screen too; one not seen is reported by the last
        # stage, and the path goes on.
        try:
            ed.told(game, pt.language(key))
        except pt.StepFailed as e:
            self.unseen.append("%s: %s" % (step, str(e).split(" (screenshot")[0]))

    def front(self, game):
        """The game's window on top and taking the keyboard."""
        game.xdo("windowraise", game.window)
        if not game.take_focus():
            game.fail("the window to the front")
        game.rest_pointer()

    def save(self, game, step, log):
        """The canvas's "save", clicked until the log answers."""
        return ed.wait_click(game, ed.SAVE, step, log)

    def thumbnail(self, game, level):
        """The save's thumbnail, written from the next frame drawn."""
        game.expect(r"^On capture: .*/%s\.png$" % level, "the thumbnail of %s" % level)


# ---- steps -----------------------------------------------------------------------

def place(game, kind, at):
    ed.wait_click(game, ed.OBJECTS, "\"objects\" on the canvas", r"^Sample: menu currobjlist$")
    game.rest_pointer()
    game.wait_look("the palette's %s" % kind)
    ed.wait_click(game, ed.PALETTE[kind], "the %s from the palette" % kind,
                  r"^Sample: menu editor$")
    ed.wait_click(game, ed.canvas_point(*at), "the %s on %d,%d" % ((kind,) + at),
                  r"^Sample: placed %s %d,%d$" % ((kind,) + at))


# The name dialog holding some name, its lettering where the name stands:
# the name it opens with, or one too long or too odd for its box to show
# whole.
pt.LOOKS["a name in the dialog"] = [
    pt.region("the name's lettering", (380, 120, 474, 160), pt.CAPTION, least=0.05,
              tolerance=pt.CAPTION_TOLERANCE)]


def rename(game, name, delay):
    ed.wait_click(game, ed.SETTINGS, "the level settings", r"^Sample: menu editorsettingsmenu$")
    pt.step_to(game, "editorsettingsmenu", "rename")
    pt.choose(game, "\"rename\"", r"^Sample: menu name$", again=pt.AGAIN)
    game.wait_look("a name in the dialog")
    game.press("BackSpace", "the old name emptied",
               done=lambda: not game.misses("the name emptied", game.shot()))
    # A letter beyond the keymap is typed by a call of its own: xdotool maps
    # it to a spare key first, and two such maps in one call can race. It
    # takes the map back after the key, so a game slow to read the key (a
    # busy machine) finds the key mapped to nothing: such a letter is held
    # longer.
    for part in re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]", name):
        slow = ord(part[0]) > 0x7f
        game.xdo("type", "--delay", str(max(delay, 600) if slow else delay), part)
    # A name of a few letters and digits is read where it stands.
    if re.fullmatch(r"[A-Za-z0-9 ]{1,16}", name):
        ed.name_shown(game, name)
    else:
        game.wait_look("a name in the dialog")
    game.press("Return", "the name confirmed", log=r"^Sample: menu editorsettingsmenu$",
               again=pt.AGAIN)
    game.press("Escape", "the settings closed", log=r"^Sample: menu editor$", again=pt.AGAIN)


def editor_menu(game, button, opens):
    game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$", again=pt.AGAIN)
    pt.step_to(game, "editormenu", button)
    pt.choose(game, "\"%s\" in the editor menu" % button, r"^Sample: menu %s$" % opens)


def yes(game, menu, log):
    pt.step_to(game, menu, "yes")
    return pt.choose(game, "\"yes\" in %s" % menu, log)


def open_level(game, level):
    ed.open_world(game)
    ed.wait_click(game, ed.level_button(level), "%s in the level list" % level,
                  r"^Sample: editor %s %s$" % (WORLD, level))
    game.rest_pointer()


# ---- the rows ---------------------------------------------------------------------

LONG_NAME = "".join("abcdefghijklmnopqrstuvwxyz"[i % 26] for i in range(200))
OTHER_NAME = "Draft map"  # 2level's, in the sample's world
# The level list's marking buttons (editor_menudata.lua).
SET_START, SET_MAP = (227, 430), (327, 430)

# What is typed, how fast, and the name the level gets: the sample's name
# dialog takes 24 characters at most ("maxlen24", editor_levels.lua).
RENAMES = [
    ("another level's name", OTHER_NAME, 60, OTHER_NAME),
    ("\"/\" and \"..\"", "../../2level/x", 60, "../../2level/x"),
    ("200 characters", LONG_NAME, 15, LONG_NAME[:24]),
    ("beyond ASCII", "Grüße ñandú", 100, "Grüße ñandú"),
]


def rows(p, run):
    a, b = p.a, p.b

    @run.stage("the world's folder on a tmpfs of its own")
    def _():
        a.start()
        m = a.wait_log(r"^Paths: (.*)$", timeout=pt.WAIT)
        if m is None or "no tmpfs" in m.group(1):
            a.fail("the namespace", "unshare -rm and a tmpfs mount are needed: %s" %
                   (m.group(1) if m else "the game never started"))
        with open(os.path.join(p.scratch, "a.pid"), "w") as f:
            f.write(str(a.proc.pid))
        a.focus()
        if not a.shown:
            a.fail("the window", "it never showed")
        pt.skip_intro(a, r"^Sample: menu main$", "the intro to the main menu")
        return True, m.group(1)

    @run.stage("a new level with a wall, saved")
    def _():
        ed.open_world(a)
        ed.wait_click(a, ed.NEW_LEVEL, "\"New level\"", r"^Sample: menu name$")
        ed.type_name(a, "Alpha", "the new level's name",
                     r"^Sample: menu themeload_confirm_newlevel$")
        pt.choose(a, "\"no\" to a theme", r"^Sample: menu editor$", again=pt.AGAIN)
        p.level = ed.editor_level(a, "the new level on the canvas")
        place(a, "wall", (8, 4))
        p.save(a, "\"save\"", r"^Saving: .*/%s\.ld$" % p.level)
        p.said(a, "editor_saved", "the save told")
        p.thumbnail(a, p.level)
        units = p.units_of(p.level)
        return units == {(8, 4): "wall"} and not p.whole(), "%s: %s" % (p.level, units)

    for what, typed, delay, name in RENAMES:
        @run.stage("renamed to %s" % what)
        def _(typed=typed, delay=delay, name=name):
            before = p.files()
            # xdotool types a letter beyond the keymap through a key it maps
            # for the moment, and now and then the game reads the key after
            # the map is undone: a name that came short is typed again.
            for _ in range(3):
                since = len(a.lines)
                rename(a, typed, delay)
                a.mark = since
                m = a.expect(r'^Editor: level %s\\%s renamed "(.*)"$' % (WORLD, p.level),
                             "the rename logged")
                # Told once the settings close: their backdrop covers the
                # timed messages.
                p.said(a, "editor_renamed", "the rename told")
                if m.group(1) == name or all(ord(c) < 128 for c in typed):
                    break
            if m.group(1) != name:
                return False, "renamed %r" % m.group(1)
            p.save(a, "\"save\"", r"^Saving: .*/%s\.ld$" % p.level)
            p.said(a, "editor_saved", "the save told")
            p.thumbnail(a, p.level)
            after = p.files()
            wrong = p.whole()
            if set(after) != set(before):
                wrong.append("the files are now %s, were %s" % (sorted(after), sorted(before)))
            for other in after:
                if not other.startswith(p.level + ".") and after[other] != before.get(other):
                    wrong.append("%s changed" % other)
            if p.name_of(p.level) != name:
                wrong.append("the saved name is %r" % p.name_of(p.level))
            if p.units_of(p.level) != {(8, 4): "wall"}:
                wrong.append("the map holds %s" % p.units_of(p.level))
            return not wrong, "; ".join(wrong)

    @run.stage("a full disk during a save")
    def _():
        place(a, "player", (4, 8))
        before = p.files()
        p.disk("fill")
        p.save(a, "\"save\"", r"^Could not save level .*%s\.ld" % p.level)
        p.said(a, "editor_savefailed", "the failed save told")
        wrong = p.whole()
        if p.files() != before:
            wrong.append("the world's files changed")
        return not wrong, "; ".join(wrong) or "the old level kept"

    for button, question, key in (("upload", "uploadlevel", "editor_uploadfailed"),
                                  ("copy", "copyconfirm", "editor_copyfailed")):
        @run.stage("%s after a failed save" % button)
        def _(button=button, question=question, key=key):
            before = p.files()
            editor_menu(a, button, question)
            yes(a, question, r"^Editor: the level could not be saved, so no %s was made$" %
                button)
            p.said(a, key, "the stop told")
            wrong = p.whole()
            if p.files() != before:
                wrong.append("the world's files changed")
            a.press("Escape", "the editor menu closed", log=r"^Sample: menu editor$",
                    again=pt.AGAIN)
            return not wrong, "; ".join(wrong)

    @run.stage("room again: the copy made")
    def _():
        p.disk("free")
        editor_menu(a, "copy", "copyconfirm")
        yes(a, "copyconfirm", r"^copylevel: copied %s to (\d+level)$" % p.level)
        copy = a.lines[a.mark - 1].split()[-1]
        a.expect(r"^Sample: menu copydone$", "the copy told")
        a.press("Return", "\"ok\"", log=r"^Sample: menu editormenu$", again=pt.AGAIN)
        a.press("Escape", "the editor menu closed", log=r"^Sample: menu editor$",
                again=pt.AGAIN)
        want = {(8, 4): "wall", (4, 8): "player"}
        wrong = p.whole()
        for level in (p.level, copy):
            if p.units_of(level) != want:
                wrong.append("%s holds %s" % (level, p.units_of(level)))
        p.copy = copy
        return not wrong, "; ".join(wrong) or copy

    @run.stage("two games saving one level one after the other")
    def _():
        b.start()
        b.focus()
        if not b.shown:
            b.fail("the second window", "it never showed")
        pt.skip_intro(b, r"^Sample: menu main$", "the intro to the main menu")
        open_level(b, p.level)
        place(b, "block", (10, 10))
        p.save(b, "the second game's \"save\"", r"^Saving: .*/%s\.ld$" % p.level)
        p.said(b, "editor_saved", "the second game's save told")
        # The first game still holds the level as it read it, with a hole.
        p.front(a)
        place(a, "hole", (14, 12))
        m = p.save(a, "the first game's \"save\"",
                   r"^Another game saved .*%s\.ld since this one read it; saving this level "
                   r"as .*[/\\](\d+level)\.ld instead$" % p.level)
        moved = m.group(1)
        p.said(a, "editor_savedasnew", "the move told")
        wrong = p.whole()
        theirs = {(8, 4): "wall", (4, 8): "player", (10, 10): "block"}
        ours = {(8, 4): "wall", (4, 8): "player", (14, 12): "hole"}
        if p.units_of(p.level) != theirs:
            wrong.append("%s holds %s" % (p.level, p.units_of(p.level)))
        if p.units_of(moved) != ours:
            wrong.append("%s holds %s" % (moved, p.units_of(moved)))
        p.moved = moved
        return not wrong, "; ".join(wrong) or "%s kept, the first game's in %s" % (
            p.level, moved)

    @run.stage("two games saving one level at once")
    def _():
        # Both on the second game's level again: the first game opens it.
        p.front(a)
        a.press("BackSpace", "back to the level list", log=r"^Sample: menu level$",
                again=pt.AGAIN)
        ed.wait_click(a, ed.level_button(p.level), "%s in the level list" % p.level,
                      r"^Sample: editor %s %s$" % (WORLD, p.level))
        a.rest_pointer()
        place(a, "goal", (5, 8))
        before = set(p.files())
        # \"save\" in the first game, its message read while its window is in
        # front, then in the second, which read the level before the first
        # saved it: the first keeps the level, the second's goes to a new
        # slot.
        p.save(a, "the first game's \"save\"", r"^Save Tilemap: .*%s\.l$" % p.level)
        p.said(a, "editor_saved", "the first game's save told")
        p.front(b)
        m = p.save(b, "the second game's \"save\"",
                   r"^Another game saved .*%s\.ld since this one read it; saving this level "
                   r"as .*[/\\](\d+level)\.ld instead$" % p.level)
        moved = m.group(1)
        p.said(b, "editor_savedasnew", "the second game's move told")
        wrong = p.whole()
        new = sorted(set(p.files()) - before)
        if not set(new) <= {moved + ".l", moved + ".ld", moved + ".png"}:
            wrong.append("new files %s" % new)
        ours = {(8, 4): "wall", (4, 8): "player", (14, 12): "hole"}
        theirs = {(8, 4): "wall", (4, 8): "player", (10, 10): "block"}
        if p.units_of(p.level) != {**theirs, (5, 8): "goal"}:
            wrong.append("%s holds %s" % (p.level, p.units_of(p.level)))
        if p.units_of(moved) != theirs:
            wrong.append("%s holds %s" % (moved, p.units_of(moved)))
        if p.units_of(p.moved) != ours:
            wrong.append("%s holds %s" % (p.moved, p.units_of(p.moved)))
        p.second = moved
        return not wrong, "; ".join(wrong) or "%s kept, the second game's in %s" % (
            p.level, moved)


    @run.stage("two games testing at once, each from its own copy")
    def _():
        # Each game's test copy lies in its own folder: the second game's
        # test leaves the first one's copy alone, and the first one back in
        # the editor saves its own level, not the second one's.
        mine = p.units_of(p.level)
        theirs = p.units_of(p.second)
        p.front(a)
        ed.wait_click(a, ed.TEST, "the first game's \"test\"", r"^Sample: level %s " % p.level)
        a.expect(r"^Sample: menu ingame$", "the first game's test play")
        p.front(b)
        ed.wait_click(b, ed.TEST, "the second game's \"test\"",
                      r"^Sample: level %s " % p.second)
        b.expect(r"^Sample: menu ingame$", "the second game's test play")
        copies = [os.path.join(pt.temp_folder(g, "the test copy"), "temp.l") for g in (a, b)]
        wrong = []
        if copies[0] == copies[1]:
            wrong.append("both games test from %s" % copies[0])
        for path, want in zip(copies, (mine, theirs)):
            if ed.read_map(path) != want:
                wrong.append("%s holds %s" % (path, ed.read_map(path)))
        p.front(a)
        a.press("F3", "the first game back to the editor",
                log=r"^Sample: editor %s %s$" % (WORLD, p.level), again=pt.AGAIN)
        a.rest_pointer()
        p.save(a, "the first game's \"save\"", r"^Saving: .*/%s\.ld$" % p.level)
        p.said(a, "editor_saved", "the save told")
        wrong += p.whole()
        for level, want in ((p.level, mine), (p.second, theirs)):
            if p.units_of(level) != want:
                wrong.append("%s holds %s" % (level, p.units_of(level)))
        return not wrong, "; ".join(wrong) or "%s and %s" % tuple(copies)

    @run.stage("a level deleted, the world's first level and start map")
    def _():
        p.front(a)
        # The level is made the world's first level and its start map, in
        # the level list, then opened again and deleted.
        a.press("BackSpace", "back to the level list", log=r"^Sample: menu level$",
                again=pt.AGAIN)
        for button, at, key in (("setstart", SET_START, "firstlevel"),
                                ("setmap", SET_MAP, "start")):
            ed.wait_click(a, at, "\"%s\" in the level list" % button,
                          r"^Sample: levelmode %s$" % button)
            ed.wait_click(a, ed.level_button(p.level), "%s marked" % p.level,
                          r"^Editor: world %s %s %s$" % (WORLD, key, p.level))
            a.expect(r"^Saving: .*/world_data\.txt$", "the world's data saved")
        marks = p.marks_read((p.level, p.level))
        if marks != (p.level, p.level):
            return False, "the world's marks read %s before the delete" % (marks,)
        ed.wait_click(a, ed.level_button(p.level), "%s in the level list" % p.level,
                      r"^Sample: editor %s %s$" % (WORLD, p.level))
        a.rest_pointer()
        before = p.files()
        editor_menu(a, "delete", "deleteconfirm")
        yes(a, "deleteconfirm", r"^Editor: deleted level %s\\%s$" % (WORLD, p.level))
        p.said(a, "editor_deleted", "the delete told")
        a.expect(r"^Saving: .*/world_data\.txt$", "the world's data saved")
        marks = p.marks_read(("", ""))
        after = p.files()
        wrong = p.whole()
        if marks != ("", ""):
            wrong.append("the world's first level and start map read %s" % (marks,))
        # The world opens and plays still: the level now in the deleted
        # one's place in the list on the canvas, and tested.
        m = ed.wait_click(a, ed.level_button(p.level), "the next level in the level list",
                          r"^Sample: editor %s (\d+level)$" % WORLD)
        if m.group(1) + ".l" not in after:
            wrong.append("the list opened %s" % m.group(1))
        ed.wait_click(a, ed.TEST, "\"test\" on the canvas", r"^Sample: level %s " % m.group(1))
        a.expect(r"^Sample: menu ingame$", "the test play")
        gone = {p.level + ".l", p.level + ".ld"}
        if set(after) != set(before) - gone:
            wrong.append("the files are now %s" % sorted(after))
        for name in after:
            if after[name] != before.get(name) and name != "world_data.txt":
                wrong.append("%s changed" % name)
        if os.path.exists(p.world(p.level + ".png")):
            wrong.append("its thumbnail stays")
        return not wrong, "; ".join(wrong) or "%s gone" % p.level

    @run.stage("every notice read on the screen")
    def _():
        return not p.unseen, "; ".join(p.unseen) or "all read"


def unmount_under(folder):
    """Takes off the world's tmpfs (as root it is mounted where the test
    reads it, in the machine's namespace) once the games have ended."""
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    for point in sorted((m for m in points if m.startswith(folder + "/")), reverse=True):
        subprocess.run(["umount", "-l", point], check=False)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    if shutil.which("unshare") is None or shutil.which("nsenter") is None:
        print("unshare and nsenter (util-linux) are needed")
        return 1
    scratch = tempfile.mkdtemp(prefix="wuvolo-paths.")
    p = Paths(build, scratch)
    run = pt.Run(p.a)
    began = time.monotonic()
    try:
        rows(p, run)
    finally:
        p.b.stop()
        p.a.stop()
        for game, name in ((p.a, "editor-paths.log"), (p.b, "editor-paths-second.log")):
            with open(os.path.join(build, name), "w", encoding="utf-8") as f:
                f.write("\n".join(game.record) + "\n")
        unmount_under(scratch)
        shutil.rmtree(scratch, ignore_errors=True)
    print("%.1f s" % (time.monotonic() - began))
    if run.failed():
        print("stages not passed: %s (log: %s/editor-paths.log)" %
              (", ".join(r[0] for r in run.failed()), build))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
