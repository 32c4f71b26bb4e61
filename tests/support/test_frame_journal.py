#!/usr/bin/env python3
"""The tests' frame counter (frame_journal.py), as the Python tests use it and
as the shell scripts do through its command line: on real files a real
process writes, against the table of journals FrameJournal.h is tested with.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import frame_journal as fj  # noqa: E402

TOOL = [sys.executable, os.path.join(HERE, "frame_journal.py")]

# A program's stand-in: LINES lines INTERVAL seconds apart, the start of one
# more, then HOLD seconds more of life.
WRITER = r"""
import sys, time
path, lines, interval, hold = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
with open(path, "wb", buffering=0) as f:
    for i in range(lines):
        f.write(b"t=%d caveman=none text=\n" % (i * 17))
        time.sleep(interval)
    f.write(b"t=")
    time.sleep(hold)
"""

# Short for a wait meant to time out; generous for one that must not.
SHORT = 0.3
LONG = 60


def cases():
    """The table shared with the C++ counter's test: (count, bytes, line)."""
    with open(os.path.join(HERE, "frame_journal_cases.txt"), "rb") as f:
        for line in f.read().decode().splitlines():
            if line and not line.startswith("#"):
                count, text = line.split("|", 1)
                yield int(count), text.replace("\\n", "\n").replace("\\r", "\r").encode("latin-1"), line


def run_tool(*args, timeout=LONG + 30):
    """The command line's status, and what it printed."""
    r = subprocess.run(TOOL + [str(a) for a in args], capture_output=True, text=True, timeout=timeout)
    return r.returncode, r.stdout.strip()


class Folder(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.tmp.name, "frames")
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        self.tmp.cleanup()

    def write(self, data, mode="wb"):
        with open(self.path, mode) as f:
            f.write(data)

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def writer(self, lines, interval, hold):
        p = subprocess.Popen([sys.executable, "-c", WRITER, self.path, str(lines), str(interval), str(hold)])
        self.procs.append(p)
        return p


class Counting(Folder):
    def test_only_whole_lines_count(self):
        for count, data, line in cases():
            with self.subTest(line):
                self.write(data)
                self.assertEqual(fj.Lines(self.path).count(), count)
                self.assertEqual(run_tool("count", self.path), (0, str(count)))

    def test_no_journal_yet_counts_nothing(self):
        self.assertEqual(fj.Lines(self.path).count(), 0)
        self.assertEqual(run_tool("count", self.path), (0, "0"))

    def test_a_line_read_in_parts_counts_once_when_whole(self):
        journal = fj.Journal(self.path)
        steps = [(b"t=0 cave", 0), (b"man=none text=\nt=1", 1), (b"7 caveman=0,0,140,98 text=\n", 2), (b"", 2)]
        for data, count in steps:
            self.write(data, "ab")
            self.assertEqual(journal.count(), count, "after %r" % data)
        self.assertEqual([f.t for f in journal.frames], [0, 17])
        self.assertEqual(journal.last().caveman, (0, 0, 140, 98))


class Waiting(Folder):
    def test_frames_are_waited_for_while_the_program_writes_them(self):
        proc = self.writer(30, 0.01, LONG)
        self.assertTrue(fj.Lines(self.path).wait_count(10, LONG, lambda: proc.poll() is None))
        status, out = run_tool("wait", self.path, 20, LONG, proc.pid)
        self.assertEqual(status, fj.REACHED, out)
        got, want = map(int, out.split())
        self.assertEqual(want, 20)
        self.assertGreaterEqual(got, 20)

    def test_counts_waited_for_in_all_and_more_than_now(self):
        # Three frames and the start of a fourth, from a program that goes on.
        proc = self.writer(3, 0, LONG)
        self.assertTrue(fj.Lines(self.path).wait_count(3, LONG))
        fj.wait_until(lambda: self.read().endswith(b"t="), LONG)
        table = [("3", fj.REACHED, "3 3"), ("2", fj.REACHED, "3 2"), ("4", fj.TIMED_OUT, "3 4"),
                 ("+0", fj.REACHED, "3 3"), ("+1", fj.TIMED_OUT, "3 4"), ("+2", fj.TIMED_OUT, "3 5")]
        for target, status, out in table:
            with self.subTest(target):
                start = time.monotonic()
                self.assertEqual(run_tool("wait", self.path, target, SHORT, proc.pid), (status, out))
                took = time.monotonic() - start
                if status == fj.TIMED_OUT:
                    self.assertGreaterEqual(took, SHORT)
                lines = fj.Lines(self.path)
                more = target.startswith("+")
                wait = lines.wait_more if more else lines.wait_count
                self.assertEqual(wait(int(target), SHORT), status == fj.REACHED)

    def test_the_program_ending_first_ends_the_wait(self):
        proc = self.writer(3, 0, 0)
        # Ended, not yet waited for (as a shell's background job may be);
        # then waited for, and gone.
        os.waitid(os.P_PID, proc.pid, os.WEXITED | os.WNOWAIT)
        for reaped in (False, True):
            with self.subTest(reaped=reaped):
                start = time.monotonic()
                self.assertEqual(run_tool("wait", self.path, "+1", LONG, proc.pid), (fj.ENDED, "3 4"))
                self.assertLess(time.monotonic() - start, LONG / 2)
                start = time.monotonic()
                self.assertFalse(fj.Lines(self.path).wait_count(4, LONG, lambda: proc.poll() is None))
                self.assertLess(time.monotonic() - start, LONG / 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
