"""The frame probe's journal (frame_probe.c), read while the program runs.

One line per presented frame; a test waits on it for what it needs (so many
frames, a frame showing this or that) instead of sleeping, so that a busy
machine gives the same result as an idle one, only later. Lines counts the
whole lines of any such file (the flip recorders' too) for the Python tests
and, through the command line at the end, for the shell scripts;
FrameJournal.h is the C++ tests' counterpart. test_frame_journal.py tests it.
"""

import re
import sys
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


class Lines:
    """A file a running program appends lines to, read incrementally: only
    whole lines count (the last may still be being written); each is kept as
    parse makes it. The frame counter of the Python tests and, through the
    command line below, of the shell scripts."""

    def __init__(self, path, parse=lambda line: line):
        self.path = path
        self.parse = parse
        self.items = []
        self._offset = 0
        self._partial = b""

    def poll(self):
        """Reads what the program added since the last call; the line count."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return len(self.items)
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        self.items += [self.parse(line.decode("latin-1")) for line in lines]
        return len(self.items)

    def count(self):
        return self.poll()

    def wait_count(self, count, timeout, running=lambda: True):
        """Waits until the file holds count lines; False when the program
        stops (running() false) or timeout seconds pass first."""
        wait_until(lambda: self.poll() >= count or not running(), timeout)
        return self.poll() >= count

    def wait_more(self, more, timeout, running=lambda: True):
        """Waits for more lines than the file holds now; see wait_count."""
        return self.wait_count(self.poll() + more, timeout, running)


class Journal(Lines):
    """The frame probe's journal of one run: one Frame per presented frame."""

    def __init__(self, path):
        super().__init__(path, Frame)

    @property
    def frames(self):
        return self.items

    def last(self):
        self.poll()
        return self.frames[-1] if self.frames else None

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


def process_running(pid):
    """Whether process pid runs; one that ended but was not yet waited for
    (a shell's background job the shell has not reaped) has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            # The state follows the command's name, which is in parentheses.
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


# Exit statuses of the command line's wait.
REACHED, ENDED, TIMED_OUT = 0, 1, 2


def main(argv):
    """The shell scripts' frame counter, over any file of one line per frame:

      frame_journal.py count FILE
          prints the whole lines FILE holds (0 while there is no FILE)
      frame_journal.py wait FILE COUNT|+MORE TIMEOUT [PID]
          waits until FILE holds COUNT lines (or MORE than now), while process
          PID runs and for at most TIMEOUT seconds; prints the lines it holds
          then and the count waited for, and exits 0 when reached, 1 when PID
          ended first, 2 when the time ran out
    """
    if len(argv) == 2 and argv[0] == "count":
        print(Lines(argv[1]).count())
        return 0
    if len(argv) in (4, 5) and argv[0] == "wait":
        lines = Lines(argv[1])
        target = lines.count() + int(argv[2][1:]) if argv[2].startswith("+") else int(argv[2])
        pid = int(argv[4]) if len(argv) == 5 else None
        running = (lambda: process_running(pid)) if pid is not None else (lambda: True)
        reached = lines.wait_count(target, float(argv[3]), running)
        print(lines.count(), target)
        if reached:
            return REACHED
        return TIMED_OUT if running() else ENDED
    sys.stderr.write(main.__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
