#!/usr/bin/env python3
"""playthrough.py <build dir>

Plays the built game on the sample the way a player does: the game binary
runs in a scratch copy of the sample under the X display this script is
given (its own Xvfb, see CMakeLists.txt), and every input is an X event sent
by xdotool (keys held long enough for a tick), except one stretch played
on the game's test pad (a FIFO of pad lines, tools/sample/README.md). Each stage is checked by
reading the window back (xshot) or by the game's log, where the sample's
scripts write a "Sample:" line for each menu, level, turn, undo and win.

The stages run in order. A stage marked pending needs events that are not
built yet: it is tried and reported, and its failure does not fail the
test; once its events exist, dropping the mark makes it required. A failed
required stage ends the run with status 1.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


class Game:
    def __init__(self, build, scratch):
        self.build = build
        self.folder = os.path.join(scratch, "game")
        self.env = dict(os.environ)
        self.env["XDG_DATA_HOME"] = os.path.join(scratch, "xdg")
        self.env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        os.makedirs(self.env["XDG_DATA_HOME"], exist_ok=True)
        sample = os.path.join(build, "sample")
        shutil.copytree(sample, self.folder, ignore=shutil.ignore_patterns("assets"))
        # The game's test pad: a FIFO the game reads pad lines from (see
        # tools/sample/README.md). Only the first start has it.
        self.pad_path = os.path.join(scratch, "pad")
        os.mkfifo(self.pad_path)
        self.pad_file = None
        self.proc = None
        self.shown = False
        self.lines = []
        self.mark = 0
        self.start_mark = 0

    def start(self, pad=False):
        self.mark = len(self.lines)
        self.start_mark = self.mark
        env = dict(self.env)
        if pad:
            env["WUVOLO_TEST_PAD"] = self.pad_path
        self.proc = subprocess.Popen([os.path.join(self.build, "wuvolo")], cwd=self.folder,
                                     env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def pad(self, line, hold=0.12, after=0.3):
        """A pad button or axis line, then after hold its release (button up,
        axis back in the middle)."""
        if self.pad_file is None:
            # Blocks until the game has the FIFO open, which it does at start.
            self.pad_file = open(self.pad_path, "w")
        kind, index, value = line.split()
        self.pad_file.write(line + "\n")
        self.pad_file.flush()
        time.sleep(hold)
        self.pad_file.write("%s %s 0\n" % (kind, index))
        self.pad_file.flush()
        time.sleep(after)

    def stop(self):
        if self.pad_file is not None:
            try:
                self.pad_file.close()
            except OSError:
                pass
            self.pad_file = None
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def wait_log(self, pattern, timeout=15.0):
        """The first log line after the mark that matches; the mark moves past
        it. None when none came in time."""
        rx = re.compile(pattern)
        end = time.time() + timeout
        while time.time() < end:
            for i in range(self.mark, len(self.lines)):
                m = rx.search(self.lines[i])
                if m:
                    self.mark = i + 1
                    return m
            if not self.running():
                break
            time.sleep(0.05)
        return None

    def skip_log(self):
        self.mark = len(self.lines)

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True)

    def key(self, name, hold=0.12, after=0.25):
        """A key held for some ticks, then released: one xdotool run, so a
        slow start of a second one cannot make the hold long enough for the
        game's key repeat."""
        self.xdo("keydown", name, "sleep", str(hold), "keyup", name)
        time.sleep(after)

    def focus(self):
        """Once the window shows: the pointer moves onto it and the window
        takes the keyboard (there is no window manager to give it)."""
        self.shown = self.wait_log(r"^Set window visible: 1$", 60) is not None
        if not self.shown:
            return
        time.sleep(0.5)
        self.xdo("mousemove", "600", "380")
        self.xdo("mousemove", "640", "400")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.proc.pid)], env=self.env, capture_output=True,
                               text=True).stdout.split()
        for window in found:
            subprocess.run(["xdotool", "windowfocus", window], env=self.env)

    def shot(self):
        path = os.path.join(self.folder, "shot.ppm")
        subprocess.run([os.path.join(self.build, "tools", "xshot"), path], env=self.env,
                       check=True)
        with open(path, "rb") as f:
            data = f.read()
        head = data.split(b"\n", 3)
        w, h = (int(v) for v in head[1].split())
        return w, h, head[3]


def colours(picture, box=None):
    """The distinct colours of the picture (or of a box x0, y0, x1, y1 in it)."""
    w, h, px = picture
    x0, y0, x1, y1 = box or (0, 0, w, h)
    seen = set()
    for y in range(y0, y1, 2):
        row = y * w * 3
        for x in range(x0, x1, 2):
            i = row + x * 3
            seen.add(px[i:i + 3])
    return seen


