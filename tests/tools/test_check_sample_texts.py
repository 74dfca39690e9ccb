#!/usr/bin/env python3
"""test_check_sample_texts.py <build dir>

The sample's text check, run on copies of the built sample's language
files with one text taken out: each time it fails and names that text, and
no other. Cases cover a key from each place the check reads: the game's
events, a menu's buttons, the key list, the pad's names, the switches'
texts, the languages menu, a caption a menu gives its own button, a
text left empty, and the texts of sharing's failures; and on a copy of the sample without one of the pictures
the game opens by name, and on one whose world file gives its level-pack
button no name.
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "tools", "check-sample-texts.py")

# (what the case takes out, the key, how: "drop" the line or "empty" its text)
CASES = [
    ("a victory word the events ask for", "ingame_victory", "drop"),
    ("a main menu's button", "credits", "drop"),
    ("the main menu's continue button", "continue", "drop"),
    ("a row of the key list", "undo2", "drop"),
    ("a pad input's name", "pad_dpad", "drop"),
    ("a switch's text", "m_settings_grid_no", "drop"),
    ("a language's button", "lang_de", "drop"),
    ("a slot chooser's own caption", "s2", "drop"),
    ("a caption left empty", "restartconfirm", "empty"),
    # A failure's key the client sets, shown by the download's own text.
    ("the text of a download's failure", "get_writeerror", "failure"),
    # One the game sets when a wait runs to its end, shown by its own.
    ("the text of a wait's end", "timeout", "failure"),
    # The list's own word for a failure whose plain text is the upload's.
    ("the featured list's own text of a failure", "featured_usagelimit", "own"),
]


def run(sample, languages):
    return subprocess.run([sys.executable, CHECK, sample, "--languages", languages],
                          capture_output=True, text=True)


# Pictures taken out of a copy of the sample (its other files linked).
PICTURES = ["Sprites/icon.png", "Palettes/contrast.png"]


def without(sample, gone, into):
    """A copy of the sample folder of links, all but the file gone."""
    for root, folders, files in os.walk(sample):
        rel = os.path.relpath(root, sample)
        os.makedirs(os.path.join(into, rel), exist_ok=True)
        for name in files:
            if os.path.normpath(os.path.join(rel, name)) != os.path.normpath(gone):
                os.symlink(os.path.join(root, name), os.path.join(into, rel, name))


def main():
    sample = os.path.join(os.path.abspath(sys.argv[1]), "sample")
    source = os.path.join(sample, "Data", "Languages")
    failures = []
    whole = run(sample, source)
    if whole.returncode != 0:
        failures.append("the sample as built: %s" % whole.stdout.strip())
    for what, key, how in CASES:
        with tempfile.TemporaryDirectory(prefix="wuvolo-texts.") as copy:
            for name in os.listdir(source):
                shutil.copyfile(os.path.join(source, name), os.path.join(copy, name))
            path = os.path.join(copy, "lang_en.txt")
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            kept = [l for l in lines if not l.startswith(key + "=")]
            if len(kept) != len(lines) - 1:
                failures.append("%s: lang_en.txt has no one line \"%s=\"" % (what, key))
                continue
            if how == "empty":
                kept = [key + "=" if l is None else l for l in
                        (None if l.startswith(key + "=") else l for l in lines)]
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(kept))
            result = run(sample, copy)
            named = [l for l in result.stdout.splitlines() if l.startswith("lang_en.txt")]
            said = {"drop": "lacks the text \"%s\"" % key,
                    "empty": "has an empty text \"%s\"" % key,
                    "failure": "has no text for the failure \"%s\"" %
                               key.replace("get_", "", 1),
                    "own": "has no text for the failure \"%s\" of the featured list" %
                           key.replace("featured_", "", 1)}[how]
            if result.returncode != 1 or len(named) != 1 or said not in named[0]:
                failures.append("%s (%s): status %d, said %r" % (what, key, result.returncode,
                                                                 named))
    for picture in PICTURES:
        with tempfile.TemporaryDirectory(prefix="wuvolo-pictures.") as copy:
            without(sample, os.path.join("Data", picture), copy)
            result = run(copy, source)
            said = "the picture Data/%s is missing" % picture
            if result.returncode != 1 or result.stdout.splitlines()[:-1] != [said]:
                failures.append("without %s: status %d, said %r" % (picture, result.returncode,
                                                                   result.stdout))
    with tempfile.TemporaryDirectory(prefix="wuvolo-worlds.") as copy:
        world = os.path.join("Data", "Worlds", "1world", "world_data.txt")
        without(sample, world, copy)
        with open(os.path.join(sample, world), encoding="utf-8") as f:
            kept = [l for l in f.read().split("\n") if not l.startswith("name=")]
        with open(os.path.join(copy, world), "w", encoding="utf-8") as f:
            f.write("\n".join(kept))
        result = run(copy, source)
        said = "the world Data/Worlds/1world gives no name"
        if result.returncode != 1 or len(result.stdout.splitlines()) != 2 or \
                not result.stdout.startswith(said):
            failures.append("a world without a name: status %d, said %r" %
                            (result.returncode, result.stdout))
    for line in failures:
        print("FAILED: " + line)
    print("%d cases, %d failed" % (len(CASES) + len(PICTURES) + 2, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
