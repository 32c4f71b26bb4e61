"""The frame probe's journal (frame_probe.c), read while the program runs.

One line per presented frame; a test waits on it for what it needs (so many
frames, a frame showing this or that) instead of sleeping, so that a busy
machine gives the same result as an idle one, only later.
"""

import re
import time

# The overlay's eight lines in the order the game renders them.
LABELS = ["Draw  ", "Frame ", "Map X ", "Map Y ", "Player X ", "Player Y ", "Screen X ", "Screen Y "]
FRAME_RE = re.compile(r"^t=(-?\d+) caveman=(none|(-?\d+),(-?\d+),(-?\d+),(-?\d+)) text=(.*)$")


class Frame:
    """One journal line: its time, the caveman's blit (source x, y, destination
    x, y; None without one) and the overlay's numbers by label."""

    def __init__(self, line):
        m = FRAME_RE.match(line)
        if not m:
            raise ValueError("bad journal line: %r" % line)
        self.t = int(m.group(1))
        self.caveman = None if m.group(2) == "none" else tuple(int(m.group(i)) for i in range(3, 7))
        self.texts = m.group(7).split("|") if m.group(7) else []
        self.overlay = {}
        for label, text in zip(LABELS, self.texts):
            if text.startswith(label):
                try:
                    self.overlay[label.strip()] = int(text[len(label):])
                except ValueError:
                    pass

    def __getitem__(self, key):
        return self.overlay[key]

    def __repr__(self):
        return "t=%d %s caveman=%s" % (self.t, self.overlay, self.caveman)


def wait_until(condition, timeout, poll=0.02):
    """Polls condition until it gives something true or timeout seconds pass;
    returns its last result."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(poll)


class Journal:
    """The journal of one run, read incrementally: only whole lines count."""

    def __init__(self, path):
        self.path = path
        self.frames = []
        self._offset = 0
        self._partial = b""

    def poll(self):
        """Reads what the probe added since the last call; the frame count."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return len(self.frames)
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        self.frames += [Frame(line.decode("latin-1")) for line in lines if line.strip()]
        return len(self.frames)

    def count(self):
        return self.poll()

    def last(self):
        self.poll()
        return self.frames[-1] if self.frames else None

    def wait_count(self, count, timeout, running=lambda: True):
        """Waits until the journal holds count frames; False when the program
        stops (running() false) or timeout seconds pass first."""
        wait_until(lambda: self.poll() >= count or not running(), timeout)
        return self.poll() >= count

    def wait_frame(self, predicate, since, timeout, running=lambda: True):
        """The first frame from index since on for which predicate holds, or
        None when the program stops or timeout seconds pass first."""
        state = {"next": since, "found": None}

        def done():
            self.poll()
            for i in range(state["next"], len(self.frames)):
                if predicate(self.frames[i]):
                    state["found"] = self.frames[i]
                    return True
            state["next"] = len(self.frames)
            return not running() and self.poll() == state["next"]

        wait_until(done, timeout)
        return state["found"]
