"""Whether a text in a screenshot reads as the words it must say, the way a
player reads it.

readable(rgb, width, height, box, text) looks at the box (x0, y0, x1, y1,
x1 and y1 outside) of a picture of rgb bytes, top row first, and says what
keeps the text from reading there as the text, or None when it does;
readable_all(rgb, width, height, [(box, text), ...]) does so for many
texts of one picture with one run of the OCR reader, and readings(rgb,
width, height, boxes) says for each box why nothing reads there, or what
OCR reads, for a caller that looks for which text stands where. The text
expected is the caller's, worked out apart from the game (its language
file, its table): the game's own log of what it drew proves nothing.

A text reads when:
- the box lies wholly inside the picture;
- the text's pixels against what is behind them reach a contrast ratio of
  at least CONTRAST (relative luminance contrast, as accessibility
  guidelines define it), and no part of the word falls below LEAST_CONTRAST
  (the guidelines' least for large text);
- the OCR reader (tesseract) reads the text there: letters and digits
  compared, case and accents aside (OCR drops or guesses them); a closing
  "!" read as "l", "1" or "i" does not count. Nothing else is forgiven: a
  letter swapped, misspelt, cut or missing fails.

Text and background are told apart by colour alone, whatever the game
draws: the box's pixels fall into two clusters (two-means on RGB, started
from the darkest and the lightest pixel), and the text is the smaller one.
A box drawn tight around a word holds more background than letters. The
antialiased band where the two meet belongs to neither: the text's colour
is the median luminance of its pixels whose four neighbours are text too.
What stands behind the letters is the ring of background two pixels from
them (the next ring in is that band): a floor, a wall, a blob, a passing
particle, or the letters' own outline where they have one. The word reads
at CONTRAST against the median of the ring (its ground, what stands behind
most of it), and at LEAST_CONTRAST against the tenth of the ring nearest
the text's luminance: a wall or a unit that crosses a letter or two may
bring that part down to the large-text least, a ground that leaves the
letters unreadable anywhere fails.
A ground of the text's own colour joins the text's cluster; letters are
strokes, so a cluster holding a solid square of a third of the box's
height is no word but that ground, and the text does not read.

OCR reads the text binarised by those measured colours: each pixel of the
text's cluster and the band round it is ink by where its luminance stands
between the ground's and the letters' (the rest of the box is ground),
the box cut to that ink and two pixels round it, black on white, scaled up
by a whole factor to about OCR_HEIGHT (tesseract misreads the sample's
large pixel letters blown up further), each line of it (runs of inked rows)
as one line (tesseract's --psm 7, its English model, no word list or
whitelist: a list built from the expected text would steer a misspelt word
to it), the lines' readings joined by spaces. It is read three ways in the
one run (READINGS): scaled bilinear and cut at half ink, which keeps the
curves of the game's antialiased TrueType lettering (DejaVu Sans, which OCR
misreads as blown-up squares); the same cut at a third of ink, which keeps
the strokes of the small lettering (the editor's keys page, a pixel wide or
less; cut at 0.35); and scaled as squares, which keeps the sample's 5 x 7 pixel letters
(a win's word, the ending's title) square. The
text reads when any reading is the text. readable_all reads the first way
for every text, lays the sample's letters (below) over what it misread,
and reads the other two ways, in one more run, only what is still unread.

Where no reading is the text, the sample's own 5 x 7 letters (tools/sample/
pictures/font.txt, a column between two letters; the pictures' words) are
drawn with the expected text and laid over the ink (cut at half ink, cut
to its extent): the ink must be the drawn letters at one scale of at least
2 (its width and height each that many times the letters', within 15 per
cent of each other), and every letter pixel, sampled at its middle, must be
ink where the letter has ink and ground where it has none: not one pixel
may differ, so a swapped, missing or cut letter fails. Where the game sets
each letter apart (a counter's figures, each an object of its own), the
letters are laid so one by one over the ink's runs of columns, as many
runs as letters, each of them at one scale. The tests of this check
(test_readability.py) hold a wrong, a cut, a half-covered and a faint
word of the game's own lettering, each of which must fail.
"""

import os
import shutil
import subprocess
import tempfile
import unicodedata

CONTRAST = 4.5
LEAST_CONTRAST = 3.0
# A word covers at least this share of its box: less is a stray pixel.
LEAST_TEXT = 0.01
# OCR reads lines best some 48 pixels high: smaller ink is scaled up by a
# whole factor to about that, up to MOST_SCALE times.
OCR_HEIGHT = 48
MOST_SCALE = 4


