#!/usr/bin/env python3
"""check-sample-texts.py <sample folder> [--languages DIR]

Lists every text key and picture the game and the sample's scripts can ask
for and fails, naming each, when the sample lacks one:

- text keys: those the game's events hand to the script global "langtext"
  (game/ and generated/), and those the sample's scripts look up: every
  literal given to langtext, every button of a menu table (a button's
  caption is the text of its name, unless its menu gives its own), the key
  list's actions, the languages menu's buttons, the switches' texts, the
  names of the pad's inputs, the questions and the waiting menus' words.
  Each language file of the sample must hold every one in its [texts]
  group, with a text that is not empty.
- pictures: every image id the object catalogue's animation tables name
  must be in the packed manifest, and every picture file the game opens
  by a fixed name, and the three frames of every sprite the scripts' tiles
  name, must be in the data folder.
- buttons named at run time: the level-pack list's "pack,<world>" and the
  single levels' "<level>,<level>" show the name their file gives itself
  ([general] "name"), so every world folder's world_data.txt and every
  level file of the custom folder must give one.

The sample folder is the built one (build/sample: its Data/ and
assets/images.manifest); --languages checks the language files of another
folder instead of its Data/Languages.
"""

import argparse
import glob
import os
import re
import sys

from gencommon import read_table

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# ---------------------------------------------------------------- the game


def game_sources():
    for folder in ("game", "generated"):
        for path in sorted(glob.glob(os.path.join(ROOT, folder, "**", "*.cpp"), recursive=True)):
            yield path


PUSHED = re.compile(r'push_str\("([^"]+)"\)')
CALLED = re.compile(r'call_script\("langtext"\)')
CALL_WITH = re.compile(r'call_with\([^,]+,\s*"langtext",\s*"([^"]+)"')
PICK = re.compile(r'\?\s*"([^"]+)"\s*:\s*"([^"]+)"')


PUSHED_NAME = re.compile(r"push_str\((\w+)\)")
DEFINED = re.compile(r"^[A-Za-z][\w:<>,\s\*&]*?\b(\w+)\(([^)]*)")


def game_text_keys():
    """Keys the events ask "langtext" for: the texts pushed as its first
    argument just before the call (or chosen between two there), those
    given to call_with, and those handed to a helper that pushes its
    parameter for the call."""
    keys = {}
    helpers = {}
    sources = []
    for path in game_sources():
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if "langtext" not in text and "push_str" not in text:
            continue
        rel = os.path.relpath(path, ROOT)
        lines = text.split("\n")
        sources.append((rel, text, lines))
        if "langtext" not in text:
            continue
        for i, line in enumerate(lines):
            if "langtext" not in line:
                continue
            for m in CALL_WITH.finditer(line):
                keys.setdefault(m.group(1), "%s:%d" % (rel, i + 1))
            if not CALLED.search(line):
                continue
            # The first argument is the first text pushed in the lines
            # before the call, back to the previous call.
            for j in range(i - 1, max(-1, i - 6), -1):
                if "call_script" in lines[j] or "call_with" in lines[j]:
                    break
                pushed = PUSHED.findall(lines[j])
                picked = PICK.findall(lines[j]) if "push_str" in lines[j] else []
                for key in pushed + [k for pair in picked for k in pair]:
                    keys.setdefault(key, "%s:%d" % (rel, j + 1))
                for name in PUSHED_NAME.findall(lines[j]):
                    # A parameter of the function around the call: the
                    # function's callers name the key.
                    for k in range(j, -1, -1):
                        m = DEFINED.match(lines[k])
                        if m:
                            params = [p.split()[-1].strip("*&") for p in m.group(2).split(",")
                                      if p.strip()]
                            if name in params:
                                helpers[m.group(1)] = params.index(name)
                            break
    if helpers:
        called = re.compile(r"\b(%s)\(([^;]*)\);" % "|".join(map(re.escape, helpers)))
        for rel, text, _ in sources:
            for m in called.finditer(text):
                args = [a.strip() for a in m.group(2).split(",")]
                index = helpers[m.group(1)]
                if index < len(args) and re.fullmatch(r'"[^"]+"', args[index]):
                    line = text.count("\n", 0, m.start()) + 1
                    keys.setdefault(args[index][1:-1], "%s:%d" % (rel, line))
    return keys


