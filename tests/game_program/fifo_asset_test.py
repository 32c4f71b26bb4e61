#!/usr/bin/env python3
"""A quit signal while start-up is blocked in a system call.

The floor image is replaced by a FIFO that no one ever writes, so the program
blocks opening it. Once it is seen blocked there, the signal is sent: the open
must be cut short, the floor fail to load as a missing floor does, and the
program end through its normal shut-down with the whole log and the status of
a quit. The log is compared with that of a run whose floor is simply missing.

  fifo_asset_test.py --program EXE --data DIR --line-end lf|crlf TERM|INT|HUP
"""
import argparse
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from launch import ScratchRun, program_command, scratch_data  # noqa: E402

SKIP = 77
FLOOR = os.path.join("images", "floor1.bmp")

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


class Run(ScratchRun):
    """The program in a scratch folder on SDL's dummy drivers."""

    def __init__(self, args, floor, limit=60):
        super().__init__("fifo-asset.")
        scratch_data(args.data, self.dir, FLOOR, floor)
        env = dict(os.environ)
        env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"})
        env.pop("DISPLAY", None)
        # The signals at their defaults, whatever this test was started with.
        self.start(program_command(args.program, default_signals="INT,TERM,HUP"), env, limit)

    def blocked_on_fifo(self):
        """The process of the group blocked opening a FIFO, or None."""
        group = self.proc.pid
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[2]) != group:
                    continue
                for tid in os.listdir("/proc/%s/task" % pid):
                    with open("/proc/%s/task/%s/wchan" % (pid, tid)) as f:
                        if f.read().strip() == "wait_for_partner":
                            return int(pid)
            except (OSError, IndexError, ValueError):
                continue
        return None

    def wait_blocked(self, limit=30):
        end = time.monotonic() + limit
        while time.monotonic() < end and self.proc.poll() is None:
            pid = self.blocked_on_fifo()
            if pid:
                return pid
            time.sleep(0.02)
        return None

    def wait(self, limit=30):
        return super().wait(limit)

    def cleanup(self):
        super().cleanup(show_stderr=bool(failures))


def missing_floor_log(args):
    run = Run(args, lambda path: None)
    try:
        check(run.wait() is not None, "a missing floor ends the program by itself")
        return run.file("output.log")
    finally:
        run.cleanup()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--line-end", choices=["lf", "crlf"], required=True)
    p.add_argument("signal", choices=["TERM", "INT", "HUP"])
    args = p.parse_args()
    if not os.path.isdir(args.data):
        print("no game data at %s" % args.data)
        return SKIP
    line_end = b"\r\n" if args.line_end == "crlf" else b"\n"

    expected = missing_floor_log(args)
    run = Run(args, os.mkfifo)
    try:
        pid = run.wait_blocked()
        if check(pid is not None, "the program blocked opening the FIFO floor"):
            os.kill(pid, getattr(signal, "SIG" + args.signal))
            status = run.wait()
            if check(status is not None, "SIG%s ended the program blocked in its start-up" % args.signal):
                check(status == 0, "exit status after SIG%s: %d (as for a quit: 0)" % (args.signal, status))
                log = run.file("output.log")
                check(log == expected, "output.log is that of a missing floor:\n  got      %r\n  expected %r"
                      % (log, expected))
                check(log.endswith(b"Invalid floating point operation" + line_end),
                      "the log ends with the error of the failed load: %r" % log[-60:])
                out = run.file("stdout.txt")
                echo = log if line_end == b"\n" else b""
                check(out == echo, "standard output:\n  got      %r\n  expected %r" % (out, echo))
    finally:
        run.cleanup()
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
