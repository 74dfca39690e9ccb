#!/usr/bin/env python3
"""test_look.py: the play-throughs' look (Game.wait_look) on a game made
here, which shows the looked-for screen for 0.3 s while the judge takes
1.5 s a picture, as OCR does on a busy machine: the look must still see it,
on a still ground (the shots of it alike) and on a moving one (every shot
another picture). Each case of the table says when the screen shows."""

import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playthrough as pt  # noqa: E402

W, H = 16, 8
SHOWN = 0.3
JUDGE = 1.5


class FakeGame(pt.Game):
    """A display that shows the ground, then the look from `at` seconds on
    for SHOWN, then the ground again; a moving ground has a frame counter in
    its first pixel. Its judge reads the look by its colour, JUDGE a
    picture."""

    def __init__(self, folder, at, moving):
        self.folder = os.path.join(folder, "game")
        self.at, self.moving = at, moving
        self.start = time.monotonic()
        self.frames = 0
        self.lock = threading.Lock()
        self.judged = 0
        self.window, self.geometry = 1, (0, 0) + pt.FRAME
        self.record = []

    def shot(self):
        t = time.monotonic() - self.start
        with self.lock:
            self.frames += 1
            frame = self.frames
        colour = bytes((0, 200, 0)) if self.at <= t < self.at + SHOWN else bytes((40, 40, 40))
        pixels = bytearray(colour * (W * H))
        if self.moving:
            pixels[0] = frame % 256
            pixels[1] = frame // 256 % 256
        return pt.Picture(W, H, bytes(pixels), (0, 0))

    def misses(self, name, picture):
        time.sleep(JUDGE)
        self.judged += 1
        return [] if picture.pixels[3 * W * H - 2] == 200 else ["the ground, not the look"]

    def running(self):
        return True

    def keep(self, picture, step, failed=False):
        return "kept"

    def last_of_run(self, count=12):
        return ""


class LookTest(unittest.TestCase):
    # (what, when the look shows, a moving ground)
    CASES = [
        ("a still ground, the look late in the wait", 6.0, False),
        ("a moving ground, the look soon after the call", 1.5, True),
    ]

    def test_a_screen_that_stands_a_moment_is_seen_by_a_slow_judge(self):
        for what, at, moving in self.CASES:
            with self.subTest(what):
                folder = tempfile.mkdtemp(prefix="look.")
                try:
                    game = FakeGame(folder, at, moving)
                    try:
                        picture = game.wait_look("the look", timeout=at + 4.0)
                    except pt.StepFailed as e:
                        self.fail("%s: %s (%d judged)" % (what, e, game.judged))
                    self.assertEqual(picture.pixels[3 * W * H - 2], 200, what)
                    self.assertEqual(os.listdir(folder), [], "shots left on disk")
                finally:
                    shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
