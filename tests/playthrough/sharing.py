#!/usr/bin/env python3
"""sharing.py <build dir> [failures | neighbours]

Two players share a level through a level-sharing service, each with the
built game on a data folder of their own, driven by X input as
playthrough.py drives it (this script uses its Game and its steps).

The service is the project's test service (sharing_service.py) on
127.0.0.1 with a certificate of the test CA (tools/make-test-certs.sh);
each player's settings file names it ([sharing] host) and trusts that CA
([sharing] cafile), as the README says, and names no author. It pages by
32 and holds 40 levels before the first upload. It stops with this script.

Game A opens the editable world's draft in the editor, moves its goal next
to the player with the mouse and asks to upload it through the editor
menu's "upload": the game says a level needs an author and where to give
one. A gives one in the level settings, an author the client's filter of
downloaded texts changes, and uploads again: the game first has the level
played (two steps right win it), then asks, sends it and shows its code.
Game B lists the featured levels, a page of 32 whose last entry the cursor
reaches, finds A's by its code, downloads it through the code entry, keeps
it and plays it. The files B fetched equal the ones A sent, but for the
author's filtered word. A's game wrote the code the service gave into A's
level file and B's into the copy it kept, so the two files say the same
(the same groups, keys and values) but for that word. In the level B's
pause menu offers to report it: B does, the result says so in the language
file's words, the service counts one report, of A's code and of no other,
and the pause menu offers it no more. Then B plays the level to a win.

With "failures", one game cancels a featured list the service holds and
lists again at once (the page comes while the first is still held),
chooses a listed level whose id is no code and downloads by the code entry
what cannot be had (no code, a typo, a code the service does not know, a
cut map, a file prefix of another host, a missing thumbnail, a thumbnail
that is no picture, a map that is no map), and each ends in a menu that
says why in the language file's words, read on screen. It cancels a
download the service answers late and fetches another at once, takes a
download answered after 12.5 s, is refused a download whose certificate
the service swapped after the list, pages through a service that names
more pages than it has (no "Previous page" on the first, a page past the
levels says so, a reply that is no page says so), and lists, fetches and
keeps a level whose texts are 10,000 letters each, "Shared levels" and
the settings file holding its name cut. Then it fetches a good level, and
"Shared levels" lists it and fetches it again by its row. It keeps that
level and plays it, and its pause menu's report, which the service
refuses, ends in words that say the level could not be reported. Last it
uploads a level the service refuses as too large (413): the result says
so and offers no code to copy.

With "neighbours", one game runs in a mount namespace of its own
(unshare -rm, util-linux) with its temporary folders on a small tmpfs, and
a download that cannot be written there (its map's place taken, the disk
full, filling after the map, remounted read-only), each after another
kind of failure (a cut answer, a 404, no answer before the deadline),
says so in its own words; then the featured pictures, the odd names and
the waits' Escape and "Back" follow.
"""

import errno
import os
import re
import shutil
import sqlite3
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
# "Arse" is one of the filter's words: B's copy has "????" for it.
AUTHOR = "Ada Arse"
FILTERED_AUTHOR = "Ada ????"
# The service's page: 32 levels, A's first (the newest), then the 31 newest
# of the 40 it started with, "Level 40" to "Level 10".
PAGE = 32
SEEDED = 40
# The canvas's tool bar: the brush buttons' middles (editor_menudata.lua).
BRUSHES = {"goal": (200, 450), "empty": (410, 450)}
# The canvas's level-settings button.
SETTINGS = (520, 410)

# A menu's question stands a row's step (50 pixels) above its first row,
# centred; its box is as wide as the text at about 8 pixels a letter.


def question_box(text, rows=1):
    half = len(text) * 4 + 6
    y = pt.button_at(pt.menu(rows, {}), 0)[1] - 50
    return (427 - half, y - 10, 427 + half, y + 9)


