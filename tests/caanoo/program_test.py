#!/usr/bin/env python3
"""Runs the unchanged game-caanoo with the scripted joystick and the frame
probe preloaded, in a scratch folder on SDL's dummy drivers, and checks what
it logs, shows and how it ends.

  program_test.py --game EXE --data DIR --preload LIB [--preload LIB...] walk
  program_test.py ... signal TERM|INT
"""
import argparse
import os
import signal
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from frame_journal import LABELS, Journal  # noqa: E402
from launch import ScratchRun, program_command  # noqa: E402

SKIP = 77
# Seconds: generous, as a loaded machine may need them; a passing run waits
# only as long as the program takes.
WAIT = 60

ENGINE_START = [
    "sdl initialized",
    "adding input events",
    "open joystick",
]
ENGINE_REST = [
    "input events created",
    "audio initialized",
    "SDL_GetVideoInfo called",
    "SDL_SetVideoMode called",
    "hide mouse cursor",
    "engine init done",
]


IMAGES = ["floor1", "broder01", "broder02", "caveman", "red_spider_all"]


def expected_log(joystick_lines):
    return (["Starting game", "init screen"] + ENGINE_START + joystick_lines + ENGINE_REST +
            ["load resource"] +
            ['TfwSDLSurface.LoadFromFile: "data/images/%s.bmp" loaded' % i for i in IMAGES] +
            ["init world map", "enter main loop"])


failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


class Run(ScratchRun):
    """The game in a scratch folder, the scripted joystick and the frame probe
    preloaded."""

    def __init__(self, args, script, limit=150):
        super().__init__("caanoo-program.")
        os.symlink(os.path.abspath(args.data), self.path("data"))
        self.script = self.path("joystick.script")
        with open(self.script, "w") as f:
            f.write(script)
        self.journal = Journal(self.path("frames.journal"))
        env = dict(os.environ)
        # The dummy video driver, or x11 on the X server the caller started.
        video = os.environ.get("CAANOO_TEST_VIDEODRIVER", "dummy")
        env.update({
            "SDL_VIDEODRIVER": video,
            "SDL_AUDIODRIVER": "dummy",
            "SCRIPTED_JOYSTICK": self.script,
            "FRAME_PROBE_JOURNAL": self.journal.path,
            # Frames paced like a handheld display's, about 100 a second at most.
            "FRAME_PROBE_DELAY_MS": "10",
        })
        if video == "dummy":
            env.pop("DISPLAY", None)
        self.start(program_command(args.game, preload=" ".join(args.preload), default_signals="INT,TERM"),
                   env, limit)

    def wait(self, limit=WAIT + 120):
        return super().wait(limit)

    def frames(self):
        self.journal.poll()
        return self.journal.frames

    def wait_for_frames(self, count, limit=WAIT):
        return self.journal.wait_count(count, limit, self.running)

    def cleanup(self):
        super().cleanup(show_stderr=bool(failures))


def check_log(run, joystick_lines):
    log = run.file("output.log")
    out = run.file("stdout.txt")
    check(log.endswith(b"\n") and b"\r" not in log, "output.log has LF line ends: %r" % log[-40:])
    lines = log.decode().split("\n")[:-1]
    check(lines == expected_log(joystick_lines),
          "output.log:\n  got      %s\n  expected %s" % (lines, expected_log(joystick_lines)))
    check(out == log, "standard output carries the log's lines:\n  stdout %r\n  log    %r" % (out, log))


# The walk: (name, start, script line), the start in ms of the script's frame
# clock (10 per frame). Each line holds until the next.
PHASES = [
    ("idle", 0, "axis0=0 axis1=0"),
    ("right", 1000, "axis0=32767"),
    ("up", 1800, "axis1=-32768"),
    ("stop", 2200, ""),
    ("nine", 2500, "buttons=9"),
    ("five", 2800, "buttons=5"),
    ("quit", 3100, "buttons=9,5"),
]
MARGIN = 40  # kept clear of each change, so frames straddle none


def phase_bounds(name):
    for i, (n, start, _) in enumerate(PHASES):
        if n == name:
            end = PHASES[i + 1][1] if i + 1 < len(PHASES) else 10 ** 9
            return start, end
    raise KeyError(name)


def steps_in(frames, name):
    """Consecutive frame pairs whose movement in between read this phase's input."""
    start, end = phase_bounds(name)
    return [(a, b) for a, b in zip(frames, frames[1:]) if a.t >= start + MARGIN and b.t <= end - MARGIN]


