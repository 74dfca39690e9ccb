"""Whether a text in a screenshot can be read, the way a player reads it.

readable(rgb, width, height, box, text, plain) looks at the box (x0, y0,
x1, y1, x1 and y1 outside) of a picture of rgb bytes, top row first, and
says what keeps the text from being read there, or None when it reads:

- the box lies wholly inside the picture;
- the text's pixels against what is behind them reach a contrast ratio of
  at least CONTRAST (relative luminance contrast, as accessibility
  guidelines define it), and no part of the word falls below LEAST_CONTRAST
  (the guidelines' least for large text);
- where the text is plain (not drawn letters of a picture font OCR cannot
  know), the OCR reader (tesseract) reads it back.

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

OCR reads the same split, less the pixels of the text's cluster that are
not near the letters' own luminance: text black on white, four times as
large, one line; where that reads another text, the whole cluster once
more (small letters a pixel wide keep their strokes only in it). Letters and digits are compared, case and accents aside (OCR drops
or guesses them), and "!" read as "l" or "1" at the end does not count.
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
SCALE = 4
# OCR sees the text's pixels this close to the letters' luminance: the light
# parts of a wall behind the word share its cluster, not its strokes.
OCR_LIKE = 1.5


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
    """The text's share of the box and the contrast of its core against the
    ring behind it: its median, and its tenth nearest the text."""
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
    return (len(letters) / float(w * h), letter, contrast(letter, back[len(back) // 2]),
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


def ocr(text_rows):
    """What tesseract reads in the split: one line, black on white. None
    when tesseract is missing."""
    exe = shutil.which("tesseract")
    if exe is None:
        return None
    h, w = len(text_rows), len(text_rows[0])
    pad = 8 * SCALE
    W, H = w * SCALE + 2 * pad, h * SCALE + 2 * pad
    white = b"\xff" * W
    body = []
    for row in text_rows:
        line = bytearray(b"\xff" * pad)
        for on in row:
            line += (b"\x00" if on else b"\xff") * SCALE
        line += b"\xff" * pad
        body.extend([bytes(line)] * SCALE)
    data = b"P5\n%d %d\n255\n" % (W, H) + white * pad + b"".join(body) + white * pad
    fd, path = tempfile.mkstemp(suffix=".pgm")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        # One thread: tesseract's own threads crawl on a busy machine.
        env = dict(os.environ, OMP_THREAD_LIMIT="1")
        out = subprocess.run([exe, path, "stdout", "--psm", "7", "-l", "eng"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        return out.stdout.decode("utf-8", "replace").strip()
    finally:
        os.remove(path)


def reading(rgb, width, height, box, plain=True, strokes=True):
    """(why, read): what keeps any text from reading in the box (None when
    its contrast holds), and, where it does and the text is plain, what OCR
    reads there (None without an OCR reader): of the letters' strokes alone,
    or of the text's whole cluster when strokes is false."""
    x0, y0, x1, y1 = box
    if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
        return ("the box (%d,%d)-(%d,%d) is not wholly inside the %d x %d picture" % (
            x0, y0, x1, y1, width, height)), None
    rows, lum = split(rgb, width, box)
    if rows is None:
        return "nothing drawn in the box: one colour", None
    share, letter, ratio, least = measure(rows, lum)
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
    if not plain:
        return None, None
    return None, ocr([[on and (not strokes or contrast(l, letter) <= OCR_LIKE)
                       for on, l in zip(r, lr)] for r, lr in zip(rows, lum)])


def readable(rgb, width, height, box, text, plain=True):
    """None when the text reads in the box, else what keeps it from it."""
    why, read = reading(rgb, width, height, box, plain)
    if why is not None or not plain:
        return why
    if read is None:
        return "no OCR reader (tesseract) installed"
    if same_words(read, text):
        return None
    # Small letters drawn a pixel wide lose their antialiased strokes to the
    # cut by luminance: their whole cluster is read once more.
    again = reading(rgb, width, height, box, plain, strokes=False)[1]
    if again is not None and same_words(again, text):
        return None
    return "OCR reads %r (%r in the whole cluster), not %r" % (read, again, text)