# The keys a failure of level sharing leaves for the menus, which show the
# text of "get_" and the key, or of the key: the client's (its statuses'
# keys and those it sets itself) and the game's own (a wait's end, a
# refused upload).
FAILURE_SOURCES = ("base/objects/tuvo/*.cpp", "game/menus/*.cpp")
FAILURE_SET = [
    re.compile(r'last_http_error\s*=\s*"([^"]+)"'),
    re.compile(r'finish\(false,\s*"([^"]+)"'),
    re.compile(r'\bkey\s*=\s*"([^"]+)"'),
    re.compile(r'fail_wait\(\w+,\s*"([^"]+)"'),
    re.compile(r'upload_answered\(\w+,\s*"([^"]+)",\s*false'),
    re.compile(r'editor2\(\w+\),\s*J,\s*(?:[^;]*\?\s*)?"([^"]+)"(?:\s*:\s*"([^"]+)")?'),
]
# The failures whose plain text speaks of an upload, and the requests that
# say them in words of their own.
UPLOAD_WORDS = ("invalid", "usagelimit", "toolarge", "spriteerror")
OWN_WORDS = {"get_": "a download", "report_": "a report", "featured_": "the featured list"}
# A status's key: the names tuvo_error_key returns.
STATUS_KEYS = re.compile(r'tuvo_error_key\(int status\)\s*\{\s*static const std::string '
                         r'([^;]*);')


def failure_keys():
    keys = {}
    for pattern in FAILURE_SOURCES:
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            rel = os.path.relpath(path, ROOT)
            for regex in FAILURE_SET:
                for m in regex.finditer(text):
                    line = text.count("\n", 0, m.start()) + 1
                    for key in m.groups():
                        if key:
                            keys.setdefault(key, "%s:%d" % (rel, line))
            for m in STATUS_KEYS.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                for key in re.findall(r'=\s*"([^"]+)"', m.group(1)):
                    keys.setdefault(key, "%s:%d" % (rel, line))
    return keys


def catalogue_image_ids():
    ids = set()
    for row in read_table(os.path.join(HERE, "catalogue", "animations.tsv"), "animations.tsv"):
        for word in row["images"].split():
            ids.add(int(word.partition("*")[0]))
    return ids


# Pictures the game opens by a fixed name, under the data folder: the
# palettes, the on-screen keyboard, the world icon the main menu's continue
# box shows, and the picture of a map's level icon that names none.
FIXED_PICTURES = ["Palettes/default.png", "Palettes/contrast.png", "keyboardupper.png",
                  "keyboardlower.png", "Worlds/tuvo/icon.png", "Sprites/icon.png",
                  "Editor/nopicture.png"]

# --------------------------------------------------------------- the sample

STRING = r'"((?:[^"\\]|\\.)*)"'


