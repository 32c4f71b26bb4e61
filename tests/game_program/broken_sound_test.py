#!/usr/bin/env python3
"""A footstep sample whose format SDL's audio converter cannot take.

data/sound/steps.wav is replaced by a WAV whose fmt chunk says 0 channels,
0 Hz or 1 Hz (SDL reads such a file; its converter would loop or write past
its filter table). The program must refuse it as it refuses a missing sample:
reach its frame loop, log exactly what a run without the file logs, and end
through its normal shut-down on SIGTERM with status 0. On SDL's dummy drivers,
the frame probe preloaded to see the frames.

  broken_sound_test.py --program EXE --data DIR --line-end lf|crlf
                       [--preload LIB...] channels0|rate0|rate1
"""
import argparse
import os
import signal
import struct
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from frame_journal import Journal  # noqa: E402
from launch import ScratchRun, program_command, scratch_data  # noqa: E402

SKIP = 77
WAIT = 60  # seconds: generous for a loaded machine; a passing run waits only as long as it takes
STEPS = os.path.join("sound", "steps.wav")
# (channels, rate) of each broken header; 16-bit samples.
CASES = {"channels0": (0, 22050), "rate0": (2, 0), "rate1": (2, 1)}

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def write_wav(path, channels, rate, bits=16, data=bytes(range(256)) * 16):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


class Run(ScratchRun):
    """The program in a scratch folder on SDL's dummy drivers, its frames journaled."""

    def __init__(self, args, steps, limit=WAIT + 60):
        super().__init__("broken-sound.")
        scratch_data(args.data, self.dir, STEPS, steps)
        self.journal = Journal(self.path("frames.journal"))
        env = dict(os.environ)
        env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"})
        env.pop("DISPLAY", None)
        probe = ["FRAME_PROBE_JOURNAL=" + self.journal.path, "FRAME_PROBE_DELAY_MS=10"]
        self.start(program_command(args.program, preload=" ".join(args.preload), env=probe,
                                   default_signals="INT,TERM,HUP"), env, limit)

    def run_and_quit(self, what):
        """Lets the program draw a few frames, then ends it with SIGTERM; its status."""
        if not check(self.journal.wait_count(5, WAIT, self.running), what + ": the frame loop runs"):
            return self.proc.poll()
        # timeout passes the signal on to the program.
        self.proc.send_signal(signal.SIGTERM)
        return self.wait(WAIT)

    def cleanup(self):
        super().cleanup(show_stderr=bool(failures))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--line-end", choices=["lf", "crlf"], required=True)
    p.add_argument("--preload", action="append", default=[])
    p.add_argument("case", choices=sorted(CASES))
    args = p.parse_args()
    if not os.path.isdir(args.data):
        print("no game data at %s" % args.data)
        return SKIP
    line_end = b"\r\n" if args.line_end == "crlf" else b"\n"

    missing = Run(args, lambda path: None)
    try:
        status = missing.run_and_quit("without steps.wav")
        check(status == 0, "without steps.wav: exit status %r after SIGTERM" % status)
        expected = missing.file("output.log")
    finally:
        missing.cleanup()
    check(b'File "data/sound/steps.wav" not found' + line_end in expected,
          "a missing steps.wav is logged: %r" % expected)

    channels, rate = CASES[args.case]
    run = Run(args, lambda path: write_wav(path, channels, rate))
    try:
        status = run.run_and_quit("steps.wav of %d channels at %d Hz" % (channels, rate))
        check(status == 0, "exit status %r (expected 0 from SIGTERM; -11 or 139 is a crash)" % status)
        log = run.file("output.log")
        check(log == expected, "output.log is that of a missing steps.wav:\n  got      %r\n  expected %r"
              % (log, expected))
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