class Run:
    def __init__(self, game):
        self.game = game
        self.results = []

    def stage(self, name, pending=None):
        def wrap(check):
            if any(r[1] == "failed" and r[2] is None for r in self.results):
                self.results.append((name, "not reached", pending))
                return
            try:
                ok, note = check()
            except Exception as e:  # a broken stage is a failed stage
                ok, note = False, "error: %s" % e
            self.results.append((name, "passed" if ok else "failed", pending))
            print("stage %-22s %s%s%s" % (name, "passed" if ok else "FAILED",
                                          "  (pending: %s)" % pending if pending else "",
                                          "  " + note if note else ""), flush=True)
        return wrap

    def failed(self):
        return [r for r in self.results if r[1] != "passed" and r[2] is None]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="wuvolo-playthrough.")
    game = Game(build, scratch)
    run = Run(game)
    try:
        play(game, run)
    finally:
        game.stop()
        log = os.path.join(build, "playthrough.log")
        with open(log, "w", encoding="utf-8") as f:
            f.write("\n".join(game.lines) + "\n")
        shutil.rmtree(scratch, ignore_errors=True)
    print("stages passed: %s" % ", ".join(r[0] for r in run.results if r[1] == "passed"))
    bad = run.failed()
    if bad:
        print("required stages not passed: %s (log: %s)" %
              (", ".join(r[0] for r in bad), log))
        return 1
    return 0


def skip_intro(game, pattern):
    """Space until the intro gives way to what the pattern names: the first
    presses may come while the game still starts or the intro ignores input."""
    for _ in range(5):
        game.key("space")
        m = game.wait_log(pattern, 5)
        if m is not None:
            return m
    return None


def cursor_to(game, menu, button, key="Down"):
    """Steps the menu cursor until the log says it is on the button."""
    want = re.compile(r"^Sample: cursor %s (\S*)$" % re.escape(menu))
    for _ in range(6):
        last = None
        for line in game.lines:
            m = want.match(line)
            if m:
                last = m.group(1)
        if last == button:
            return True
        game.key(key, hold=0.15, after=0.6)
    return False


def map_loaded(game, timeout=20):
    m = game.wait_log(r"^Sample: level 106level .*player (\d+,\d+)$", timeout)
    return m.group(1) if m else None




