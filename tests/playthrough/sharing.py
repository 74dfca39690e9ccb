#!/usr/bin/env python3
"""sharing.py <build dir>

Two players share a level through a level-sharing service, each with the
built game on a data folder of their own, driven by X input as
playthrough.py drives it (this script uses its Game and its steps).

The service is the project's test service (sharing_service.py) on
127.0.0.1 with a certificate of the test CA (tools/make-test-certs.sh);
each player's settings file names it ([sharing] host) and trusts that CA
([sharing] cafile). It stops with this script.

Game A opens the editable world's draft in the editor, moves its goal next
to the player with the mouse and uploads it through the editor menu's
"upload": the game first has the level played (two steps right win it),
then asks, sends it and shows its code. Game B lists the featured levels,
finds A's by its name and author, downloads it by its code through the
code entry, keeps it and plays it to a win. The level files B keeps equal
the ones A saved, byte for byte: their texts hold nothing the client's
filter of downloaded texts changes.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playthrough as pt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# The draft level "1level" of 1world: 12 by 8 cells, the player at 2,2, the
# goal at 9,4. A moves the goal to 4,2.
DRAFT = pt.room(12, 8)
NEW_GOAL = (4, 2)
OLD_GOAL = (9, 4)
LEVEL_NAME = "First draft"
AUTHOR = "Ada"
# The canvas's tool bar: the brush buttons' middles (editor_menudata.lua).
BRUSHES = {"goal": (200, 450), "empty": (410, 450)}

pt.LOOKS.update({
    "the draft with the goal moved": [
        pt.region("the goal at 4,2", pt.cell(DRAFT, *NEW_GOAL), pt.GOAL, least=0.15),
        pt.region("no goal at 9,4", pt.cell(DRAFT, *OLD_GOAL), pt.GOAL, most=0.05),
        pt.region("the player at 2,2", pt.cell(DRAFT, 2, 2), pt.PLAYER, least=0.15),
    ],
    # The code on the first of the result's three rows.
    "the upload's code": [
        pt.region("the code's lettering", pt.caption_box(pt.menu(3, {}), 0, 90),
                  pt.CAPTION, least=0.05, tolerance=pt.CAPTION_TOLERANCE),
    ],
    # The featured page: A's level, then the page buttons and "return".
    "the featured page names A's level": [
        pt.region("\"First draft - Ada\" on the first row",
                  pt.caption_box(pt.menu(4, {}), 0, 121), pt.CAPTION, least=0.08,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    # The code entry over the dimmed menu: the code typed in for the player,
    # and the on-screen keyboard below it.
    "the code entry": [
        pt.region("the code's lettering", (344, 124, 512, 158), pt.CAPTION, least=0.1,
                  tolerance=pt.CAPTION_TOLERANCE),
        pt.region("the on-screen keyboard's keys", (160, 405, 690, 435), (85, 92, 128),
                  least=0.6),
        pt.region("the dimmed ground beside the code", (560, 124, 700, 158), (10, 12, 18),
                  least=0.6),
    ],
    "the shared level won": [
        pt.region("the player on the goal, 4,2", pt.cell(DRAFT, *NEW_GOAL), pt.PLAYER,
                  least=0.15),
        pt.words("the win's word", pt.VICTORY_BOX, "Solved!"),
    ],
})


def settings(game, host, ca, more=""):
    """A returning player's files, whose settings name the service."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tu.vo"), "w") as f:
        f.write("[tuvo]\nfirsttime=1\n")
    with open(os.path.join(folder, "SettingsC.txt"), "w") as f:
        f.write("[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=1\ngrid=0\n"
                "[sharing]\nhost=%s\ncafile=%s\n%s" % (host, ca, more))


def to_main(game):
    game.start()
    game.focus()
    if not game.shown:
        game.fail("the window", "it never showed")
    pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")


def into(game, menu, button, log, again=pt.AGAIN):
    pt.step_to(game, menu, button)
    return pt.choose(game, "\"%s\" in %s" % (button, menu), log, again=again)


def through(game, *steps):
    """Menu after menu: in each the button chosen, and the menu it opens."""
    for menu, button, opens in steps:
        into(game, menu, button, r"^Sample: menu %s$" % opens)


def click(game, x, y, step, log, button="1"):
    """A click of the button (the left one unless named) at a frame
    position, held until the log answers, and made again while no answer
    comes (the game takes a click only on the tick it goes down, and not
    while its menus cool down)."""
    gx, gy = game.geometry[0], game.geometry[1]
    game.xdo("mousemove", str(gx + x), str(gy + y))
    since = len(game.lines)
    end = time.monotonic() + pt.WAIT
    while True:
        time.sleep(pt.TAP)
        held = game.hold(log, lambda: game.xdo("mousedown", button),
                         lambda: game.xdo("mouseup", button))
        answer = game._answer(log, None, since, min(end, time.monotonic() + pt.AGAIN))
        game.let_go(held)
        if answer is not None:
            return answer
        if time.monotonic() > end or not game.running():
            game.fail(step, "no answer to the click")