def _linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


LINEAR = [_linear(v) for v in range(256)]


def luminance(r, g, b):
    """Relative luminance of an sRGB colour, 0 to 1."""
    return 0.2126 * LINEAR[r] + 0.7152 * LINEAR[g] + 0.0722 * LINEAR[b]


def contrast(la, lb):
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def _two_means(counts):
    """Which of two clusters each colour (with its pixel count) falls into."""
    colours = list(counts)
    lum = [luminance(*c) for c in colours]
    centres = [colours[lum.index(min(lum))], colours[lum.index(max(lum))]]
    side = {}
    for _ in range(20):
        for c in colours:
            d = [sum((c[k] - m[k]) ** 2 for k in range(3)) for m in centres]
            side[c] = 0 if d[0] <= d[1] else 1
        moved = False
        for s in (0, 1):
            n = sum(counts[c] for c in colours if side[c] == s)
            if n:
                m = tuple(sum(c[k] * counts[c] for c in colours if side[c] == s) / n
                          for k in range(3))
                moved = moved or m != centres[s]
                centres[s] = m
        if not moved:
            break
    return side


def split(rgb, width, box):
    """The box's pixels as rows of True for text, False for background, and
    their luminances; None when the box holds one colour only."""
    x0, y0, x1, y1 = box
    w = x1 - x0
    pixels = []
    for y in range(y0, y1):
        row = rgb[(y * width + x0) * 3:(y * width + x1) * 3]
        pixels.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
    counts = {}
    for row in pixels:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    if len(counts) < 2:
        return None, None
    side = _two_means(counts)
    on = sum(n for c, n in counts.items() if side[c] == 0)
    text_side = 0 if on <= w * (y1 - y0) - on else 1
    text = [[side[c] == text_side for c in row] for row in pixels]
    lum = [[luminance(*c) for c in row] for row in pixels]
    return text, lum


def _grow(mask, reach):
    """The mask grown by reach pixels every way (a square of 2 reach + 1)."""
    h, w = len(mask), len(mask[0])
    rows = [[any(r[max(0, x - reach):x + reach + 1]) for x in range(w)] for r in mask]
    return [[any(rows[yy][x] for yy in range(max(0, y - reach), min(h, y + reach + 1)))
             for x in range(w)] for y in range(h)]