def play(game, run):
    # The first start: the intro, then straight into a new game on the map.
    # A pad is plugged in, for one stretch of the map.
    game.start(pad=True)
    game.focus()

    @run.stage("title")
    def _():
        # The intro waits for the player; the picture is more than a flat
        # background.
        time.sleep(3)
        n = len(colours(game.shot()))
        return game.shown and n >= 4, "%d colours" % n

    @run.stage("start-up log")
    def _():
        # Every file the start reads is in the sample; only the player's own
        # files are missing on a first start.
        own = re.compile(r"Could not load file .*/Wuvolo/(SettingsC\.txt|\dtu\.vo|tu\.vo)$")
        bad = [l for l in game.lines if ("Could not load" in l and not own.search(l)
                                         and "Steam" not in l) or "Lua error" in l]
        return not bad, "; ".join(bad[:3])

    @run.stage("first start: map")
    def _():
        if skip_intro(game, r"^Sample: menu ingame$") is None:
            return False, "the intro stayed"
        game.mark = 0
        cell = map_loaded(game)
        return cell == "2,2", "player at %s" % cell

    @run.stage("intro skip")
    def _():
        # A new game's intro plays on the map; holding pause (P) for two
        # seconds skips it.
        if game.wait_log(r"^Sample: intro 1$", 5) is None:
            return False, "no intro"
        time.sleep(1)
        game.key("p", hold=2.6, after=0.3)
        return game.wait_log(r"^Sample: intro done$", 8) is not None, "the intro stayed"

    @run.stage("map moves")
    def _():
        time.sleep(2)
        game.skip_log()
        game.key("Right")
        if game.wait_log(r"^Sample: turn move 3,2$", 5) is None:
            return False, "no move"
        time.sleep(0.3)
        game.key("Right")
        return game.wait_log(r"^Sample: turn move 4,2$", 5) is not None, "on level 1's icon"

    @run.stage("undo")
    def _():
        time.sleep(0.3)
        game.key("z")
        return game.wait_log(r"^Sample: undo 3,2$", 5) is not None, ""

    @run.stage("restart")
    def _():
        # R asks; the cursor starts on "no", one step up wraps to "yes".
        # A step the game missed leaves "no": the question closes without a
        # restart and is asked again.
        for _ in range(3):
            time.sleep(0.5)
            game.key("r")
            if game.wait_log(r"^Sample: menu restartconfirm$", 5) is None:
                return False, "no question"
            time.sleep(0.8)
            game.key("Up", hold=0.1, after=0.5)
            game.key("Return")
            if game.wait_log(r"^Sample: menu ingame$", 5) is None:
                return False, "question not closed"
            m = game.wait_log(r"^Sample: level 106level (units \d+ icons \d+) player (\S+)$", 6)
            if m is not None:
                # The map back whole: as many units and icons as at first.
                first = [l for l in game.lines if l.startswith("Sample: level 106level")][0]
                whole = m.group(1) in first
                return whole and m.group(2) == "2,2", "%s, player at %s" % m.groups()
        return False, "never restarted"

    @run.stage("enter level")
    def _():
        time.sleep(1.5)
        game.key("Right")
        game.key("Right")
        game.wait_log(r"^Sample: turn move 4,2$", 5)
        game.key("Return")
        m = game.wait_log(r"^Sample: level 1level ", 10)
        return m is not None, ""

    @run.stage("level win")
    def _():
        # The level's title shows first; play begins when it has gone.
        if game.wait_log(r"^Sample: menu ingame$", 20) is None:
            return False, "the level's intro stayed"
        time.sleep(1)
        for k in ["Right", "Right", "Right", "Down", "Down", "Down", "Right", "Right",
                  "Right", "Up", "Up"]:
            game.key(k, after=0.2)
        return game.wait_log(r"^Sample: won 1level$", 10) is not None, ""

    @run.stage("back on the map")
    def _():
        game.key("Return")
        return map_loaded(game, 15) == "4,2", ""

    @run.stage("pad on the map")
    def _():
        # The pad's d-pad walks onto level 2's icon, open now; the stick
        # walks back.
        if not any(l.startswith("Test pad attached") for l in game.lines):
            return False, "no test pad"
        time.sleep(2)
        game.skip_log()
        game.pad("button 14 1")  # d-pad right
        if game.wait_log(r"^Sample: turn move 5,2$", 5) is None:
            return False, "no move by the d-pad"
        time.sleep(0.4)
        game.pad("button 14 1")
        if game.wait_log(r"^Sample: turn move 6,2$", 5) is None:
            return False, "not onto level 2's icon"
        time.sleep(0.4)
        game.pad("axis 0 -32767")  # stick left
        return game.wait_log(r"^Sample: turn move 5,2$", 5) is not None, "stick back"

    game.stop()

    # The second start: the intro leads to the main menu; "start", the main
    # game's entry and the slot bring the map back.
    game.start()
    game.focus()

    @run.stage("menu: start")
    def _():
        if not game.shown:
            return False, "no window"
        # Space ends the intro and the main menu opens; "start" (below
        # "continue" once there is a save) opens the level-pack menu.
        time.sleep(3)
        if skip_intro(game, r"^Sample: menu main$") is None:
            return False, "no main menu"
        time.sleep(2)
        n = len(colours(game.shot()))
        if not step_to(game, "main", "start"):
            return False, "the cursor never reached \"start\""
        game.key("Return")
        if game.wait_log(r"^Sample: menu start_new$", 10) is None:
            return False, "no level-pack menu"
        # The title with the menu's captions: lettering, not flat shapes.
        return n >= 32, "%d colours" % n

    @run.stage("slot")
    def _():
        time.sleep(0.8)
        if not step_to(game, "start_new", "pack,tuvo", key="Up"):
            return False, "the cursor never reached the main game"
        game.key("Return")
        m = game.wait_log(r"^Sample: (menu watchintro|level 106level .*)$", 20)
        if m is None:
            return False, "neither the intro question nor the map"
        if m.group(1) == "menu watchintro":
            time.sleep(1.0)
            if not cursor_to(game, "watchintro", "no"):
                return False, "the cursor never reached \"no\""
            game.key("Return")
            cell = map_loaded(game)
        else:
            cell = "2,2"
        return cell is not None, "map, player at %s" % cell

    settings_and_quit(game, run)
    third_start(game, run)


def cursor_at(game, menu):
    """The button the log last put the cursor on in the menu."""
    want = re.compile(r"^Sample: cursor %s (\S*)$" % re.escape(menu))
    last = None
    for line in game.lines[game.start_mark:]:
        m = want.match(line)
        if m:
            last = m.group(1)
    return last


def step_to(game, menu, button, key="Down"):
    """Short taps until the cursor is on the button: a tap the game missed
    is tapped again, one that a busy machine held into a repeat goes round
    the menu once more."""
    for _ in range(16):
        if cursor_at(game, menu) == button:
            return True
        game.key(key, hold=0.05, after=0.5)
    return cursor_at(game, menu) == button


def open_settings(game, menu):
    """From the menu named (cursor on "settings" there): the settings menu,
    and the music slider's value as it opened."""
    if not step_to(game, menu, "settings"):
        return None
    game.key("Return")
    if game.wait_log(r"^Sample: menu settings$", 10) is None:
        return None
    m = game.wait_log(r"^Sample: slider music (\d+)$", 5)
    return int(m.group(1)) if m else None