def paint(game, brush, cell):
    x0, y0, x1, y1 = pt.cell(DRAFT, *cell)
    click(game, *BRUSHES[brush], "the %s brush" % brush, log=r"^Sample: brush %s$" % brush)
    gx, gy = game.geometry[0], game.geometry[1]
    game.xdo("mousemove", str(gx + (x0 + x1) // 2), str(gy + (y0 + y1) // 2))
    time.sleep(0.3)
    game.xdo("mousedown", "1")
    time.sleep(0.2)
    game.xdo("mouseup", "1")
    time.sleep(0.2)


def win(game, step):
    """The level's title, which a confirm ends, then the two steps right
    from the player to the goal."""
    game.expect(r"^Sample: menu levelintro$", step + ": its title")
    game.press("Return", step + ": its title closed", log=r"^Sample: menu ingame$",
               again=pt.AGAIN)
    pt.turn(game, "Right", "3,2")
    pt.turn(game, "Right", "4,2")


def upload(game, run, shared):
    @run.stage("A: the draft in the editor")
    def _():
        to_main(game)
        through(game, ("main", "editor", "editor_start"),
                ("editor_start", "editor_start_world", "world"), ("world", "1world", "level"))
        # The level list's buttons, in rows of three: the draft is the first.
        click(game, 200, 110, "the draft in the level list", r"^Sample: editor ")
        return True, ""

    @run.stage("A: the goal moved")
    def _():
        paint(game, "goal", NEW_GOAL)
        paint(game, "empty", OLD_GOAL)
        game.rest_pointer()
        game.wait_look("the draft with the goal moved")
        return True, ""

    @run.stage("A: played before the upload")
    def _():
        game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$",
                   again=pt.AGAIN)
        into(game, "editormenu", "upload", r"^Sample: menu uploadlevel$")
        into(game, "uploadlevel", "yes", r"^Sample: menu uploadlevel_wait$")
        win(game, "the level before the upload")
        game.expect(r"^Sample: won ", "the win before the upload")
        game.expect(r"^Sample: menu upload_do_ask$", "the question after the play")
        # What A saved, as the upload will send it.
        world = os.path.join(game.folder, "Data", "Worlds", "1world")
        for ext in ("ld", "l"):
            with open(os.path.join(world, "1level." + ext), "rb") as f:
                shared[ext] = f.read()
        return True, ""

    @run.stage("A: uploaded with a code")
    def _():
        m = into(game, "upload_do_ask", "yes", r"^Sample: upload (code|failed) (.+)$")
        if m.group(1) != "code":
            return False, "the upload failed: %s" % m.group(2)
        shared["code"] = m.group(2)
        game.expect(r"^Sample: menu upload_done$", "the upload's result")
        game.wait_look("the upload's code")
        return True, shared["code"]


def download(game, run, shared):
    @run.stage("B: A's level in the featured list")
    def _():
        to_main(game)
        through(game, ("main", "custom", "playlevels"),
                ("playlevels", "customlevels_play_get", "playlevels_getmenu"),
                ("playlevels_getmenu", "playlevels_get_featured", "playlevels_featured"))
        want = "%s - %s" % (LEVEL_NAME, AUTHOR)
        found = [line.split()[3] for line in game.lines[game.start_mark:]
                 if line.startswith("Sample: featured level ") and line.endswith(" " + want)]
        if not found:
            return False, "no level named \"%s\" listed" % want
        shared["listed"] = found[-1]
        game.wait_look("the featured page names A's level")
        return found[-1] == shared.get("code"), "listed as %s" % found[-1]

    @run.stage("B: downloaded by its code")
    def _():
        # Its row puts the code into the code entry, which shows it; Return
        # confirms it.
        into(game, "playlevels_featured", shared["listed"] + ",featured",
             r"^Sample: menu name$")
        game.wait_look("the code entry")
        game.press("Return", "the code confirmed", log=r"^Sample: menu playlevels_get_wait$",
                   again=pt.AGAIN)
        game.expect(r"^Sample: menu playlevels_get_success$", "the download")
        into(game, "playlevels_get_success", "get_save", r"^Sample: menu playlevels_get_play$")
        return True, ""

    @run.stage("B: A's level won")
    def _():
        m = into(game, "playlevels_get_play", "get_play", r"^Sample: level (\d+level) ",
                 again=pt.AGAIN_LATE)
        level = m.group(1)
        win(game, "the shared level")
        game.expect(r"^Sample: won %s$" % level, "the win")
        game.wait_look("the shared level won")
        kept = os.path.join(game.folder, "Data", "Worlds", "levels", level)
        differ = []
        for ext in ("ld", "l"):
            with open(kept + "." + ext, "rb") as f:
                if f.read() != shared[ext]:
                    differ.append(level + "." + ext)
        return not differ, "differs from A's: " + ", ".join(differ) if differ else level


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="wuvolo-sharing.")
    certs = os.path.join(scratch, "certs")
    subprocess.run([os.path.join(SOURCE, "tools", "make-test-certs.sh"), certs], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    service = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "sharing_service.py"),
         os.path.join(certs, "good.crt"), os.path.join(certs, "good.key"),
         os.path.join(scratch, "levels.sqlite")],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=open(os.path.join(build, "sharing-service.log"), "w"), text=True)
    port = service.stdout.readline().split()[1]
    service.stdout.readline()
    host = "localhost:" + port
    ca = os.path.join(certs, "ca.crt")
    a = pt.Game(build, os.path.join(scratch, "a"), shots="sharing-a")
    b = pt.Game(build, os.path.join(scratch, "b"), shots="sharing-b")
    settings(a, host, ca, "[editor]\nauthor=%s\n" % AUTHOR)
    settings(b, host, ca)
    shared = {}
    runs = [pt.Run(a), pt.Run(b)]
    try:
        upload(a, runs[0], shared)
        a.stop()
        if not runs[0].failed():
            download(b, runs[1], shared)
    finally:
        for game, name in ((a, "a"), (b, "b")):
            game.stop()
            with open(os.path.join(build, "sharing-%s.log" % name), "w",
                      encoding="utf-8") as f:
                f.write("\n".join(game.record) + "\n")
        service.stdin.close()
        service.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)
    bad = runs[0].failed() + runs[1].failed()
    if bad or len(runs[1].results) == 0:
        print("stages not passed: %s (logs: %s/sharing-*.log)" %
              (", ".join(r[0] for r in bad) or "B never started", build))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
