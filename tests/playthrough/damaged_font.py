#!/usr/bin/env python3
"""damaged_font.py <build dir>

A damaged default font still gives readable menus. In the built game on a
copy of the sample whose "Data/merged.ttf" is cut to half its length (its
tables run past the file's end), driven by X input as playthrough.py
drives it: the game says once, in its log and in a notice on screen in the
words of the language file, that the font built into the program stands
in; the notice reads where it stands, and the main menu's captions read
where they stand (the play-throughs' readability check), drawn in that
font. Started again in German with the font file gone, the notice reads in
German and one log line says why the font is not used.

The game's lines and the inputs are kept in <build>/damaged-font.log, the
shots in <build>/damaged-font/.
"""

import configparser
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import editor  # noqa: E402
import playthrough as pt  # noqa: E402

FALLBACK_LINE = r"^Could not use font \./Data/merged\.ttf: .*: using the built-in font$"
# The notice's words: [texts] "fontfailed" of the sample's English file,
# read back from it.
def notice_text(game, code="en"):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(os.path.join(game.folder, "Data", "Languages", "lang_%s.txt" % code),
              encoding="utf-8") as f:
        parser.read_string(f.read())
    return parser.get("texts", "fontfailed")


# The notice's one line along the top of the screen (debug.lua: from x 8,
# 16-point letters at y 16), read by OCR as well.
NOTICE_BOX = (4, 2, 420, 30)


# The main menu of a returning player without a saved game: its captions,
# rows 32 apart from y 262, centred on x 427, each box inside its button's
# rims; read by OCR too.
CAPTIONS = [("Play", (410, 253, 445, 271)), ("Custom levels", (371, 285, 484, 303)),
            ("Settings", (394, 317, 461, 335)), ("Level editor", (380, 349, 474, 367)),
            ("Credits", (398, 381, 457, 399)), ("Quit", (409, 413, 444, 431))]
pt.LOOKS["the main menu's captions"] = [pt.words("caption \"%s\"" % text, box, text)
                                        for text, box in CAPTIONS]


def damaged_font(game):
    editor.returning_player(game)
    path = os.path.join(game.folder, "Data", "merged.ttf")
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:len(data) // 2])


def stages(game, run):
    text = notice_text(game)

    def read_the_notice(text):
        game.start()
        # The notice is up for 100 ticks from the first: looked for from
        # the moment the window shows, before the keyboard is taken.
        end = time.monotonic() + pt.WAIT
        while game.find_log(r"^Set window visible: 1$", game.start_mark)[0] is None:
            if time.monotonic() > end or not game.running():
                game.fail("the window", "it never showed")
            time.sleep(pt.POLL)
        why = "no shot taken"
        while why is not None:
            picture = game.shot()
            why = picture.readable(NOTICE_BOX, text)
            if why is not None and (time.monotonic() > end or not game.running()):
                game.fail("the font notice", why, picture)
        game.keep(picture, "the font notice")
        game.expect(r"^Sample: notice %s$" % re.escape(text), "the font notice in the log")

    @run.stage("the game says once that its own font stands in")
    def _():
        read_the_notice(text)
        game.focus()
        if not game.shown:
            game.fail("the window", "it never took the keyboard")
        return True, text

    @run.stage("the main menu's captions read in it")
    def _():
        pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")
        game.wait_look("the main menu's captions")
        lines = game.lines[game.start_mark:]
        told = [l for l in lines if re.match(FALLBACK_LINE, l)]
        notices = [l for l in lines if l == "Sample: notice " + text]
        if len(told) != 1 or len(notices) != 1:
            game.fail("one log line and one notice",
                      "%d log lines, %d notices" % (len(told), len(notices)))
        return True, told[0]

    # A player who set German, the font file gone (a folder or a FIFO in its
    # place read the same): the notice comes in the language the player
    # reads, not in the English the start loads first, and the log says in
    # one line why the font is not used.
    german = notice_text(game, "de")

    @run.stage("a German player without the font reads the notice in German")
    def _():
        game.stop()
        os.remove(os.path.join(game.folder, "Data", "merged.ttf"))
        settings = os.path.join(game.env["XDG_DATA_HOME"], "Wuvolo", "SettingsC.txt")
        with open(settings, "a") as f:
            f.write("lang=de\n")
        read_the_notice(german)
        game.focus()
        pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")
        lines = game.lines[game.start_mark:]
        told = [l for l in lines if re.match(FALLBACK_LINE, l)]
        about = [l for l in lines if "merged.ttf" in l]
        notices = [l for l in lines if l.startswith("Sample: notice ") and
                   (german in l or text in l)]
        if told != ["Could not use font ./Data/merged.ttf: No such file or directory: "
                    "using the built-in font"] or len(about) != 1:
            game.fail("one log line naming the missing font", "; ".join(about) or "none")
        if notices != ["Sample: notice " + german]:
            game.fail("one notice, in German", "; ".join(notices) or "none")
        return True, notices[0]


def main():
    return editor.run_script("damaged-font", stages, prepare=damaged_font)


if __name__ == "__main__":
    sys.exit(main())