# The featured grid stands above the picture of the level under the cursor.
FEATURED = pt.menu(PAGE + 3, {}, columns=3, area=(40, 340), column_step=270)
NO_AUTHOR = pt.language("upload_noauthor")
# The report's texts (lang_en.txt: report, reportlevel_confirm,
# reportlevel_done, report_invalid), and the pause menu with the report
# as its last row.
REPORT = pt.language("report")
REPORT_ASKED = pt.language("reportlevel_confirm")
REPORTED = pt.language("reportlevel_done")
# The service refuses every report as it refuses a code it has not.
NOT_REPORTED = pt.language("report_invalid")
PAUSE_REPORT = pt.menu(6, {})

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
    # The featured page, in three columns: A's level, the 31 others, then
    # the page buttons and "return".
    # Lettering where the last entry's caption stands: its words are the
    # log's.
    "the featured page's last level": [
        pt.region("lettering in the last entry", pt.caption_box(FEATURED, PAGE - 1, 100),
                  pt.CAPTION, least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("the lettering inside the picture, not below it",
                  pt.gap_box(FEATURED, PAGE - 1), pt.CAPTION, most=0.02,
                  tolerance=pt.CAPTION_TOLERANCE),
    ],
    "A's level on the page": [
        pt.region("lettering in A's entry", pt.caption_box(FEATURED, 0, 110), pt.CAPTION,
                  least=0.08, tolerance=pt.CAPTION_TOLERANCE),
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
    # The wait's row, its words the language file's, and "Back" below it,
    # which cancels it.
    "the wait says so": [
        pt.words("the wait's words", pt.caption_box(pt.menu(2, {}), 0, 230),
                 pt.language("sharing_waiting")),
        pt.region("lettering left of the middle", (352, 207, 392, 222), pt.CAPTION,
                  least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("lettering right of the middle", (462, 207, 502, 222), pt.CAPTION,
                  least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("\"Back\" below it", pt.caption_box(pt.menu(2, {}), 1, 30), pt.CAPTION,
                  least=0.05, tolerance=pt.CAPTION_TOLERANCE),
    ],
    # The refusal's text, then "Back": two rows, none where a third would
    # stand.
    "the refused upload's result": [
        pt.region("the refusal's lettering", pt.caption_box(pt.menu(2, {}), 0, 120),
                  pt.CAPTION, least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("\"Back\"'s lettering", pt.caption_box(pt.menu(2, {}), 1, 30), pt.CAPTION,
                  least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("no third row", pt.caption_box(pt.menu(3, {}), 2, 120), pt.CAPTION,
                  most=0.0, tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the upload asks for an author": [
        pt.words("the question", question_box(NO_AUTHOR), NO_AUTHOR),
    ],
    "the pause menu offers the report": [
        pt.words("the report's row, last", pt.caption_box(PAUSE_REPORT, 5, 8 * len(REPORT)),
                 REPORT),
        pt.region("the cursor left of it", pt.cursor_box(
            PAUSE_REPORT._replace(captions={5: ("", 8 * len(REPORT))}), 5), pt.CURSOR,
            least=0.2),
    ],
    "the report's question": [
        pt.words("the question", question_box(REPORT_ASKED, 2), REPORT_ASKED),
    ],
    # The words of the report's menus are the log's, as the sample shows
    # them: OCR misreads their small lettering over the room's wall.
    "the report's result": [
        pt.words("the result", question_box(REPORTED), REPORTED),
        pt.region("\"Back\" below it", pt.caption_box(pt.menu(1, {}), 0, 30), pt.CAPTION,
                  least=0.05, tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the refused report's result": [
        pt.words("the result", question_box(NOT_REPORTED), NOT_REPORTED),
        pt.region("\"Back\" below it", pt.caption_box(pt.menu(1, {}), 0, 30), pt.CAPTION,
                  least=0.05, tolerance=pt.CAPTION_TOLERANCE),
    ],
    # Five rows again: the fifth, "Main menu", where the five rows put it,
    # and nothing where a sixth would stand.
    "the pause menu without the report": [
        pt.region("\"Main menu\" fifth of five", pt.caption_box(pt.MENUS["pause"], 4, 84),
                  pt.CAPTION, least=0.08, tolerance=pt.CAPTION_TOLERANCE),
        pt.region("no sixth row", pt.caption_box(PAUSE_REPORT, 5, 8 * len(REPORT)), pt.CAPTION,
                  most=0.0, tolerance=pt.CAPTION_TOLERANCE),
    ],
    "the shared level won": [
        pt.region("the player on the goal, 4,2", pt.cell(DRAFT, *NEW_GOAL), pt.PLAYER,
                  least=0.15),
        pt.words("the win's word", pt.VICTORY_BOX, "Solved!"),
    ],
})


def settings(game, host, ca, more=""):
    """A returning player's files, whose settings name the service as the
    README says, and nothing else of sharing unless more says."""
    folder = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tu.vo"), "w") as f:
        f.write("[tuvo]\nfirsttime=1\n")
    with open(os.path.join(folder, "SettingsC.txt"), "w") as f:
        f.write("[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen=0\ngrid=0\n"
                "[sharing]\nhost=%s\ncafile=%s\n%s" % (host, ca, more))


def to_main(game):
    game.start()
    game.focus()
    if not game.shown:
        game.fail("the window", "it never showed")
    pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")


CURSOR_LINE = r"^Sample: cursor %s (\S*)$"


def into(game, menu, button, log, again=pt.AGAIN, key="Down"):
    """The cursor to the button, then Return on it. The cursor's place is
    the log's: Return goes only once the game said the cursor stands on
    the button, and an answer after which the log puts the cursor on
    another button of the menu first is no answer to this button."""
    step = "\"%s\" in %s" % (button, menu)
    for _ in range(3):
        pt.step_to(game, menu, button, key)
        since = len(game.lines)
        answer = pt.choose(game, step, log, again=again)
        moved = [line for line in game.lines[since:game.mark]
                 if re.match(CURSOR_LINE % re.escape(menu), line)
                 and line.split()[-1] != button]
        if not moved:
            return answer
        game.fail(step, "the cursor left the button before the choice: " + moved[0])
    return None


def grid_to(game, menu, buttons, columns, button):
    """The cursor to a button of a menu of columns: across, then down or up,
    each key held until the log says the cursor moved."""
    target = buttons.index(button)
    for _ in range(60):
        at = pt.cursor_at(game, menu)
        if at == button:
            return
        i = buttons.index(at) if at in buttons else 0
        if i % columns != target % columns:
            key = "Right" if i % columns < target % columns else "Left"
        else:
            key = "Down" if i < target else "Up"
        game.press(key, "the cursor to \"%s\" in %s" % (button, menu),
                   log=CURSOR_LINE % re.escape(menu))
    game.fail("the cursor to \"%s\" in %s" % (button, menu), "it never got there")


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


def paint(game, brush, cell, log):
    """The brush taken from the tool bar, then a click on the cell, each
    held until the log says the game took it."""
    x0, y0, x1, y1 = pt.cell(DRAFT, *cell)
    click(game, *BRUSHES[brush], "the %s brush" % brush, log=r"^Sample: brush %s$" % brush)
    click(game, (x0 + x1) // 2, (y0 + y1) // 2, "the %s brush on %d,%d" % ((brush,) + cell),
          log=log)


def title_closed(game, step):
    """The level's title, which a confirm ends."""
    game.expect(r"^Sample: menu levelintro$", step + ": its title")
    game.press("Return", step + ": its title closed", log=r"^Sample: menu ingame$",
               again=pt.AGAIN)


def steps(game):
    """The two steps right from the player to the goal."""
    pt.turn(game, "Right", "3,2")
    pt.turn(game, "Right", "4,2")


def win(game, step):
    title_closed(game, step)
    steps(game)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ini_groups(data):
    """What an INI text says: its groups, each its keys and values."""
    groups, at = {}, None
    for line in data.decode("utf-8").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            at = groups.setdefault(line[1:-1], {})
        elif "=" in line and at is not None:
            key, _, value = line.partition("=")
            at[key] = value
    return groups


def ini_difference(a, b):
    """The first few keys whose values differ, as group/key: A's, B's."""
    out = []
    for group in sorted(set(a) | set(b)):
        ga, gb = a.get(group, {}), b.get(group, {})
        out += ["%s/%s: %r, %r" % (group, k, ga.get(k), gb.get(k))
                for k in sorted(set(ga) | set(gb)) if ga.get(k) != gb.get(k)]
    return "; ".join(out[:4])


def reports(shared):
    """The service's count of reports, by code, of every level reported."""
    db = sqlite3.connect(shared["database"])
    try:
        return dict(db.execute("SELECT code, reports FROM levels WHERE reports > 0"))
    finally:
        db.close()


def type_text(game, text, step, log):
    """The name dialog's text typed key by key, then confirmed with Return."""
    game.xdo("type", "--delay", "150", text)
    return game.press("Return", step, log=log, again=pt.AGAIN)


def goal_moved(game):
    """The draft's goal painted next to the player and the old one taken
    away, with the mouse."""
    paint(game, "goal", NEW_GOAL, r"^Sample: placed goal %d,%d$" % NEW_GOAL)
    paint(game, "empty", OLD_GOAL, r"^Sample: removed %d,%d$" % OLD_GOAL)
    game.rest_pointer()


def played_for_upload(game):
    """From the canvas the editor menu's "upload" and "yes", the level
    played to its win, then the question whether to send it."""
    game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$",
               again=pt.AGAIN)
    into(game, "editormenu", "upload", r"^Sample: menu uploadlevel$")
    into(game, "uploadlevel", "yes", r"^Sample: menu uploadlevel_wait$")
    win(game, "the level before the upload")
    game.expect(r"^Sample: won ", "the win before the upload")
    game.expect(r"^Sample: menu upload_do_ask$", "the question after the play")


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
        goal_moved(game)
        game.wait_look("the draft with the goal moved")
        return True, ""

    @run.stage("A: told that an upload needs an author")
    def _():
        game.press("Escape", "the editor menu", log=r"^Sample: menu editormenu$",
                   again=pt.AGAIN)
        since = len(game.lines)
        into(game, "editormenu", "upload", r"^Sample: menu uploadlevel$")
        # The menu is built, and says why, before its cursor is placed.
        game.expect(r"^Sample: cursor uploadlevel ", "the question's cursor")
        if "Sample: upload noauthor " + NO_AUTHOR not in game.lines[since:]:
            return False, "the upload went on without an author"
        game.wait_look("the upload asks for an author")
        into(game, "uploadlevel", "no", r"^Sample: menu editormenu$")
        return True, ""

    @run.stage("A: the author given in the level settings")
    def _():
        into(game, "editormenu", "closemenu", r"^Sample: menu editor$")
        click(game, *SETTINGS, "the level settings", r"^Sample: menu editorsettingsmenu$")
        into(game, "editorsettingsmenu", "author", r"^Sample: menu name$")
        type_text(game, AUTHOR, "the author confirmed", r"^Sample: menu editorsettingsmenu$")
        game.press("Escape", "the level settings closed", log=r"^Sample: menu editor$",
                   again=pt.AGAIN)
        return True, ""

    @run.stage("A: played before the upload")
    def _():
        played_for_upload(game)
        # What A saved, as the upload will send it.
        world = os.path.join(game.folder, "Data", "Worlds", "1world")
        for ext in ("ld", "l"):
            with open(os.path.join(world, "1level." + ext), "rb") as f:
                shared[ext] = f.read()
        if ("author=%s" % AUTHOR).encode() not in shared["ld"].split(b"\r\n") + \
                shared["ld"].split(b"\n"):
            return False, "the saved level names no author \"%s\"" % AUTHOR
        return True, ""

    @run.stage("A: uploaded with a code")
    def _():
        since = len(game.lines)
        m = into(game, "upload_do_ask", "yes", r"^Sample: upload (code|failed) (.+)$")
        if m.group(1) != "code":
            return False, "the upload failed: %s" % m.group(2)
        shared["code"] = m.group(2)
        # Kept for "Shared levels" before the result opened.
        if "Sample: history get_u " + shared["code"] not in game.lines[since:game.mark]:
            return False, "the uploaded level is not kept for \"Shared levels\""
        game.expect(r"^Sample: menu upload_done$", "the upload's result")
        game.wait_look("the upload's code")
        shared["a_world"] = os.path.join(game.folder, "Data", "Worlds", "1world")
        return True, shared["code"]


def featured_rows(game):
    """The featured page's entries as the log listed them: (id, caption)."""
    rows = []
    for line in game.lines[game.start_mark:]:
        if line.startswith("Sample: featured level "):
            parts = line.split(" ", 4)
            rows.append((parts[3], parts[4] if len(parts) > 4 else ""))
        elif line.startswith("Sample: menu playlevels_featured_wait"):
            rows = []
    return rows


def featured_page(game):
    """From the get menu the featured page, once its levels are listed."""
    into(game, "playlevels_getmenu", "playlevels_get_featured",
         r"^Sample: menu playlevels_featured_wait$")
    game.expect(r"^Sample: menu playlevels_featured$", "the featured page")
    game.expect(r"^Sample: featured \d+$", "the featured page's count")


def featured_buttons(game):
    """The featured page's buttons in their order, as the log listed them."""
    m = game.expect(r"^Sample: featured page \d+ \d+ (\S+) (\S+) ", "the page's buttons")
    return ([r[0] + ",featured" for r in featured_rows(game)] +
            (["scroll_left"] if m.group(1) == "previous" else []) +
            (["scroll_right"] if m.group(2) == "next" else []) + ["return"])


def featured_back(game):
    """From the featured page back to the get menu by its "Back"."""
    grid_to(game, "playlevels_featured", featured_buttons(game), 3, "return")
    pt.choose(game, "\"Back\" of the featured page", r"^Sample: menu playlevels_getmenu$",
              again=pt.AGAIN)


def download(game, run, shared):
    @run.stage("B: A's level first on a featured page of 32")
    def _():
        to_main(game)
        through(game, ("main", "custom", "playlevels"),
                ("playlevels", "customlevels_play_get", "playlevels_getmenu"),
                ("playlevels_getmenu", "playlevels_get_featured", "playlevels_featured_wait"))
        # The page and its 32 thumbnails take their time: nothing is
        # pressed meanwhile, since a press could cancel the wait.
        game.expect(r"^Sample: menu playlevels_featured$", "the featured page")
        # The page's entries are logged before its count.
        game.expect(r"^Sample: featured \d+$", "the featured page's count")
        rows = featured_rows(game)
        shared["rows"] = rows
        if len(rows) != PAGE:
            return False, "%d levels listed, not %d" % (len(rows), PAGE)
        ids = [r[0] for r in rows]
        if shared.get("code") not in ids:
            return False, "the code %s is not listed" % shared.get("code")
        shared["listed"] = shared["code"]
        at = ids.index(shared["code"])
        return at == 0, "listed %d. as %s" % (at + 1, rows[at][1])

    @run.stage("B: the page's last level reached, A's read")
    def _():
        rows = shared["rows"]
        buttons = [r[0] + ",featured" for r in rows] + ["scroll_left", "scroll_right", "return"]
        # Each caption read while the cursor stands elsewhere: A's as the
        # page cut it to its column.
        game.wait_look("the featured page's last level")
        grid_to(game, "playlevels_featured", buttons, 3, buttons[PAGE - 1])
        game.wait_look("A's level on the page")
        if rows[PAGE - 1][1] != "Level 10 - Sample":
            return False, "the last entry reads \"%s\"" % rows[PAGE - 1][1]
        grid_to(game, "playlevels_featured", buttons, 3, shared["listed"] + ",featured")
        return True, rows[PAGE - 1][0]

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

    @run.stage("B: A's level kept with its code")
    def _():
        m = into(game, "playlevels_get_play", "get_play", r"^Sample: level (\d+level) ",
                 again=pt.AGAIN_LATE)
        level = shared["level"] = m.group(1)
        # "Keep it" gave the kept level its code.
        if "Sample: levelcode %s %s" % (level, shared["code"]) not in \
                game.lines[game.start_mark:]:
            return False, "the kept level was given no code"
        title_closed(game, "the shared level")
        # What came from the service, as the download left it in the game's
        # "Data\Temp" (a folder of its own, which it names): A's files as
        # A's game sent them, byte for byte, but for the filter's "?" over
        # the banned word of the author's line.
        temp = [line.split(": ", 1)[1] for line in game.lines[game.start_mark:]
                if line.startswith("Temporary files: ./")]
        if not temp:
            return False, "the game named no folder of its temporary files"
        fetched = {ext: read(os.path.join(game.folder, temp[-1], "temp." + ext))
                   for ext in ("ld", "l")}
        sent = {"ld": shared["ld"].replace(("author=" + AUTHOR).encode(),
                                           ("author=" + FILTERED_AUTHOR).encode()),
                "l": shared["l"]}
        differ = ["temp." + ext for ext in ("ld", "l") if fetched[ext] != sent[ext]]
        if differ:
            return False, "the download differs from A's, filtered: " + ", ".join(differ)
        # Each game then wrote the code into its level file: A's on the
        # upload's answer, B's on keeping its copy. The data files are
        # written anew by the game, so they are compared as what they say:
        # the same groups, keys and values, the code included, but for the
        # author's filtered word. The maps stay as they came.
        a_files = {ext: read(os.path.join(shared["a_world"], "1level." + ext))
                   for ext in ("ld", "l")}
        kept = {ext: read(os.path.join(game.folder, "Data", "Worlds", "levels",
                                    level + "." + ext))
                for ext in ("ld", "l")}
        a_says, b_says = ini_groups(a_files["ld"]), ini_groups(kept["ld"])
        for who, says in (("A's", a_says), ("B's", b_says)):
            code = says.get("general", {}).get("levelcode")
            if code != shared["code"]:
                return False, "%s level file has the code %r, not %s" % (who, code,
                                                                       shared["code"])
        a_says["general"]["author"] = FILTERED_AUTHOR
        if b_says != a_says:
            return False, "the kept level says otherwise than A's: %s" % ini_difference(
                a_says, b_says)
        if not (a_files["l"] == kept["l"] == shared["l"]):
            return False, "the maps differ"
        return True, level

    @run.stage("B: A's level reported from the pause menu")
    def _():
        def asked():
            game.wait_look("the report's question")
            if reports(shared):
                game.fail("the report's question",
                          "reported before the answer: %s" % reports(shared))

        got = report(game, "the shared level",
                     lambda: game.wait_look("the pause menu offers the report"), asked)
        if got != ("done", REPORTED):
            return False, "the result is %s" % (got,)
        game.wait_look("the report's result")
        got = reports(shared)
        return got == {shared["code"]: 1}, "the service's reports: %s" % got

    @run.stage("B: the pause menu offers no second report")
    def _():
        into(game, "reportlevel_result", "return", r"^Sample: menu pause$")
        game.wait_look("the pause menu without the report")
        into(game, "pause", "resume", r"^Sample: menu ingame$", key="Up")
        return True, ""

    @run.stage("B: A's level won")
    def _():
        level = shared["level"]
        steps(game)
        game.expect(r"^Sample: won %s$" % level, "the win")
        game.wait_look("the shared level won")
        got = reports(shared)
        return got == {shared["code"]: 1}, "the service's reports: %s" % got


# What the code entry is given, the key the game logs and the language
# file's words the failure menu then shows.
INVALID = pt.language("get_invalid")
FAILURES = [
    ("no code", "", "invalid", "get_invalid"),
    ("a typo", "L000-001", "invalid", "get_invalid"),
    ("a code the service does not know", "NONE-0000", "invalid", "get_invalid"),
    ("a cut map file", "CUTF-0001", "cut", "get_cut"),
    ("a file prefix of another host", "PREF-0001", "invalid", "get_invalid"),
    ("a missing thumbnail", "THMB-0001", "nothumbnail", "get_nothumbnail"),
    ("a thumbnail that is no picture", "NPNG-0001", "nothumbnail", "get_nothumbnail"),
    ("a map that is no map", "DAMG-0001", "mapdamaged", "get_mapdamaged"),
    ("an empty answer", "EMPT-0001", "empty", "empty"),
]
# A name, author and description of 10,000 letters each (the service's
# --long), newest of its levels.
LONG_CODE = "L000-%04d" % (SEEDED + 1)


# The file whose making lets the service answer the held code, the one that
# lets it answer its first list, and the one that swaps its certificate.
HOLD = [None]
HOLD_LIST = [None]
SWAP = [None]
SERVICE_LOG = [None]
# The failures' service names 4 pages: its 42 levels fill the first two,
# the third is past them, the fourth no page at all.
CLAIMED_PAGES = 4


def featured_question_box(text, rows):
    """The question over a featured page of that many rows."""
    half = len(text) * 4 + 6
    y = pt.button_at(pt.menu(rows, {}, columns=3, area=FEATURED.area, column_step=270), 0)[1] - 50
    return (427 - half, y - 10, 427 + half, y + 9)


def to_getmenu(game):
    """From the start to the custom levels' get menu."""
    to_main(game)
    through(game, ("main", "custom", "playlevels"),
            ("playlevels", "customlevels_play_get", "playlevels_getmenu"))
    return True, ""


def fetched(game, code, step):
    """The code typed into the code entry, the level fetched and its code
    kept; the result's "return" back to the get menu."""
    into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
    type_text(game, code, "the code confirmed", r"^Sample: menu playlevels_get_wait$")
    game.expect(r"^Sample: menu playlevels_get_success$", step)
    game.expect(r"^Sample: history get_d %s$" % code, step + ": its code kept")


def failures(game, run):
    run.stage("C: the get menu")(lambda: to_getmenu(game))

    @run.stage("C: a cancelled list, then a list at once")
    def _():
        # The service holds its first list; Escape cancels the wait, and the
        # list asked again comes while that one is still held.
        into(game, "playlevels_getmenu", "playlevels_get_featured",
             r"^Sample: menu playlevels_featured_wait$")
        game.expect(r"^Sample: cursor playlevels_featured_wait sharing_waiting$",
                    "the wait's row")
        into(game, "playlevels_featured_wait", "return", r"^Sample: menu playlevels_getmenu$")
        try:
            into(game, "playlevels_getmenu", "playlevels_get_featured",
                 r"^Sample: menu playlevels_featured_wait$")
            game.expect(r"^Sample: menu playlevels_featured$", "the page asked again")
        finally:
            open(HOLD_LIST[0], "w").close()
        featured_back(game)
        return True, ""

    @run.stage("C: a listed id that is no code says why")
    def _():
        featured_page(game)
        since = len(game.lines)
        into(game, "playlevels_featured", "../secret,featured",
             r"^Sample: menu playlevels_get_fail$")
        if "Sample: menu name" in game.lines[since:game.mark]:
            return False, "the code entry opened"
        m = game.expect(r"^Sample: get error (\S+) (.*)$", "the failure's key")
        if m.groups() != ("invalid", INVALID):
            return False, "the key and text are %s" % (m.groups(),)
        pt.LOOKS["the failure: a listed id"] = [
            pt.words("why", question_box(INVALID), INVALID)]
        game.wait_look("the failure: a listed id")
        into(game, "playlevels_get_fail", "return", r"^Sample: menu playlevels_getmenu$")
        return True, ""

    for what, code, key, word in FAILURES:
        @run.stage("C: %s says why" % what)
        def _(code=code, key=key, text=pt.language(word), what=what):
            into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
            since = len(game.lines)
            type_text(game, code, "the code confirmed", r"^Sample: menu playlevels_get_fail$")
            waited = [line for line in game.lines[since:game.mark]
                      if line == "Sample: menu playlevels_get_wait"]
            m = game.expect(r"^Sample: get error (\S+) (.*)$", "the failure's key")
            if m.groups() != (key, text):
                return False, "the key and text are %s, not %s" % (m.groups(), (key, text))
            if not code and waited or code == "L000-001" and waited:
                return False, "a code that is none was waited for"
            look = "the failure: " + what
            pt.LOOKS[look] = [pt.words("why", question_box(text), text),
                              pt.region("\"Back\" below it",
                                        pt.caption_box(pt.menu(1, {}), 0, 30), pt.CAPTION,
                                        least=0.05, tolerance=pt.CAPTION_TOLERANCE)]
            game.wait_look(look)
            into(game, "playlevels_get_fail", "return", r"^Sample: menu playlevels_getmenu$")
            return True, key

    @run.stage("C: the wait for the service says so")
    def _():
        into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
        since = len(game.lines)
        type_text(game, "HOLD-0001", "the code confirmed", r"^Sample: menu playlevels_get_wait$")
        # The service answers once the look was seen, in a picture taken
        # before the log said the wait was over.
        try:
            game.expect(r"^Sample: cursor playlevels_get_wait sharing_waiting$",
                        "the wait's row")
            end = time.monotonic() + pt.WAIT
            seen, seen_picture = None, None
            while True:
                picture = game.shot()
                over = "Sample: menu playlevels_get_fail" in game.lines[since:]
                missing = game.misses("the wait says so", picture)
                if over or time.monotonic() > end:
                    game.fail("the wait says so", "; ".join(seen or missing) or
                              "the wait was over", seen_picture or picture)
                if missing and not seen:
                    seen, seen_picture = missing, picture
                if not missing:
                    game.keep(picture, "the wait says so")
                    break
        finally:
            open(HOLD[0], "w").close()
        game.expect(r"^Sample: menu playlevels_get_fail$", "the answer after the wait")
        into(game, "playlevels_get_fail", "return", r"^Sample: menu playlevels_getmenu$")
        return True, ""

    @run.stage("C: a cancelled download, then the next one at once")
    def _():
        into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
        type_text(game, "LATE-0001", "the code confirmed", r"^Sample: menu playlevels_get_wait$")
        game.expect(r"^Sample: cursor playlevels_get_wait sharing_waiting$", "the wait's row")
        into(game, "playlevels_get_wait", "return", r"^Sample: menu playlevels_getmenu$")
        into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$",
             key="Up")
        type_text(game, "L000-0001", "the code confirmed", r"^Sample: menu playlevels_get_wait$")
        game.expect(r"^Sample: menu playlevels_get_success$", "the download after the cancel")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        # The service logs a request as it answers it: the level asked for
        # after the cancel was answered before the late one, which it was
        # not left to wait behind.
        with open(SERVICE_LOG[0], encoding="utf-8") as f:
            answered = [l for l in f if "get_level?level=" in l]
        order = [l.split("get_level?level=")[1][:9] for l in answered]
        if "L000-0001" not in order or "LATE-0001" in order[:order.index("L000-0001")]:
            return False, "the service answered %s" % order
        return True, " then ".join(order)

    @run.stage("C: an answer after 12.5 s is taken")
    def _():
        into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
        since = len(game.lines)
        type_text(game, "LATE-0001", "the code confirmed", r"^Sample: menu playlevels_get_wait$")
        start = time.monotonic()
        m = game.expect(r"^Sample: menu (playlevels_get_success|playlevels_get_fail)$",
                        "the late answer", timeout=30)
        took = time.monotonic() - start
        if m.group(1) != "playlevels_get_success":
            errors = [l for l in game.lines[since:] if l.startswith("Sample: get error")]
            return False, "the wait ended after %.1f s: %s" % (took, errors)
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        return True, "%.1f s" % took

    @run.stage("C: a certificate swapped between list and download says so")
    def _():
        into(game, "playlevels_getmenu", "playlevels_get_featured",
             r"^Sample: menu playlevels_featured_wait$")
        game.expect(r"^Sample: menu playlevels_featured$", "the featured page")
        featured_back(game)
        open(SWAP[0], "w").close()
        try:
            into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
            type_text(game, "L000-0001", "the code confirmed",
                      r"^Sample: menu playlevels_get_fail$")
            m = game.expect(r"^Sample: get error (\S+) (.*)$", "the failure's key")
            text = pt.language("untrusted")
            if m.group(1) != "untrusted":
                return False, "the key is %s" % m.group(1)
            pt.LOOKS["the failure: a swapped certificate"] = [
                pt.words("why", question_box(text), text)]
            game.wait_look("the failure: a swapped certificate")
        finally:
            os.remove(SWAP[0])
        into(game, "playlevels_get_fail", "return", r"^Sample: menu playlevels_getmenu$")
        return True, ""

    @run.stage("C: the pages end where the service's pages end")
    def _():
        into(game, "playlevels_getmenu", "playlevels_get_featured",
             r"^Sample: menu playlevels_featured_wait$")
        seen = []
        for page in range(1, CLAIMED_PAGES + 1):
            m = game.expect(r"^Sample: featured page (\d+) (\d+) (\S+) (\S+) (.*)$",
                            "page %d" % page)
            seen.append(m.groups())
            rows = featured_rows(game)
            if m.group(1) != str(page) or m.group(2) != str(CLAIMED_PAGES):
                return False, "page %s of %s shown for page %d" % (m.group(1), m.group(2), page)
            earlier, later = m.group(3) == "previous", m.group(4) == "next"
            if earlier != (page > 1) or later != (page < CLAIMED_PAGES):
                return False, "page %d offers %s, %s" % (page, m.group(3), m.group(4))
            if page == CLAIMED_PAGES - 1:
                # Past the service's levels: the page says so.
                text = pt.language("featured_pastlast")
                if rows or m.group(5) != text:
                    return False, "page %d: %d rows, %r" % (page, len(rows), m.group(5))
                box = featured_question_box(text, 3)
                pt.LOOKS["an empty page"] = [pt.words("its word", box, text)]
                game.wait_look("an empty page")
            buttons = [r[0] + ",featured" for r in rows] + \
                (["scroll_left"] if earlier else []) + ["scroll_right", "return"]
            grid_to(game, "playlevels_featured", buttons, 3, "scroll_right")
            target = "playlevels_featured" if page + 1 < CLAIMED_PAGES else \
                "playlevels_featured_fail"
            game.press("Return", "the next page",
                       log=r"^Sample: menu playlevels_featured_wait$", again=pt.AGAIN)
            if target == "playlevels_featured_fail":
                break
        game.expect(r"^Sample: menu playlevels_featured_fail$", "the malformed page")
        text = pt.language("damaged")
        pt.LOOKS["a malformed page"] = [
            pt.words("why", pt.caption_box(pt.menu(2, {}), 0, 9 * len(text)), text,
                     within=True)]
        game.wait_look("a malformed page")
        into(game, "playlevels_featured_fail", "return", r"^Sample: menu playlevels_getmenu$")
        return True, "; ".join(" ".join(g[:4]) for g in seen)

    @run.stage("C: a name, author and description of 10,000 letters listed, fetched, kept")
    def _():
        featured_page(game)
        rows = dict(featured_rows(game))
        caption = rows.get(LONG_CODE, "")
        if not caption.startswith("NNN") or not caption.endswith("...") or len(caption) > 60:
            return False, "the long level's caption is %r" % caption[:80]
        # The menu answers: Escape goes back.
        game.press("Escape", "back from the page", log=r"^Sample: menu playlevels_getmenu$",
                   again=pt.AGAIN)
        game.expect(r"^Sample: cursor playlevels_getmenu ", "the cursor in the get menu")
        into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$",
             key="Up")
        type_text(game, LONG_CODE, "the code confirmed", r"^Sample: menu playlevels_get_wait$")
        game.expect(r"^Sample: menu playlevels_get_success$", "the long level fetched")
        game.expect(r"^Sample: history get_d %s$" % LONG_CODE, "its code kept")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        into(game, "playlevels_getmenu", "return", r"^Sample: menu playlevels$")
        into(game, "playlevels", "customlevels_play_getlist", r"^Sample: menu playlevels_getlist$")
        m = game.expect(r"^Sample: sharedlevel %s (.*)$" % LONG_CODE, "its row")
        if not m.group(1).endswith("... (%s)" % LONG_CODE) or len(m.group(1)) > 80:
            return False, "its row reads %r" % m.group(1)[:100]
        game.expect(r"^Sample: sharedlevels \d+$", "the shared levels' count")
        game.press("Escape", "back from \"Shared levels\"", log=r"^Sample: menu playlevels$",
                   again=pt.AGAIN)
        game.expect(r"^Sample: cursor playlevels ", "the cursor in the custom-level menu")
        into(game, "playlevels", "customlevels_play_get", r"^Sample: menu playlevels_getmenu$",
             key="Up")
        return True, ""

    @run.stage("C: a good level fetched, then listed in \"Shared levels\"")
    def _():
        fetched(game, "L000-0001", "the download")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        into(game, "playlevels_getmenu", "return", r"^Sample: menu playlevels$")
        into(game, "playlevels", "customlevels_play_getlist", r"^Sample: menu playlevels_getlist$")
        # The rows are logged before their count.
        game.expect(r"^Sample: sharedlevels \d+$", "the shared levels' count")
        if "Sample: sharedlevel L000-0001 Level 1 (L000-0001)" not in game.lines[game.start_mark:]:
            return False, "\"Shared levels\" did not list \"Level 1 (L000-0001)\""
        # Its row read with the cursor on "return" below it.
        pt.step_to(game, "playlevels_getlist", "return")
        pt.LOOKS["the shared levels"] = [
            pt.region("lettering in the level's row", pt.caption_box(pt.menu(2, {}), 0, 120),
                      pt.CAPTION, least=0.08, tolerance=pt.CAPTION_TOLERANCE)]
        game.wait_look("the shared levels")
        # Its row fetches it again: the code goes into the code entry.
        into(game, "playlevels_getlist", "history,L000-0001", r"^Sample: menu name$",
             key="Up")
        game.press("Return", "the code confirmed", log=r"^Sample: menu playlevels_get_wait$",
                   again=pt.AGAIN)
        game.expect(r"^Sample: menu playlevels_get_success$", "the download again")
        return True, ""


def report(game, step, offered=None, asked=None):
    """From play, the pause menu's report, its question answered "yes",
    then the result: the sample's words for it (the log's). offered() runs
    with the cursor on the report, asked() while the question stands."""
    game.press("Escape", step + ": the pause menu", log=r"^Sample: menu pause$",
               again=pt.AGAIN)
    pt.step_to(game, "pause", "report")
    if offered is not None:
        offered()
    into(game, "pause", "report", r"^Sample: menu reportlevel_confirm$")
    if asked is not None:
        asked()
    into(game, "reportlevel_confirm", "yes", r"^Sample: menu reportlevel_wait$")
    game.expect(r"^Sample: menu reportlevel_result$", step + ": the report's result")
    return game.expect(r"^Sample: report (\S+) (.*)$", step + ": the result's words").groups()


def refused_report(game, run, database):
    """The level fetched last kept and played: the service refuses its
    report (every report), and the result says the level could not be
    reported."""
    @run.stage("C: a refused report says so")
    def _():
        into(game, "playlevels_get_success", "get_save", r"^Sample: menu playlevels_get_play$")
        into(game, "playlevels_get_play", "get_play", r"^Sample: level (\d+level) ",
             again=pt.AGAIN_LATE)
        title_closed(game, "the kept level")
        got = report(game, "the kept level")
        if got != ("failed", NOT_REPORTED):
            return False, "the result is %s" % (got,)
        game.wait_look("the refused report's result")
        counted = reports({"database": database})
        if counted:
            return False, "the service counted reports: %s" % counted
        into(game, "reportlevel_result", "return", r"^Sample: menu pause$")
        into(game, "pause", "returnmain", r"^Sample: menu ingame$")
        game.expect(r"^Sample: menu main$", "the main menu")
        return True, ""


def draft_played(game):
    """From the main menu the editable world's draft in the editor, its goal
    moved next to the player, played to its win before the upload."""
    through(game, ("main", "editor", "editor_start"),
            ("editor_start", "editor_start_world", "world"), ("world", "1world", "level"))
    click(game, 200, 110, "the draft in the level list", r"^Sample: editor ")
    goal_moved(game)
    played_for_upload(game)


def refused_upload(game, run):
    """The service refuses every upload as too large (413): the result says
    so and offers no code to copy."""
    @run.stage("C: a refused upload offers no code to copy")
    def _():
        draft_played(game)
        m = into(game, "upload_do_ask", "yes", r"^Sample: upload (code|failed) (.+)$")
        if m.groups() != ("failed", "toolarge"):
            return False, "the upload ended %s %s" % m.groups()
        game.expect(r"^Sample: menu upload_done$", "the upload's result")
        text = pt.language("toolarge")
        pt.LOOKS["the refused upload's result"][0] = pt.words(
            "the refusal's words", pt.caption_box(pt.menu(2, {}), 0, 9 * len(text)), text,
            within=True)
        opened = game.mark
        pt.step_to(game, "upload_done", "return")
        # Every row the cursor stood on on its way down from the first.
        rows = {line.split()[-1] for line in game.lines[opened:]
                if re.match(CURSOR_LINE % "upload_done", line)}
        if "copy" in rows:
            return False, "\"copy\" offered after a refusal"
        game.wait_look("the refused upload's result")
        return True, ", ".join(sorted(rows))


def long_name_kept(game, run):
    """Once the game has ended, its settings file, read back here, keeps the
    long level's name cut to 200 bytes in "Shared levels"."""
    @run.stage("C: the settings file keeps the long name cut")
    def _():
        game.stop()
        path = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo", "SettingsC.txt")
        kept = ini_groups(read(path)).get("sharedlevels", {})
        names = [v for k, v in kept.items() if k.startswith("name") and "NNN" in v]
        if not names or max(len(n) for n in names) > 200:
            return False, "[sharedlevels] keeps names of %s letters" % [len(n) for n in names]
        return True, "%d letters" % max(len(n) for n in names)


# The neighbours' service: its levels' thumbnails in these sizes (the list's
# picture fills its place, 214 by 120 pixels below the grid, whatever the
# size), and levels named with what an INI line cannot simply hold.
THUMB_SIZES = ["1024x1024", "2000x40", "30x600", "4x4"]
PICTURE_BOX = (320, 348, 534, 468)
MAGENTA = (255, 0, 255)
# A name as the service sends it ("\r" a carriage return), and as the game
# shows it: the record's reader drops control characters, and a downloaded
# text keeps no "#" (the filter of downloaded texts makes it "?").
ODD_NAMES = [
    ("[bracket", "[bracket"),
    ("close] and = sign", "close] and = sign"),
    ("semi ;colon; end", "semi ;colon; end"),
    ("#hash first", "?hash first"),
    ('a "quote" and \'one\'', 'a "quote" and \'one\''),
    ("line\\rbreak", "linebreak"),
    ("[sharedlevels]", "[sharedlevels]"),
    ("count=99", "count=99"),
]
HOLD_REPORTS = [None]
HOLD_UPLOADS = [None]


def picture_looks(size):
    """Where a picture of that size stands once fitted into its place,
    centred on it: its own colour well inside, none outside the place."""
    w, h = (int(v) for v in size.split("x"))
    x0, y0, x1, y1 = PICTURE_BOX
    scale = min((x1 - x0) / w, (y1 - y0) / h)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    half_w, half_h = w * scale / 2, h * scale / 2
    inner = (int(cx - half_w) + 3, int(cy - half_h) + 3, int(cx + half_w) - 3,
             int(cy + half_h) - 3)
    if inner[2] - inner[0] < 1:
        inner = (cx - 1, inner[1], cx + 1, inner[3])
    if inner[3] - inner[1] < 1:
        inner = (inner[0], cy - 1, inner[2], cy + 1)
    return [
        pt.region("the picture fills its place", inner, MAGENTA, least=0.9),
        pt.region("none of it over the rows", (0, 300, 854, y0 - 2), MAGENTA, most=0.0),
        pt.region("none of it left of its place", (0, y0, x0 - 2, 480), MAGENTA, most=0.0),
        pt.region("none of it right of its place", (x1 + 2, y0, 854, 480), MAGENTA, most=0.0),
        # The last row's lettering is still there to read.
        pt.region("lettering in the last entry", pt.caption_box(FEATURED, PAGE - 1, 100),
                  pt.CAPTION, least=0.08, tolerance=pt.CAPTION_TOLERANCE),
    ]


def failed_with(game, code, key, word, what):
    """The code typed into the code entry fails, and the failure menu says
    why in the language file's words."""
    into(game, "playlevels_getmenu", "playlevels_get_code", r"^Sample: menu name$")
    type_text(game, code, "the code confirmed", r"^Sample: menu playlevels_get_fail$")
    m = game.expect(r"^Sample: get error (\S+) (.*)$", "the failure's key")
    text = pt.language(word)
    if m.groups() != (key, text):
        return "%s: the key and text are %s, not %s" % (what, m.groups(), (key, text))
    pt.LOOKS["the failure: " + what] = [pt.words("why", question_box(text), text)]
    game.wait_look("the failure: " + what)
    into(game, "playlevels_get_fail", "return", r"^Sample: menu playlevels_getmenu$")
    return None


def report_wait(game, step):
    """From play, the pause menu's report asked and waited for: the service
    holds it."""
    game.press("Escape", step + ": the pause menu", log=r"^Sample: menu pause$",
               again=pt.AGAIN)
    pt.step_to(game, "pause", "report")
    into(game, "pause", "report", r"^Sample: menu reportlevel_confirm$")
    into(game, "reportlevel_confirm", "yes", r"^Sample: menu reportlevel_wait$")
    game.expect(r"^Sample: cursor reportlevel_wait sharing_waiting$", step + ": the wait's row")


def back_in_play(game, step, cell, since):
    """The report cancelled and the pause menu again, the level as it
    stood: no restart, no other row taken; resumed, the next step right goes
    on from where it was."""
    if "Report: cancelled" not in game.lines[since:]:
        return "%s: the report was not cancelled (%s)" % (step, game.lines[since:][-1:])
    m = game.expect(r"^Sample: menu (\S+)$", step + ": the menu after the wait")
    if m.group(1) != "pause":
        return "%s: %s opened, not the pause menu" % (step, m.group(1))
    # Back on the row the report was chosen on.
    game.expect(r"^Sample: cursor pause report$", step + ": the cursor on the report")
    pt.step_to(game, "pause", "resume", key="Up")
    into(game, "pause", "resume", r"^Sample: menu ingame$", key="Up")
    restarted = [l for l in game.lines[since:] if l.startswith("Sample: level ") or
                 l == "Sample: menu levelintro"]
    if restarted:
        return "%s: the level started again (%s)" % (step, restarted[0])
    pt.turn(game, "Right", cell)
    return None


# The neighbours' game runs in a mount namespace of its own (unshare -rm)
# with its temporary folders ("temp"), where a download is written before
# it is kept and a save's journal goes, on a tmpfs of 8 MiB; a helper
# there lays a read-only bind mount over it or takes that off when the
# test asks (a file ASK.ro or ASK.rw) and answers in a file. The test
# fills and frees it itself, through the game's /proc root.
TEMP_ON_TMPFS = r"""#!/bin/bash
if [ "$WUVOLO_TEMP_NAMESPACE" != 1 ]; then
    export WUVOLO_TEMP_NAMESPACE=1
    exec unshare -rm "$0" "$@"
fi
t="$PWD/temp"
mkdir -p "$t"
mount -t tmpfs -o size=8m tmpfs "$t" &&
    [ "$(stat -f -c %%T "$t")" = tmpfs ] || { echo "Sharing: $t is no tmpfs"; exit 97; }
echo "Sharing: $t on a tmpfs"
game=$$
# A mount the game writes through cannot turn read-only: a read-only bind
# mount goes over it, and comes off again.
(
    while kill -0 $game 2>/dev/null; do
        if [ -e "%(ask)s.ro" ]; then
            rm -f "%(ask)s.ro"
            mount --bind "$t" "$t" && mount -o remount,bind,ro "$t" &&
                echo ro >>"%(ack)s" || echo no >>"%(ack)s"
        fi
        if [ -e "%(ask)s.rw" ]; then
            rm -f "%(ask)s.rw"
            umount "$t" && echo rw >>"%(ack)s" || echo no >>"%(ack)s"
        fi
        sleep 0.05
    done
) >/dev/null 2>&1 &
exec "%(game)s"
"""


class TempDisk:
    def __init__(self):
        self.asked = self.ack = None

    def build(self, build, scratch):
        """A build folder whose "wuvolo" starts the game on the tmpfs."""
        self.asked = os.path.join(scratch, "ask")
        self.ack = os.path.join(scratch, "answered")
        open(self.ack, "w").close()
        folder = os.path.join(scratch, "build-on-tmpfs")
        os.makedirs(folder)
        for entry in ("tools", "sample"):
            os.symlink(os.path.join(build, entry), os.path.join(folder, entry))
        path = os.path.join(folder, "wuvolo")
        with open(path, "w") as f:
            f.write(TEMP_ON_TMPFS % {"ask": self.asked, "ack": self.ack,
                                     "game": os.path.join(build, "wuvolo")})
        os.chmod(path, 0o755)
        return folder

    def inside(self, game):
        """The temporary folder as the game sees it."""
        return os.path.join("/proc", str(game.proc.pid), "root", game.folder.lstrip("/"),
                            "temp")

    def own(self, game):
        """The game's own temporary folder, which it names once it writes
        the first file there, as the game sees it."""
        temp = [line.split(": ", 1)[1] for line in game.lines[game.start_mark:]
                if line.startswith("Temporary files: ./temp/")]
        if not temp:
            game.fail("the temporary folder", "the game named none")
        return os.path.join(self.inside(game), temp[-1][len("./temp/"):])

    def fill(self, game, pages_left):
        """Fills the tmpfs to the last page, then frees pages_left pages."""
        filler = os.path.join(self.inside(game), ".filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        size = 0
        try:
            block = b"\0" * 4096
            while True:
                size += os.write(fd, block)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
        finally:
            os.close(fd)
        os.truncate(filler, max(0, (size // 4096 - pages_left) * 4096))
        st = os.statvfs(self.inside(game))
        if st.f_bavail > pages_left:
            raise pt.StepFailed("the tmpfs has %d pages free, not %d" % (st.f_bavail, pages_left))

    def ask(self, game, word):
        """The helper in the namespace remounts the tmpfs; waits for it."""
        with open(self.ack) as f:
            seen = f.read().split()
        open(self.asked + "." + word, "w").close()
        end = time.monotonic() + pt.WAIT
        while time.monotonic() < end:
            with open(self.ack) as f:
                answers = f.read().split()
            if len(answers) > len(seen):
                if answers[-1] != word:
                    raise pt.StepFailed("the helper could not remount the tmpfs %s" % word)
                return
            time.sleep(pt.POLL)
        raise pt.StepFailed("the helper in the namespace did not remount the tmpfs %s" % word)

    def free(self, game):
        filler = os.path.join(self.inside(game), ".filler")
        if os.path.exists(filler):
            os.remove(filler)
        if not os.access(self.inside(game), os.W_OK) or \
                os.statvfs(self.inside(game)).f_flag & os.ST_RDONLY:
            self.ask(game, "rw")


TEMP_DISK = TempDisk()


def neighbours(game, run):
    run.stage("N: the get menu")(lambda: to_getmenu(game))

    @run.stage("N: a download that cannot be written says so, after another failure")
    def _():
        # A level fetched first: the game names the folder it keeps its
        # temporary files in once it writes the first.
        fetched(game, "L000-0001", "the first download")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        bad = failed_with(game, "CUTF-0001", "cut", "get_cut", "a cut map file")
        if bad:
            return False, bad
        # The map's place taken by a folder that holds a file: the level
        # cannot be written over it.
        block = os.path.join(TEMP_DISK.own(game), "temp.l")
        if os.path.exists(block):
            os.remove(block)
        os.makedirs(os.path.join(block, "inside"))
        try:
            bad = failed_with(game, "L000-0001", "writeerror", "get_writeerror",
                              "a level that cannot be written")
        finally:
            shutil.rmtree(block)
        return bad is None, bad or ""

    @run.stage("N: a full disk, one that fills part-way and a read-only one say so")
    def _():
        # Each disk after each kind of earlier failure: the word is the
        # write's own, never the one before it.
        earlier = [("CUTF-0001", "cut", "get_cut", "a cut map file"),
                   ("THMB-0001", "nothumbnail", "get_nothumbnail", "a thumbnail's 404"),
                   ("HOLD-0001", "timeout", "timeout", "a service that did not answer")]
        fetched(game, "L000-0001", "the download whose files are kept")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        temp = TEMP_DISK.own(game)
        sizes = [os.path.getsize(os.path.join(temp, "temp." + e)) for e in ("l", "ld")]
        # The save's journal, the map and the data file fit, the thumbnail
        # does not.
        room = 1 + sum((size + 4095) // 4096 for size in sizes)
        disks = [("full", lambda: TEMP_DISK.fill(game, 0)),
                 ("filling part-way", lambda: TEMP_DISK.fill(game, room)),
                 ("read-only", lambda: TEMP_DISK.ask(game, "ro"))]
        tried = []
        for disk, make in disks:
            for code, key, word, what in earlier:
                # The service's deadline ends the held one: only once.
                if code == "HOLD-0001" and disk != "full":
                    continue
                bad = failed_with(game, code, key, word, what)
                if bad:
                    return False, bad
                make()
                try:
                    bad = failed_with(game, "L000-0001", "writeerror", "get_writeerror",
                                      "a %s disk after %s" % (disk, what))
                finally:
                    TEMP_DISK.free(game)
                if bad:
                    return False, bad
                tried.append("%s after %s" % (disk, key))
        open(HOLD[0], "w").close()
        fetched(game, "L000-0001", "the download on a disk with room again")
        into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        return True, "; ".join(tried)

    @run.stage("N: the featured picture fills its place, whatever its size")
    def _():
        featured_page(game)
        rows = featured_rows(game)
        buttons = [r[0] + ",featured" for r in rows] + ["scroll_right", "return"]
        seen = []
        for size_index, size in enumerate(THUMB_SIZES):
            # Level n has the size n modulo their number.
            ids = [r[0] for r in rows if re.match(r"^L\d{3}-\d{4}$", r[0]) and
                   int(r[0][-4:]) % len(THUMB_SIZES) == size_index]
            if not ids:
                return False, "no level of the page has a %s picture" % size
            grid_to(game, "playlevels_featured", buttons, 3, ids[0] + ",featured")
            game.expect(r"^Sample: featured picture %s,featured " % ids[0],
                        "the picture of %s" % ids[0])
            look = "a %s picture in its place" % size
            pt.LOOKS[look] = picture_looks(size)
            game.wait_look(look)
            seen.append("%s %s" % (ids[0], size))
        grid_to(game, "playlevels_featured", buttons, 3, "return")
        pt.choose(game, "\"Back\" of the featured page", r"^Sample: menu playlevels_getmenu$",
                  again=pt.AGAIN)
        return True, ", ".join(seen)

    @run.stage("N: names an INI line cannot simply hold, fetched")
    def _():
        for i, (sent, shown) in enumerate(ODD_NAMES):
            code = "L000-%04d" % (SEEDED + 1 + i)
            fetched(game, code, "the download of " + code)
            into(game, "playlevels_get_success", "return", r"^Sample: menu playlevels_getmenu$")
        return True, ""

    @run.stage("N: Escape and Back end the report's wait, the level as it stood")
    def _():
        fetched(game, "L000-0001", "the download")
        into(game, "playlevels_get_success", "get_save", r"^Sample: menu playlevels_get_play$")
        into(game, "playlevels_get_play", "get_play", r"^Sample: level (\d+level) ",
             again=pt.AGAIN_LATE)
        title_closed(game, "the kept level")
        pt.turn(game, "Right", "3,2")
        report_wait(game, "Escape")
        since = len(game.lines)
        game.press("Escape", "Escape in the wait", log=r"^Sample: menu \S+$", again=pt.AGAIN)
        game.mark -= 1
        bad = back_in_play(game, "Escape", "4,2", since)
        if bad:
            return False, bad
        report_wait(game, "Back")
        pt.step_to(game, "reportlevel_wait", "return")
        since = len(game.lines)
        pt.choose(game, "\"Back\" of the wait", r"^Sample: menu \S+$")
        game.mark -= 1
        bad = back_in_play(game, "Back", "5,2", since)
        if bad:
            return False, bad
        if reports_counted[0]():
            return False, "the service counted a report: %s" % reports_counted[0]()
        game.press("Escape", "the pause menu", log=r"^Sample: menu pause$", again=pt.AGAIN)
        pt.step_to(game, "pause", "returnmain")
        into(game, "pause", "returnmain", r"^Sample: menu ingame$")
        game.expect(r"^Sample: menu main$", "the main menu")
        return True, ""

    @run.stage("N: Escape ends the upload's wait, on the editor menu")
    def _():
        draft_played(game)
        into(game, "upload_do_ask", "yes", r"^Sample: menu upload_do$")
        game.expect(r"^Sample: cursor upload_do sharing_waiting$", "the wait's row")
        since = len(game.lines)
        game.press("Escape", "Escape in the wait", log=r"^Sample: menu editormenu$",
                   again=pt.AGAIN)
        if "Upload: cancelled" not in game.lines[since:]:
            return False, "the upload was not cancelled"
        game.expect(r"^Sample: cursor editormenu ", "the editor menu's cursor")
        later = [l for l in game.lines[game.mark:] if l.startswith("Sample: menu ")]
        if later:
            return False, "the editor menu took the key too: %s" % later[0]
        return True, ""

    @run.stage("N: the names kept as they were, after a new start")
    def _():
        game.stop()
        game.start()
        game.focus()
        pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")
        through(game, ("main", "custom", "playlevels"))
        into(game, "playlevels", "customlevels_play_getlist", r"^Sample: menu playlevels_getlist$")
        game.expect(r"^Sample: sharedlevels \d+$", "the shared levels' count")
        rows = {}
        for line in game.lines[game.start_mark:]:
            m = re.match(r"^Sample: sharedlevel (\S+) (.*) \(\S+\)$", line)
            if m:
                rows[m.group(1)] = m.group(2)
        wrong = []
        for i, (sent, shown) in enumerate(ODD_NAMES):
            code = "L000-%04d" % (SEEDED + 1 + i)
            if rows.get(code) != shown:
                wrong.append("%s: %r, not %r" % (code, rows.get(code), shown))
        if wrong:
            return False, "; ".join(wrong)
        # One of them read where it stands: the row of the last fetched.
        code = "L000-%04d" % (SEEDED + len(ODD_NAMES))
        text = "%s (%s)" % (ODD_NAMES[-1][1], code)
        pt.step_to(game, "playlevels_getlist", "return")
        pt.LOOKS["a kept odd name"] = [pt.words("its row", pt.caption_box(
            pt.menu(len(rows) + 1, {}), 1, 9 * len(text)), text, within=True)]
        game.wait_look("a kept odd name")
        return True, "%d names" % len(ODD_NAMES)


reports_counted = [lambda: {}]


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["failures"], ["neighbours"]):
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    failing = sys.argv[2:] == ["failures"]
    near = sys.argv[2:] == ["neighbours"]
    scratch = tempfile.mkdtemp(prefix="wuvolo-sharing.")
    certs = os.path.join(scratch, "certs")
    subprocess.run([os.path.join(SOURCE, "tools", "make-test-certs.sh"), certs], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    draft = os.path.join(build, "sample", "Data", "Worlds", "1world", "1level.")
    HOLD[0] = os.path.join(scratch, "answer-now")
    HOLD_LIST[0] = os.path.join(scratch, "list-now")
    SWAP[0] = os.path.join(scratch, "swap-now")
    name = "sharing-failures" if failing else "sharing-neighbours" if near else "sharing"
    HOLD_REPORTS[0] = os.path.join(scratch, "reports-now")
    HOLD_UPLOADS[0] = os.path.join(scratch, "uploads-now")
    names = os.path.join(scratch, "names.txt")
    with open(names, "w", encoding="utf-8") as f:
        f.write("".join(sent + "\n" for sent, _ in ODD_NAMES))
    SERVICE_LOG[0] = os.path.join(build, name + "-service.log")
    service = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "sharing_service.py"),
         os.path.join(certs, "good.crt"), os.path.join(certs, "good.key"),
         os.path.join(scratch, "levels.sqlite"), "--page", str(PAGE),
         "--levels", str(SEEDED), draft + "ld", draft + "l",
         "--faults", draft + "ld", draft + "l"] +
        (["--upload-too-large", "--hold", HOLD[0], "--list-no-code",
          "--refuse-reports", "--long", "--hold-list", HOLD_LIST[0], "--late", "12.5",
          "--claim-pages", str(CLAIMED_PAGES), "--malformed-page", str(CLAIMED_PAGES - 1),
          "--swap", SWAP[0], os.path.join(certs, "untrusted.crt"),
          os.path.join(certs, "untrusted.key")]
         if failing else []) +
        (["--hold", HOLD[0], "--hold-reports", HOLD_REPORTS[0], "--hold-uploads", HOLD_UPLOADS[0],
          "--thumb-sizes", ",".join(THUMB_SIZES), "--names", names] if near else []),
        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=open(SERVICE_LOG[0], "w"), text=True)
    port = service.stdout.readline().split()[1]
    service.stdout.readline()
    host = "localhost:" + port
    ca = os.path.join(certs, "ca.crt")
    if near:
        on_tmpfs = TEMP_DISK.build(build, scratch)
        games = [("c", pt.Game(on_tmpfs, os.path.join(scratch, "c"), shots=name + "-c"))]
        games[0][1].shots = os.path.join(build, name + "-c")
        shutil.rmtree(games[0][1].shots, ignore_errors=True)
        os.makedirs(games[0][1].shots)
    elif failing:
        games = [("c", pt.Game(build, os.path.join(scratch, "c"), shots=name + "-c"))]
    else:
        games = [(n, pt.Game(build, os.path.join(scratch, n), shots=name + "-" + n))
                 for n in ("a", "b")]
    for n, game in games:
        # The one game of the failures gives its author in its settings.
        settings(game, host, ca, "[editor]\nauthor=Cy\n" if n == "c" else "")
    shared = {"database": os.path.join(scratch, "levels.sqlite")}
    reports_counted[0] = lambda: reports(shared)
    runs = [pt.Run(game) for _, game in games]
    try:
        if near:
            neighbours(games[0][1], runs[0])
        elif failing:
            failures(games[0][1], runs[0])
            refused_report(games[0][1], runs[0], shared["database"])
            refused_upload(games[0][1], runs[0])
            long_name_kept(games[0][1], runs[0])
        else:
            upload(games[0][1], runs[0], shared)
            games[0][1].stop()
            if not runs[0].failed():
                download(games[1][1], runs[1], shared)
    finally:
        for n, game in games:
            game.stop()
            with open(os.path.join(build, "%s-%s.log" % (name, n)), "w",
                      encoding="utf-8") as f:
                f.write("\n".join(game.record) + "\n")
        # Whatever the service still holds is answered, so it ends at once.
        for hold in (HOLD_REPORTS[0], HOLD_UPLOADS[0]):
            open(hold, "w").close()
        service.stdin.close()
        service.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)
    bad = [r for run in runs for r in run.failed()]
    if bad or len(runs[-1].results) == 0:
        print("stages not passed: %s (logs: %s/%s-*.log)" %
              (", ".join(r[0] for r in bad) or "the last game never started", build, name))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