def settings_and_quit(game, run):
    """On the map: the pause menu's settings, the music volume turned down
    with the left arrow held, then back to the main menu and its "quit"."""
    changed = {}

    @run.stage("settings changed")
    def _():
        time.sleep(2)
        # A slot the game takes as new first plays the map's intro, which
        # the pause menu waits for.
        if any(line == "Sample: intro 1" for line in game.lines[game.start_mark:]):
            if game.wait_log(r"^Sample: intro done$", 40) is None:
                return False, "the intro never ended"
            time.sleep(1)
        game.skip_log()
        game.key("Escape")
        if game.wait_log(r"^Sample: menu pause$", 5) is None:
            return False, "no pause menu"
        time.sleep(0.5)
        before = open_settings(game, "pause")
        if before is None:
            return False, "no settings menu"
        time.sleep(0.5)
        game.key("Left", hold=0.5, after=0.5)
        if not step_to(game, "settings", "return", key="Up"):
            return False, "the cursor never reached \"return\""
        game.key("Return")
        if game.wait_log(r"^Sample: menu pause$", 5) is None:
            return False, "settings not left"
        time.sleep(0.5)
        after = open_settings(game, "pause")
        changed["music"] = after
        ok = after is not None and after < before
        game.key("Escape")
        game.wait_log(r"^Sample: menu pause$", 5)
        return ok, "music %s -> %s" % (before, after)

    @run.stage("quit from the menu")
    def _():
        time.sleep(0.5)
        if not step_to(game, "pause", "returnmain"):
            return False, "the cursor never reached \"returnmain\""
        game.key("Return")
        if game.wait_log(r"^Sample: menu main$", 15) is None:
            return False, "no main menu"
        time.sleep(1)
        if not step_to(game, "main", "quit"):
            return False, "the cursor never reached \"quit\""
        game.key("Return")
        try:
            status = game.proc.wait(10)
        except subprocess.TimeoutExpired:
            return False, "still running"
        return status == 0, "exit status %d" % status

    run.changed = changed


def third_start(game, run):
    """The game started again: on the map, the pause menu's settings show
    the music volume set before, and the won first level still opens the
    path to the second."""
    game.stop()
    game.start()
    game.focus()

    @run.stage("second start finds the progress and the setting")
    def _():
        if not game.shown:
            return False, "no window"
        time.sleep(3)
        # The intro gives way to the main menu, or, when the global save
        # file no longer says the game ran before, straight to the map.
        m = skip_intro(game, r"^Sample: (menu main|level 106level .*)$")
        if m is None:
            return False, "the intro stayed"
        if m.group(1) == "menu main" and map_loaded(game, 4) is None:
            time.sleep(1)
            if not step_to(game, "main", "start"):
                return False, "the cursor never reached \"start\""
            game.key("Return")
            if game.wait_log(r"^Sample: menu start_new$", 10) is None:
                return False, "no level-pack menu"
            time.sleep(0.8)
            if not step_to(game, "start_new", "pack,tuvo", key="Up"):
                return False, "the cursor never reached the main game"
            game.key("Return")
            m = game.wait_log(r"^Sample: (menu watchintro|level 106level .*)$", 20)
            if m is not None and m.group(1) == "menu watchintro":
                time.sleep(1.0)
                if not step_to(game, "watchintro", "no"):
                    return False, "the cursor never reached \"no\""
                game.key("Return")
                m = game.wait_log(r"^Sample: (level 106level .*)$", 20)
            if m is None:
                return False, "no map"
        time.sleep(2.5)
        game.key("Escape")
        if game.wait_log(r"^Sample: menu pause$", 5) is None:
            return False, "no pause menu"
        time.sleep(0.5)
        music = open_settings(game, "pause")
        want = getattr(run, "changed", {}).get("music")
        if music is None or music != want:
            return False, "music %s, set to %s" % (music, want)
        time.sleep(0.5)
        if not step_to(game, "settings", "return", key="Up"):
            return False, "the cursor never reached \"return\""
        game.key("Return")
        if game.wait_log(r"^Sample: menu pause$", 5) is None:
            return False, "settings not left"
        time.sleep(0.5)
        if not step_to(game, "pause", "resume"):
            return False, "the cursor never reached \"resume\""
        game.key("Return")
        if game.wait_log(r"^Sample: menu ingame$", 5) is None:
            return False, "the pause menu stayed"
        # Level 2's icon stands at 6,2 and blocks the path while level 1 is
        # not won.
        time.sleep(1)
        for _ in range(4):
            game.key("Right", after=0.3)
        moved = game.wait_log(r"^Sample: turn move 6,2$", 5) is not None
        return moved, "music %d; level 2's icon %s" % (music, "open" if moved else "closed")


if __name__ == "__main__":
    sys.exit(main())