def walk(args):
    # The script goes by the frames presented, 10 ms of its clock each, so
    # every phase holds as many frames on a busy machine as on an idle one.
    script = "buttons 10\nframe-clock 10\n" + "".join("%d %s\n" % (start, line) for _, start, line in PHASES)
    run = Run(args, script)
    try:
        status = run.wait()
        check(status == 0, "exit status %s (124: still running at the time limit)" % status)
        check_log(run, ["1 joystick(s) found", "joystick 0 has 20 buttons"])
        frames = run.frames()
        if not check(len(frames) > 50, "frames journaled: %d" % len(frames)):
            return
        check(all(list(f.overlay) == [l.strip() for l in LABELS] for f in frames),
              "every frame shows the eight overlay lines: %s" % frames[0].texts)
        check(all(f.caveman for f in frames), "every frame draws the caveman")

        first = frames[0]
        idle = [f for f in frames if f.t < phase_bounds("idle")[1]]
        check(len(idle) >= 5, "frames before the stick moves: %d" % len(idle))
        for f in idle:
            check((f["Player X"], f["Player Y"], f["Map X"], f["Map Y"]) == (80, 80, 0, 0),
                  "standing at the start: %s" % f)
            check(f.caveman == first.caveman and f.caveman[:2] == (280, 748),
                  "standing pose 6 at one place: %s" % f)

        # Right inside the scroll band: the caveman keeps his place on the
        # screen, the floor scrolls under him the other way.
        right = steps_in(frames, "right")
        check(len(right) >= 20, "steps while the stick is right: %d" % len(right))
        for a, b in right:
            check(b["Player X"] - a["Player X"] == 2 and b["Player Y"] == a["Player Y"],
                  "stick right walks +2 along X: %s -> %s" % (a, b))
            check(b["Map X"] - a["Map X"] == -2 and b["Map Y"] == a["Map Y"],
                  "the floor scrolls against the step: %s -> %s" % (a, b))
            check((b["Screen X"], b["Screen Y"]) == (first["Screen X"], first["Screen Y"]),
                  "the caveman keeps his place on the screen: %s" % b)
            check(b.caveman[1] == 1364 and b.caveman[2:] == first.caveman[2:],
                  "walking sequence 14 drawn at the same place: %s" % b)
        check(len({b.caveman[0] for _, b in right}) >= 3, "the walking animation runs")
        if right:
            check(right[-1][1]["Player X"] + right[-1][1]["Map X"] == 80,
                  "every step right was scrolled: %s" % right[-1][1])

        # Up from Y 80: below the band at once, so he walks over a still floor,
        # and at Y 22 on the spot, the next step being out of bounds.
        up = steps_in(frames, "up")
        check(len(up) >= 10, "steps while the stick is up: %d" % len(up))
        for a, b in up:
            dy = -2 if a["Player Y"] > 22 else 0
            check(b["Player Y"] - a["Player Y"] == dy and b["Player X"] == a["Player X"],
                  "stick up walks -2 along Y down to 22: %s -> %s" % (a, b))
            check((b["Map X"], b["Map Y"]) == (a["Map X"], a["Map Y"]), "the floor stays: %s" % b)
            check(b["Screen X"] - a["Screen X"] == -dy, "the caveman moves right on the screen: %s" % b)
            check(b.caveman[1] == 1232 and b.caveman[2] - a.caveman[2] == -dy,
                  "walking sequence 12 moves on the screen: %s -> %s" % (a, b))

        # Let go: standing pose 4 of the last direction, nothing moves; the
        # buttons 9 alone and 5 alone neither move him nor end the game.
        for name in ("stop", "nine", "five"):
            steps = steps_in(frames, name)
            check(len(steps) >= 10, "frames while %s: %d" % (name, len(steps)))
            for a, b in steps:
                check(b.overlay["Player X"] == a["Player X"] and b["Player Y"] == a["Player Y"] and
                      b["Map X"] == a["Map X"] and b["Map Y"] == a["Map Y"], "nothing moves: %s" % b)
                check(b.caveman[:2] == (200, 748), "standing pose 4: %s" % b)
        quit_start = phase_bounds("quit")[0]
        check(frames[-1].t >= quit_start - MARGIN, "the game ran until 9 and 5 were held: %s" % frames[-1])
        check(frames[-1].t < quit_start + 2000, "holding 9 and 5 ended the game: %s" % frames[-1])
    finally:
        run.cleanup()


def signal_quit(args, name):
    run = Run(args, "joysticks 0\n")
    try:
        if not check(run.wait_for_frames(10), "the game reached its frame loop"):
            return
        # timeout passes the signal on to the game.
        run.proc.send_signal(getattr(signal, "SIG" + name))
        status = run.wait()
        check(status == 0, "exit status after SIG%s: %s" % (name, status))
        check_log(run, ["no joystick found"])
        frames = run.frames()
        check(all(f.overlay.get("Player X") == 80 and f.overlay.get("Map X") == 0 for f in frames),
              "without a joystick nothing moves")
    finally:
        run.cleanup()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--preload", action="append", default=[])
    p.add_argument("mode", choices=["walk", "signal"])
    p.add_argument("signal", nargs="?", default="TERM")
    args = p.parse_args()
    if not os.path.isdir(args.data):
        print("no game data at %s" % args.data)
        return SKIP
    if args.mode == "walk":
        walk(args)
    else:
        signal_quit(args, args.signal)
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
