#!/usr/bin/env python3
"""slow_disk_quit.py <build dir>

A quit on a busy disk ends within the README's bound, and what it saves is
saved whole. For each row the per-user data folder is a FUSE mount of
tests/support/faultfs whose syncs, from just before the quit on, take the
row's time (the file system answers nothing else meanwhile, as a disk busy
with other writers): the built game is started on a copy of the sample, a
new player's game opened on the map by X input as playthrough.py does, and
SIGTERM sent. By the test's own clock the process ends within QUIT_BOUND
of the signal (the time the game waited for a processor not counted), and
every file the exit named as it saved reads back whole by the test's own
reader: a file of INI lines, the old bytes or the new.

- "stalled": every sync takes 3 s. The game cannot wait for them: it ends
  in time, its line saying the saves finish after it, and they do.
- "slow": every sync takes 0.1 s, a slow disk but a working one: the saves
  are done before the game ends.

In both the player's last progress reaches the disk: once no temporary is
left in the folder, every file the exit saved is a whole one written after
the quit (the file system's own times).

The game's lines and the inputs are kept in <build>/slow-disk-quit-<row>.log.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playthrough as pt  # noqa: E402

# The README: "the game ends less than a second after the quit".
QUIT_BOUND = 1.0
ROWS = [("stalled", 3000, True), ("slow", 100, False)]
SAVING = re.compile(r"^Saving: (.*)$")
ASIDE = re.compile(r"^Quit: the disk is slow; \d+ saves finish after the game ends$")
CUT = re.compile(r"^Quit: the saves did not finish in time")
# How long the saves left to finish after the game may take (syncs of 3 s,
# one after the other).
AFTER = 30
INI_LINE = re.compile(r"^(\[[^\]\n]*\]|[^=\n\[]*=.*|)$")


def mount(folder, faultfs, delay_ms):
    """faultfs at the folder, syncs slowed from its first SIGUSR1 on."""
    os.makedirs(folder)
    outside = os.stat(os.path.dirname(folder)).st_dev
    proc = subprocess.Popen([faultfs, folder, "slowsync=%d" % delay_ms])
    end = time.monotonic() + pt.WAIT
    while os.stat(folder).st_dev == outside:
        if time.monotonic() > end or proc.poll() is not None:
            raise pt.StepFailed("faultfs did not mount at %s (needs /dev/fuse)" % folder)
        time.sleep(0.05)
    return proc


def unmount(folder, proc):
    subprocess.run(["fusermount3", "-u", "-z", folder], check=False)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def whole(path):
    """Why the file does not read back whole, or None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return "%s: %s" % (path, e)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return "%s: not text" % path
    lines = text.split("\n")
    if not text or not lines[0].startswith("["):
        return "%s: does not begin with a group (%r)" % (path, text[:40])
    bad = [l for l in lines if not INI_LINE.match(l.rstrip("\r"))]
    return "%s: a cut line %r" % (path, bad[0]) if bad else None


def quit_row(build, name, delay_ms, aside):
    scratch = tempfile.mkdtemp(prefix="wuvolo-slow-disk-quit.")
    game = pt.Game(build, scratch, shots="slow-disk-quit-" + name)
    run = pt.Run(game)
    saves = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    faultfs = os.path.join(build, "tests", "base", "faultfs")
    fs = None
    try:
        fs = mount(saves, faultfs, delay_ms)

        @run.stage("%s: a new game on the map" % name)
        def _():
            game.start()
            game.focus()
            pt.skip_intro(game, r"^Sample: menu ingame$", "the intro to the map")
            game.mark = 0
            pt.map_loaded(game, "the map")
            return True, ""

        @run.stage("%s: SIGTERM ends the game in time, the saves whole" % name)
        def _():
            # The disk turns slow, then the quit.
            fs.send_signal(signal.SIGUSR1)
            since = len(game.lines)
            stat = "/proc/%d/task/%d/schedstat" % (game.proc.pid, game.proc.pid)

            def waited():
                try:
                    with open(stat) as f:
                        return int(f.read().split()[1]) * 1e-9
                except (OSError, IndexError, ValueError):
                    return None
            before = waited()
            sent_at = time.time()
            sent = time.monotonic()
            game.proc.send_signal(signal.SIGTERM)
            last = before
            while game.proc.poll() is None and time.monotonic() - sent < 10:
                w = waited()
                last = w if w is not None else last
                time.sleep(0.005)
            took = time.monotonic() - sent
            if game.proc.poll() is None:
                game.fail("the quit", "the game still runs 10 s after SIGTERM")
            queued = (last - before) if last is not None and before is not None else 0.0
            # The reader thread has the game's last lines once its pipe ends.
            time.sleep(0.2)
            lines = game.lines[since:]
            note = "ended %.3f s after the SIGTERM (%.3f s waiting for a processor), " \
                   "status %d" % (took, queued, game.proc.returncode)
            if took - queued > QUIT_BOUND:
                game.fail("the quit within %.1f s" % QUIT_BOUND, note)
            if game.proc.returncode != 0:
                game.fail("the quit's status", note)
            if any(CUT.match(l) for l in lines) or \
                    any(ASIDE.match(l) for l in lines) != aside:
                game.fail("the quit's line", "%s; %s" % (note, "; ".join(lines[-4:])))
            named = [m.group(1) for m in map(SAVING.match, lines) if m]
            if not named:
                game.fail("the exit's saves", "the exit saved nothing: " + "; ".join(lines))
            paths = [p if os.path.isabs(p) else os.path.join(game.folder, p) for p in named]

            def unfinished():
                # The exit's process may not have begun a save's temporary
                # yet: a save is finished once its file is written anew.
                return [n for n in os.listdir(saves) if n.startswith(".")] + \
                    [p for p in paths if not os.path.exists(p) or os.stat(p).st_mtime < sent_at]

            end = time.monotonic() + AFTER
            while unfinished():
                if time.monotonic() > end:
                    game.fail("the saves finished", "not finished after %d s: %s" %
                              (AFTER, unfinished()))
                time.sleep(0.2)
            for path in paths:
                why = whole(path)
                if why is not None:
                    game.fail("the saves whole", why)
                if os.stat(path).st_mtime < sent_at:
                    game.fail("the saves kept", "%s was not written after the quit" % path)
            return True, "%s; saved %s" % (note, ", ".join(os.path.basename(p) for p in named))
    finally:
        game.stop()
        if fs is not None:
            unmount(saves, fs)
        with open(os.path.join(build, "slow-disk-quit-%s.log" % name), "w",
                  encoding="utf-8") as f:
            f.write("\n".join(game.record) + "\n")
        shutil.rmtree(scratch, ignore_errors=True)
    return [r[0] for r in run.failed()]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    failed = []
    for name, delay_ms, aside in ROWS:
        failed += quit_row(build, name, delay_ms, aside)
    if failed:
        print("stages not passed: %s" % ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