def measure(text, lum):
    """The text's share of the box, its core's luminance, the ring behind it
    (its median luminance) and the core's contrast against that ring: its
    median, and its tenth nearest the text."""
    h, w = len(text), len(text[0])
    band, ring = _grow(text, 1), _grow(text, 2)
    letters = [lum[y][x] for y in range(h) for x in range(w) if text[y][x]]
    core = [lum[y][x] for y in range(h) for x in range(w)
            if text[y][x] and all(text[yy][xx] for yy, xx in
                                  ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1))
                                  if 0 <= yy < h and 0 <= xx < w)]
    back = [lum[y][x] for y in range(h) for x in range(w) if ring[y][x] and not band[y][x]]
    if len(core) < 8:
        core = letters
    if not back:
        back = [lum[y][x] for y in range(h) for x in range(w) if not text[y][x]]
    core.sort()
    letter = core[len(core) // 2]
    back.sort(key=lambda v: abs(v - letter))
    ground = back[len(back) // 2]
    return (len(letters) / float(w * h), letter, ground, contrast(letter, ground),
            contrast(letter, back[len(back) // 10]))


def largest_square(text):
    """The side of the largest square of text pixels."""
    h, w = len(text), len(text[0])
    best, prev = 0, [0] * (w + 1)
    for y in range(h):
        cur = [0] * (w + 1)
        for x in range(w):
            if text[y][x]:
                cur[x + 1] = 1 + min(prev[x], prev[x + 1], cur[x])
                best = max(best, cur[x + 1])
        prev = cur
    return best


def _words(s):
    s = unicodedata.normalize("NFKD", s).casefold()
    return "".join(ch for ch in s if ch.isalnum())


def same_words(read, text):
    got, want = _words(read), _words(text)
    if got == want:
        return True
    # A closing "!" is a stroke OCR takes for a letter.
    return text.rstrip().endswith("!") and got[:-1] == want and got[-1:] in ("l", "1", "i")


def ink(rows, lum, letter, ground):
    """How much of each pixel is ink, 0 to 1: its luminance between the
    ground's and the letters', for the pixels of the text's cluster and the
    antialiased band round them; the rest of the box is ground."""
    h, w = len(rows), len(rows[0])
    band = _grow(rows, 1)
    span = letter - ground
    if span == 0:
        return [[1.0 if on else 0.0 for on in r] for r in rows]
    return [[min(1.0, max(0.0, (lum[y][x] - ground) / span)) if band[y][x] else 0.0
             for x in range(w)] for y in range(h)]


def _scaled(grid, smooth, scale, cut=0.5):
    """The ink grid scale times as large, cut at that share of ink: bilinear
    where smooth, so that a font's antialiased edges keep their curves,
    which a pixel blown up to a square loses (OCR reads the squares' corners
    as strokes); else each pixel a square, as pixel letters are drawn."""
    h, w = len(grid), len(grid[0])
    if not smooth:
        return [[v >= 0.5 for v in row for _ in range(scale)] for row in grid
                for _ in range(scale)]

    def places(n):
        out = []
        for i in range(n * scale):
            f = (i + 0.5) / scale - 0.5
            lo = min(max(int(f // 1), 0), n - 1)
            out.append((lo, min(lo + 1, n - 1), min(max(f - lo, 0.0), 1.0)))
        return out

    across = places(w)
    out = []
    for y0, y1, ty in places(h):
        row = [a + (b - a) * ty for a, b in zip(grid[y0], grid[y1])]
        out.append([row[x0] + (row[x1] - row[x0]) * tx >= cut for x0, x1, tx in across])
    return out


def _lines(grid):
    """The grid's lines of text: runs of rows with ink, parted by two rows
    or more without (a letter's dot and its stem part by one at most); a
    run of fewer than three rows is a rule or a rim, no line."""
    inked = [any(v >= 0.5 for v in row) for row in grid]
    out, y = [], 0
    while y < len(grid):
        if not inked[y]:
            y += 1
            continue
        y0 = y
        while y < len(grid) and (inked[y] or any(inked[y + 1:y + 2])):
            y += 1
        if y - y0 >= 3:
            out.append(grid[max(y0 - 2, 0):y + 2])
    return out or [grid]


def _cropped(grid, margin=2):
    """The grid cut to its ink and margin pixels round it: OCR's margin is
    its own, and blank pixels cost time to scale."""
    ys = [y for y, row in enumerate(grid) if any(row)]
    if not ys:
        return grid
    xs = [x for x in range(len(grid[0])) if any(row[x] for row in grid)]
    x0, x1 = max(xs[0] - margin, 0), min(xs[-1] + margin + 1, len(grid[0]))
    return [row[x0:x1] for row in grid[max(ys[0] - margin, 0):ys[-1] + margin + 1]]


# OCR's readings of each text: (bilinear, cut at this share of ink), the
# second bolder for the small letters whose strokes are a pixel or less;
# and in squares for pixel letters.
READINGS = [(True, 0.5), (True, 0.35), (False, 0.5)]

# What tesseract read in each picture it was given: a menu looked at again
# while the game comes to rest shows the same letters, read once.
_READ = {}


def _pgm(grid, smooth, cut):
    scale = max(1, min(MOST_SCALE, OCR_HEIGHT // len(grid)))
    big = _scaled(grid, smooth, scale, cut)
    h, w = len(big), len(big[0])
    pad = 32
    W, H = w + 2 * pad, h + 2 * pad
    white = b"\xff" * W
    body = [b"\xff" * pad + bytes(0 if on else 255 for on in row) + b"\xff" * pad
            for row in big]
    return b"P5\n%d %d\n255\n" % (W, H) + white * pad + b"".join(body) + white * pad


def ocr_many(grids, ways=None):
    """What tesseract reads in each ink grid, black on white, about
    OCR_HEIGHT high, each of its lines as one line: READINGS of it, each
    its lines' readings joined by a space; all of them in one run of
    tesseract (its start, loading its model, costs more than reading a
    dozen words); ways, when given, in place of READINGS. None for each when
    tesseract is missing."""
    ways = READINGS if ways is None else ways
    exe = shutil.which("tesseract")
    if exe is None:
        return [None] * len(grids)
    lines = [[_cropped(line) for line in _lines(g)] for g in grids]
    # A picture is known by its ink and the way it is read, before it is
    # scaled: scaling costs more than the look-up.
    pictures = [(len(line), bytes(int(v * 255) for row in line for v in row), smooth, cut)
                for ls in lines for smooth, cut in ways for line in ls]
    new = [p for p in dict.fromkeys(pictures) if p not in _READ]
    if new:
        folder = tempfile.mkdtemp(prefix="readability.")
        try:
            paths = []
            for i, (height, ink, smooth, cut) in enumerate(new):
                width = len(ink) // height
                grid = [[v / 255.0 for v in ink[y * width:(y + 1) * width]]
                        for y in range(height)]
                paths.append(os.path.join(folder, "%d.pgm" % i))
                with open(paths[-1], "wb") as f:
                    f.write(_pgm(grid, smooth, cut))
            listing = os.path.join(folder, "list.txt")
            with open(listing, "w") as f:
                f.write("".join(p + "\n" for p in paths))
            # One thread: tesseract's own threads crawl on a busy machine.
            env = dict(os.environ, OMP_THREAD_LIMIT="1")
            out = subprocess.run([exe, listing, "stdout", "--psm", "7", "-l", "eng"], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 check=False)
            # A page separator between two pictures' lines.
            pages = out.stdout.decode("utf-8", "replace").split("\f")
            if len(pages) != len(new):
                pages = [""] * len(new)
            for data, page in zip(new, pages):
                _READ[data] = page.strip()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    read = iter(_READ[p] for p in pictures)
    return [tuple(" ".join(next(read) for _ in ls) for _ in ways) for ls in lines]


# What _measured found in each box's pixels: a menu at rest shows the same
# pixels look after look.
_MEASURED = {}


def _measured(rgb, width, height, box):
    """(why, ink): what keeps any text from reading in the box, or None and
    the ink grid OCR is to read."""
    x0, y0, x1, y1 = box
    if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
        return ("the box (%d,%d)-(%d,%d) is not wholly inside the %d x %d picture" % (
            x0, y0, x1, y1, width, height)), None
    key = (x1 - x0, b"".join(rgb[(y * width + x0) * 3:(y * width + x1) * 3]
                             for y in range(y0, y1)))
    if key not in _MEASURED:
        if len(_MEASURED) > 4000:
            _MEASURED.clear()
        _MEASURED[key] = _measure_box(rgb, width, box)
    return _MEASURED[key]


def _measure_box(rgb, width, box):
    x0, y0, x1, y1 = box
    rows, lum = split(rgb, width, box)
    if rows is None:
        return "nothing drawn in the box: one colour", None
    share, letter, ground, ratio, least = measure(rows, lum)
    if share < LEAST_TEXT:
        return "no text in the box (%.3f of it apart)" % share, None
    solid = largest_square(rows)
    if solid * 3 > y1 - y0:
        return ("the text's colour fills a square of %d pixels: it stands on a ground of "
                "its own colour" % solid), None
    if ratio < CONTRAST:
        return "the text's contrast is %.2f:1, wanted %.1f:1" % (ratio, CONTRAST), None
    if least < LEAST_CONTRAST:
        return ("a tenth of what stands behind the text gives %.2f:1, wanted %.1f:1" % (
            least, LEAST_CONTRAST)), None
    return None, ink(rows, lum, letter, ground)


def readings(rgb, width, height, boxes):
    """For each box, (why, reads): what keeps any text from reading there
    (None when its contrast holds), and, where it does, the pair of what
    OCR reads there (None without an OCR reader)."""
    measured = [_measured(rgb, width, height, box) for box in boxes]
    grids = [g for why, g in measured if why is None]
    reads = iter(ocr_many(grids) if grids else [])
    return [(why, None) if why is not None else (None, next(reads)) for why, _ in measured]


FONT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sample",
                    "pictures", "font.txt")
_GLYPHS = {}


def glyphs():
    """The sample's 5 x 7 letters by character: rows of True for ink."""
    if not _GLYPHS:
        name = None
        with open(FONT, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("glyph "):
                    name = line[6:]
                    _GLYPHS[name] = []
                elif name is not None and line and line[0] in ".#":
                    _GLYPHS[name].append([ch == "#" for ch in line])
        _GLYPHS[" "] = [[False] * 5 for _ in range(7)]
    return _GLYPHS


def lettered(text):
    """The text in the sample's letters, a column of blank between two,
    cut to its ink; None when a character has no letter."""
    font = glyphs()
    if not text or any(ch not in font for ch in text.lower()):
        return None
    rows = [[] for _ in range(7)]
    for k, ch in enumerate(text.lower()):
        for y in range(7):
            rows[y] += ([False] if k else []) + font[ch][y]
    return _cropped(rows, 0)


def _differ(ink, want):
    """How many of the letters' pixels the ink differs in, sampled at each
    one's middle; None when the ink is not the letters at one scale of 2
    or more."""
    h, w = len(ink), len(ink[0])
    rh, rw = len(want), len(want[0])
    sx, sy = w / float(rw), h / float(rh)
    if sy < 2 or abs(sx - sy) > 0.15 * sy:
        return None
    return sum(1 for cy in range(rh) for cx in range(rw)
               if ink[min(h - 1, int((cy + 0.5) * sy))][min(w - 1, int((cx + 0.5) * sx))]
               != want[cy][cx])


def _runs(rows):
    """The runs of columns that hold ink: (first, last + 1)."""
    inked = [any(row[x] for row in rows) for x in range(len(rows[0]))]
    out, start = [], None
    for x, on in enumerate(inked + [False]):
        if on and start is None:
            start = x
        elif not on and start is not None:
            out.append((start, x))
            start = None
    return out


def drawn_as(grid, text):
    """None when the ink is the text in the sample's letters, drawn at one
    scale: each cell of the letters, sampled at its middle, is ink where the
    letter's pixel is, and only there; else why not. The letters are laid
    over the word whole, and, where the game sets each letter apart (a
    counter's figures), letter by letter over the ink's runs of columns."""
    want = lettered(text)
    if want is None:
        return "not in the sample's letters"
    ink = _cropped([[v >= 0.5 for v in row] for row in grid], 0)
    wrong = _differ(ink, want)
    if wrong == 0:
        return None
    # Letter by letter: as many runs of ink as letters, each its letter.
    font, chars = glyphs(), [ch for ch in text.lower() if ch != " "]
    runs = _runs(ink)
    top = min(y for ch in chars for y in range(7) if any(font[ch][y]))
    bottom = max(y for ch in chars for y in range(7) if any(font[ch][y])) + 1
    if len(runs) == len(chars):
        apart = 0
        for (x0, x1), ch in zip(runs, chars):
            rows = font[ch][top:bottom]
            (g0, g1), = _runs(rows) or [(0, 5)]
            d = _differ([row[x0:x1] for row in ink], [row[g0:g1] for row in rows])
            if d is None:
                apart = None
                break
            apart += d
        if apart == 0:
            return None
    if wrong is None:
        return "the ink, %d x %d, is not the letters' %d x %d at one scale of 2 or more" % (
            len(ink[0]), len(ink), len(want[0]), len(want))
    return "%d of the letters' %d pixels differ" % (wrong, len(want) * len(want[0]))


def which(rgb, width, height, boxes, texts):
    """For each box, (why, text, reads): what keeps any text from reading
    there (None when its contrast holds), the one of the texts it reads as
    (None when none), and what OCR read there."""
    measured = [_measured(rgb, width, height, box) for box in boxes]
    grids = [g for why, g in measured if why is None]
    reads = iter(ocr_many(grids) if grids else [])
    out = []
    for why, grid in measured:
        if why is not None:
            out.append((why, None, None))
            continue
        read = next(reads)
        found = [t for t in texts if (read is not None and any(same_words(r, t) for r in read))
                 or drawn_as(grid, t) is None]
        out.append((None, found[0] if found else None, read))
    return out


def readable_all(rgb, width, height, texts):
    """For each (box, text), None when the text reads in the box, else what
    keeps it from it."""
    measured = [_measured(rgb, width, height, box) for box, _ in texts]
    out = [why for why, _ in measured]
    # The first way of reading reads most words, the sample's letters are
    # laid over the rest; the other ways are tried, in one more run, on
    # what is left.
    todo = [i for i, why in enumerate(out) if why is None]
    reads = dict(zip(todo, ocr_many([measured[i][1] for i in todo], READINGS[:1])))
    drawn = {}
    for i in todo:
        text = texts[i][1]
        if reads[i] is None:
            out[i] = "no OCR reader (tesseract) installed"
        elif not same_words(reads[i][0], text):
            drawn[i] = drawn_as(measured[i][1], text)
    again = [i for i, why in drawn.items() if why is not None]
    for i, more in zip(again, ocr_many([measured[i][1] for i in again], READINGS[1:])):
        read, text = reads[i] + more, texts[i][1]
        if not any(same_words(r, text) for r in read):
            out[i] = "OCR reads %s, not %r; in the sample's letters: %s" % (
                " or ".join(repr(r) for r in dict.fromkeys(read)), text, drawn[i])
    return out


def readable(rgb, width, height, box, text):
    """None when the text reads in the box, else what keeps it from it."""
    return readable_all(rgb, width, height, [(box, text)])[0]