def lua_sources(data):
    for path in sorted(glob.glob(os.path.join(data, "**", "*.lua"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        yield os.path.relpath(path, data), without_comments(text)


LUA_TOKEN = re.compile(r"""("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')"""
                       r"|--\[(=*)\[.*?\]\2\]|--[^\n]*", re.S)


def without_comments(text):
    """The Lua text with its comments taken out, so a word in one is not
    taken for a key ("--" inside a string stays)."""
    return LUA_TOKEN.sub(lambda m: m.group(1) or "", text)


def braced(text, start):
    """The text from the brace at start to its match."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
    return text[start:]


def strings_in(block):
    return re.findall(STRING, block)


def table(text, name):
    """The literal table assigned to the name (first assignment)."""
    m = re.search(re.escape(name) + r"\s*=\s*\{", text)
    return braced(text, m.end() - 1) if m else None


def sample_text_keys(data):
    keys = {}
    switched = {}
    # Menu buttons (menu, name, where) and the captions menus give their
    # own buttons instead of the text of the name.
    rows = []
    own = {}

    def add(key, where):
        keys.setdefault(key, where)

    for rel, text in lua_sources(data):
        for m in re.finditer(r"langtext\(\s*" + STRING + r"\s*[,)]", text):
            add(m.group(1), rel)
        # A menu's buttons show the text of their names.
        for m in re.finditer(r"(?:(\w+)\s*=\s*\{\s*)?\brows\s*=\s*\{", text):
            for key in strings_in(braced(text, m.end() - 1)):
                rows.append((m.group(1), key, rel + " (menu button)"))
        for m in re.finditer(r"table\.insert\([\w.\[\]]*rows\s*,\s*(?:\d+\s*,\s*)?" + STRING,
                             text):
            add(m.group(1), rel + " (menu button)")
        controls = table(text, "sample.controls")
        if controls:
            # The key list: the keyboard's and the pad's actions.
            for group in ("[0]", "[1]"):
                m = re.search(re.escape(group) + r"\s*=\s*\{", controls)
                if m:
                    for key in strings_in(braced(controls, m.end() - 1)):
                        add(key, rel + " (key list)")
        languages = table(text, "sample.languages")
        if languages:
            for code in strings_in(languages):
                add("lang_" + code, rel + " (languages menu)")
        toggles = table(text, "sample.toggles")
        if toggles:
            # A switch shows its two texts, or its name and "on" or "off".
            for m in re.finditer(r"(\w+)\s*=\s*\{([^{}]*)\}", toggles):
                texts = strings_in(re.sub(r"\w+\s*=\s*" + STRING, "", m.group(2)))
                switched[m.group(1)] = texts or [m.group(1), "toggle_on", "toggle_off"]
        captions = table(text, "sample.menucaptions")
        if captions:
            for m in re.finditer(r"(\w+)\s*=\s*\{([^{}]*)\}", captions):
                own[m.group(1)] = set(re.findall(r"(?:\[\s*" + STRING + r"\s*\]|(\w+))\s*=",
                                                 m.group(2)))
                own[m.group(1)] = {a or b for a, b in own[m.group(1)]}
        for name, what in (("sample.padnames", "pad input"), ("sample.keynames", "key name"),
                           ("sample.menucaptions", "caption"),
                           ("sample.questions", "question"), ("sample.emptylists", "empty list"),
                           ("sample.waiting", "waiting menu"),
                           ("sample.tooltips", "tooltip")):
            named = table(text, name)
            if named:
                for m in re.finditer(r"=\s*" + STRING, named):
                    add(m.group(1), "%s (%s)" % (rel, what))
    for menu, key, where in rows:
        if key not in own.get(menu, ()):
            add(key, where)
    for name, texts in switched.items():
        if keys.pop(name, None) is not None or name in texts:
            for key in texts:
                add(key, "menu.lua (switch)")
    return keys


def sample_sprites(data):
    """Sprite stems the scripts' tiles name (the "sprite" each hands
    KS_loadsprite), whose three frames the game loads."""
    stems = set()
    for _, text in lua_sources(data):
        for m in re.finditer(r"\bsprite\s*=\s*" + STRING, text):
            stems.add(m.group(1))
    return stems


def language_files(folder):
    out = {}
    for path in sorted(glob.glob(os.path.join(folder, "lang_*.txt"))):
        texts = {}
        group = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\r\n")
                if line.startswith("[") and line.endswith("]"):
                    group = line[1:-1]
                elif group == "texts" and "=" in line:
                    key, _, value = line.partition("=")
                    texts[key] = value
        out[os.path.basename(path)] = texts
    return out


def general_name(path):
    """[general] "name" of an INI-style file, None when it gives none."""
    group = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = line[1:-1]
                elif group == "general" and line.startswith("name="):
                    return line[5:] or None
    except OSError:
        return None
    return None


# The world the custom-level menus' single levels come from.
CUSTOM_WORLD = "levels"


def unnamed_buttons(data):
    """The buttons the menus name at run time after a file that gives no
    name for their caption."""
    out = []
    worlds = os.path.join(data, "Worlds")
    for world in sorted(os.listdir(worlds)) if os.path.isdir(worlds) else []:
        if not os.path.isdir(os.path.join(worlds, world)):
            continue
        if general_name(os.path.join(worlds, world, "world_data.txt")) is None:
            out.append("the world Data/Worlds/%s gives no name in world_data.txt "
                       "(its level-pack button \"pack,%s\")" % (world, world))
    for path in sorted(glob.glob(os.path.join(worlds, CUSTOM_WORLD, "*.ld"))):
        if general_name(path) is None:
            level = os.path.basename(path)[:-3]
            out.append("the level Data/Worlds/%s/%s.ld gives no name (its button \"%s,%s\")"
                       % (CUSTOM_WORLD, level, level, level))
    return out


# Keys a language file may leave empty: the author line's word when no
# author is known reads as the empty text on purpose.
MAY_BE_EMPTY = {"noauthor"}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[2])
    ap.add_argument("sample")
    ap.add_argument("--languages")
    args = ap.parse_args()
    data = os.path.join(args.sample, "Data")
    languages = args.languages or os.path.join(data, "Languages")

    wanted = dict(game_text_keys())
    for key, where in sample_text_keys(data).items():
        wanted.setdefault(key, where)
    missing = []
    files = language_files(languages)
    if not files:
        missing.append("no language file in %s" % languages)
    for name, texts in files.items():
        for key, where in sorted(wanted.items()):
            if key not in texts:
                missing.append("%s lacks the text \"%s\" (asked for by %s)" % (name, key, where))
            elif texts[key] == "" and key not in MAY_BE_EMPTY:
                missing.append("%s has an empty text \"%s\" (asked for by %s)" %
                               (name, key, where))
    failures = failure_keys()
    for name, texts in files.items():
        for key, where in sorted(failures.items()):
            if not texts.get("get_" + key) and not texts.get(key):
                missing.append("%s has no text for the failure \"%s\" (set by %s)" %
                               (name, key, where))
    # The upload's words would mislead about another request: each says
    # these failures in its own.
    for name, texts in files.items():
        for key in UPLOAD_WORDS:
            for prefix in OWN_WORDS:
                if not texts.get(prefix + key):
                    missing.append("%s has no text for the failure \"%s\" of %s" %
                                   (name, key, OWN_WORDS[prefix]))
    for rel in FIXED_PICTURES:
        if not os.path.isfile(os.path.join(data, rel)):
            missing.append("the picture Data/%s is missing" % rel)
    for stem in sorted(sample_sprites(data)):
        for frame in (1, 2, 3):
            rel = "Sprites/%s_%d.png" % (stem, frame)
            if not os.path.isfile(os.path.join(data, rel)):
                missing.append("the picture Data/%s is missing" % rel)
    missing.extend(unnamed_buttons(data))
    packed = set()
    manifest = os.path.join(args.sample, "assets", "images.manifest")
    if os.path.isfile(manifest):
        with open(manifest, encoding="utf-8") as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if len(words) >= 3 and words[0] == "image":
                    packed.add(int(words[1]))
    for image in sorted(catalogue_image_ids() - packed):
        missing.append("image %d of the object catalogue is not packed" % image)
    for line in missing:
        print(line)
    print("%d text keys, %d failure keys, %d language files: %s" %
          (len(wanted), len(failures), len(files),
           "missing %d" % len(missing) if missing else "all there"))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
