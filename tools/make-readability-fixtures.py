#!/usr/bin/env python3
"""make-readability-fixtures.py <build dir>

Makes the pictures the play-throughs' readability check is tested on
(tests/playthrough/fixtures/): the built game's main menu on the sample, as
the sample's English language file words it ("menu.png") and as a copy of
it with three captions misspelt ("menu-misspelt.png": "Plya", "Crebits",
"Lxvxl editor"), each cropped to the menu's captions. Run it under an X
server of the frame's size, as the play-throughs run:

    xvfb-run -a -s "-screen 0 854x480x24 -nolisten tcp" \\
        python3 tools/make-readability-fixtures.py build

The game starts twice on a scratch copy of the sample: the first start
goes from the intro to the map, which makes a save, so that the second
start's main menu shows every caption, "Continue" first.
"""

import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "playthrough"))
import playthrough as pt  # noqa: E402

OUT = os.path.join(HERE, "..", "tests", "playthrough", "fixtures")
# The main menu's captions, below the title's letters.
CROP = (340, 236, 486, 446)
MISSPELT = {"start": "Plya", "credits": "Crebits", "editor": "Lxvxl editor"}


def crop(picture, box):
    ox, oy = picture.origin
    x0, y0, x1, y1 = box
    rows = [picture.pixels[((y + oy) * picture.width + x0 + ox) * 3:
                           ((y + oy) * picture.width + x1 + ox) * 3] for y in range(y0, y1)]
    return pt.Picture(x1 - x0, y1 - y0, b"".join(rows), (0, 0))


def menu_at_rest(game):
    """The main menu once two screenshots in a row show the same captions:
    its buttons have slid in."""
    last = None
    end = time.monotonic() + pt.WAIT
    while True:
        picture = crop(game.shot(), CROP)
        if picture.pixels == last:
            return picture
        last = picture.pixels
        if time.monotonic() > end or not game.running():
            game.fail("the main menu at rest")


def main_menu(build, words):
    scratch = tempfile.mkdtemp(prefix="wuvolo-fixtures.")
    game = pt.Game(build, scratch, shots="readability-fixtures")
    try:
        language = os.path.join(game.folder, "Data", "Languages", "lang_en.txt")
        with open(language, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            key = line.split("=", 1)[0]
            if key in words:
                lines[i] = "%s=%s" % (key, words[key])
        with open(language, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        game.start()
        game.focus()
        pt.skip_intro(game, r"^Sample: menu ingame$", "the intro to the map")
        game.mark = game.start_mark
        pt.map_loaded(game, "the map")
        game.expect(r"^Saving: .*0tu\.vo$", "the save")
        game.stop()
        game.start()
        game.focus()
        pt.skip_intro(game, r"^Sample: menu main$", "the intro to the main menu")
        game.expect(r"^Sample: cursor main continue$", "the cursor on continue")
        game.rest_pointer()
        return menu_at_rest(game)
    finally:
        game.stop()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    os.makedirs(OUT, exist_ok=True)
    for name, words in (("menu.png", {}), ("menu-misspelt.png", MISSPELT)):
        main_menu(build, words).png(os.path.join(OUT, name))
        print("wrote %s" % os.path.relpath(os.path.join(OUT, name)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
