#!/usr/bin/env python3
"""The packaged Windows program (dist/game-windows-win32) under wine and Xvfb,
one case per run, each from a scratch copy of the package folder and nothing
else:

  wine_package_test.py --package DIR --flip-proxy DLL [--ttf-sizes HOST_TOOL --wine-ttf-sizes EXE] CASE

Cases:
  first_frame  the log (CR LF, the Linux build's start-up lines), the first
               frame's pixels, Escape ends it with status 0 and a whole log
  keys         a held cursor key walks the caveman; e does nothing
  paced        frames 18 ms apart by SDL's clock: at least 17 ms as the proxy
               SDL.dll times them, 18 ms at the median
  sigint       SIGINT ends it with status 0 and a whole log
  broken_sound:channels0|rate0|rate1
               a steps.wav of 0 channels, 0 Hz or 1 Hz is refused as a missing
               one: the frame loop runs, SIGINT ends it with status 0, the log
               names the file as not found
  ctrl_c, ctrl_break, console_close, logoff, shutdown
               that console control event, delivered as Windows does by the
               proxy SDL.dll, ends it with status 0 and a whole log
  fonts        our SDL_ttf measures and renders texts as the real one does,
               with the ink in the same places
  contents     what the folder holds, that nothing it imports is missing
               (Windows' own DLLs: tools/package-windows.sh's list), and
               the licence text of each bundled library, also in the .zip

Every case runs with a proxy SDL.dll (flip_proxy.c) beside the program, which
records each SDL_Flip: the frame count the waits go by, as gametest.Game's
journal is natively. wine's prefix is WINEPREFIX (tools/wine-prefix.sh made
it, with wine's X11 driver unmanaged); audio goes to SDL's dummy driver. The
X server is DISPLAY's (one for the whole run, from make test-windows), else
one of the test's own; the cases that show a window take turns (a CTest
resource lock), as keys follow the pointer.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "game_program"))
import gametest as g  # noqa: E402
import ttf_compare  # noqa: E402
from frame_journal import Lines  # noqa: E402  (on gametest's path)
import broken_sound_test  # noqa: E402

IMAGES = ["floor1.bmp", "broder01.bmp", "broder02.bmp", "caveman.bmp", "red_spider_all.bmp"]
START_UP = ["Starting game", "init screen", "hide mouse cursor", "engine init done", "load resource"] + \
    ['TfwSDLSurface.LoadFromFile: "data/images/%s" loaded' % n for n in IMAGES] + \
    ["init world map", "enter main loop"]
EXE = "game-windows.exe"
PACKAGE_SCRIPT = os.path.join(HERE, "..", "..", "tools", "package-windows.sh")
# wine with the environment every wine process of the prefix shares.
WINE_RUN = os.path.join(HERE, "..", "..", "tools", "wine-run.sh")


def system_dlls():
    """Windows' own DLLs, as the packaging script knows them: one list."""
    with open(PACKAGE_SCRIPT) as f:
        for line in f:
            m = re.match(r"^system='(.*)'$", line.strip())
            if m:
                return re.compile(m.group(1))
    raise Failure("no list of system DLLs in " + PACKAGE_SCRIPT)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wine_env(display=None):
    env = dict(os.environ)
    env.pop("WINEPATH", None)  # the package must find everything in its folder
    env["WINEDEBUG"] = "-all"
    env["SDL_AUDIODRIVER"] = "dummy"
    env.pop("SDL_VIDEODRIVER", None)
    if display:
        env["DISPLAY"] = display
    return env


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class SharedX:
    """The X server of the whole run, left running."""

    def __init__(self, display):
        self.display = display

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        return e

    def close(self):
        pass


class WineGame(g.Game):
    """One run of the packaged program from a scratch copy of its folder,
    with the proxy SDL.dll beside it: its record of SDL_Flip calls is the
    frame clock the waits go by (gametest.Game's journal, natively)."""

    def __init__(self, package, flip_proxy):
        super().__init__(EXE, None, line_end="\r\n", time_limit=120)
        self.folder = os.path.join(self.dir, "game")
        shutil.copytree(package, self.folder)
        os.replace(os.path.join(self.folder, "SDL.dll"), os.path.join(self.folder, "SDL_real.dll"))
        shutil.copy(flip_proxy, os.path.join(self.folder, "SDL.dll"))
        self.flip_log = os.path.join(self.dir, "flips.txt")
        # One time a line: gametest.Game's frame count and waits go by it.
        self.journal = Lines(self.flip_log, int)
        self.origin = (0, 0)

    def start(self, extra_env=None):
        # The run's X server (make test-windows starts one), or one of its own.
        self.x = SharedX(os.environ["DISPLAY"]) if os.environ.get("DISPLAY") else g.XServer()
        env = wine_env(self.x.display)
        env["FLIP_LOG"] = windows_path(self.flip_log)
        env.update(extra_env or {})
        self.stdout = open(os.path.join(self.dir, "stdout.txt"), "wb")
        # SIGTERM would end wine itself, not the program: the time limit ends
        # the run with SIGINT, which the program turns into its quit.
        self.proc = subprocess.Popen(
            ["timeout", "-s", "INT", "-k", "10", str(self.time_limit), "bash", WINE_RUN, EXE], cwd=self.folder,
            env=env, stdout=self.stdout, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        return self

    def flip_times(self):
        """The times of the SDL_Flip calls so far, in microseconds."""
        self.journal.poll()
        return list(self.journal.items)

    def find_window(self):
        ids = self.xdotool("search", "--sync", "--onlyvisible", "--classname", EXE, timeout=self.WAIT).split()
        check(ids, "no window of " + EXE)
        self.window = ids[0]
        # wine draws the window's frame itself (no window manager): the
        # program's 320 by 240 pixels lie inside it, the caption above.
        info = subprocess.run(["xwininfo", "-id", self.window], env=self.x.env(), capture_output=True,
                              text=True, timeout=15).stdout
        size = {k.strip(): int(v) for k, v in
                (line.split(":", 1) for line in info.splitlines() if line.strip().startswith(("Width", "Height")))}
        border = (size["Width"] - g.SCREEN_W) // 2
        self.origin = (border, size["Height"] - g.SCREEN_H - border)
        self.xdotool("mousemove", "--window", self.window, "40", "60")
        return self.window

    def capture(self):
        whole = super().capture()
        ox, oy = self.origin
        pixels = []
        for y in range(g.SCREEN_H):
            start = (oy + y) * whole.width + ox
            pixels.extend(whole.pixels[start:start + g.SCREEN_W])
        return g.Image(g.SCREEN_W, g.SCREEN_H, pixels)

    def raw_log(self):
        path = os.path.join(self.folder, "output.log")
        with open(path, "rb") as f:
            return f.read()

    def close(self):
        # SIGINT, not SIGKILL: the program quits, and wine with it.
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            if self.wait(20) is None:
                self.proc.kill()
                self.proc.wait()
        if self.proc:
            self.stdout.close()
        if self.x:
            self.x.close()
        self.remove_dir()


def scene_key(image):
    return tuple(image.pixels[:g.OVERLAY_TOP * g.SCREEN_W])


def region(image, x, y, w, h):
    return tuple(image.pixels[yy * g.SCREEN_W + x:yy * g.SCREEN_W + x + w] for yy in range(y, y + h))


def wait_for(game, test, seconds=20.0):
    deadline = time.time() + seconds
    while True:
        capture = game.capture()
        if test(capture) or time.time() > deadline:
            return capture
        time.sleep(0.05)


def quit_with_escape(game):
    game.hold("Escape", 5)
    status = game.wait(30)
    check(status == 0, "Escape: exit status %r, expected 0" % status)


def check_log(game):
    raw = game.raw_log()
    check(raw.endswith(b"\r\n"), "the log does not end with CR LF: %r" % raw[-20:])
    check(raw.count(b"\n") == raw.count(b"\r\n"), "a line of the log ends with LF alone")
    lines = raw.decode("latin-1").split("\r\n")[:-1]
    check(lines == START_UP, "log:\n" + "\n".join(lines))
    with open(os.path.join(game.dir, "stdout.txt"), "rb") as f:
        out = f.read()
    check(out == b"", "the Windows program wrote to standard output: %r" % out[:200])


def case_first_frame(args):
    assets = g.Assets(os.path.join(args.package, "data"))
    states = {scene_key(g.compose(assets, spider=s)) for s in g.spider_states()}
    game = WineGame(args.package, args.flip_proxy).start()
    try:
        game.find_window()
        capture = wait_for(game, lambda c: scene_key(c) in states)
        check(scene_key(capture) in states, "the first frame is not the scene of floor, caveman, spider and border")
        hits, total = g.sprite_match(capture, assets.caveman, (280, 748), (140, 36), (40, 44))
        check(total > 0 and hits == total, "standing caveman at (140, 36): %d of %d pixels" % (hits, total))
        for label, x, y in g.OVERLAY_LINES:
            check(g.text_pixels(capture, x, y) > 20, "overlay text %r is missing" % label)
        quit_with_escape(game)
        check_log(game)
    finally:
        game.close()


PLAYER_X = (160, 200, 78, 15)  # the overlay's "Player X ..." line


def case_keys(args):
    game = WineGame(args.package, args.flip_proxy).start()
    try:
        game.find_window()
        before = wait_for(game, lambda c: g.text_pixels(c, 160, 200) > 20)
        # e is no quit key on Windows, and moves nothing: held across frames
        # enough for the game to have read it.
        game.hold("e", 20)
        after_e = game.capture()
        check(game.proc.poll() is None, "e ended the program")
        check(region(after_e, *PLAYER_X) == region(before, *PLAYER_X), "e changed the caveman's position")
        # A held cursor key walks him: his X on the overlay changes.
        game.xdotool("keydown", "Right")
        walked = wait_for(game, lambda c: region(c, *PLAYER_X) != region(before, *PLAYER_X), 15)
        game.xdotool("keyup", "Right")
        check(region(walked, *PLAYER_X) != region(before, *PLAYER_X), "holding Right did not walk the caveman")
        quit_with_escape(game)
        raw = game.raw_log().decode("latin-1").split("\r\n")
        check(raw[:-1] == START_UP, "log after walking:\n" + "\n".join(raw))
    finally:
        game.close()


def case_paced(args):
    game = WineGame(args.package, args.flip_proxy).start()
    try:
        game.find_window()
        game.wait_frames(60)
        quit_with_escape(game)
        times = game.flip_times()
        check(len(times) >= 60, "only %d frames in a minute" % len(times))
        gaps = [(b - a) / 1000.0 for a, b in zip(times, times[1:])]
        # SDL_GetTicks counts whole milliseconds: a pause of 18 of them
        # is at least 17 ms of the real clock.
        check(min(gaps) >= 17.0, "frames %.2f ms apart (shortest of %d)" % (min(gaps), len(gaps)))
        gaps.sort()
        check(gaps[len(gaps) // 2] >= 18.0, "median frame gap %.2f ms" % gaps[len(gaps) // 2])
        print("frames: %d, shortest gap %.2f ms, median %.2f ms" % (len(times), gaps[0], gaps[len(gaps) // 2]))
    finally:
        game.close()


def case_sigint(args):
    game = WineGame(args.package, args.flip_proxy).start()
    try:
        game.find_window()
        wait_for(game, lambda c: g.text_pixels(c, 10, 215) > 20)
        # timeout passes the signal on to wine, and wine to the program.
        game.proc.send_signal(signal.SIGINT)
        status = game.wait(30)
        check(status == 0, "SIGINT: exit status %r, expected 0" % status)
        check_log(game)
    finally:
        game.close()


# The console control events (their numbers in wincon.h) that end the
# program through its normal shut-down. The proxy SDL.dll delivers them as
# Windows does (wine does not, to a program started from a shell), to the
# handlers the real program registers, after the given frame.
CONSOLE_EVENTS = {"ctrl_c": 0, "ctrl_break": 1, "console_close": 2, "logoff": 5, "shutdown": 6}
CONSOLE_EVENT_FRAME = 10


def case_console_event(args, name):
    game = WineGame(args.package, args.flip_proxy)
    notes = os.path.join(game.dir, "events.txt")
    # No window: nothing here needs the display, so these runs take no turns.
    game.start({"SDL_VIDEODRIVER": "dummy", "CONSOLE_EVENT": str(CONSOLE_EVENTS[name]),
                "CONSOLE_EVENT_FRAME": str(CONSOLE_EVENT_FRAME), "CONSOLE_EVENT_LOG": windows_path(notes)})
    try:
        status = game.wait(game.WAIT)

        def noted():
            try:
                with open(notes) as f:
                    return f.read()
            except FileNotFoundError:
                return "(nothing)"
        check(status is not None, "%s: still running %d s after the start; the proxy noted: %s" %
              (name, game.WAIT, noted()))
        check("called after frame %d" % CONSOLE_EVENT_FRAME in noted(),
              "%s: the program ended with status %r before the event was delivered" % (name, status))
        # A close, log-off or shut-down handler that returned before the
        # program had ended would have ended it with STATUS_CONTROL_C_EXIT.
        check(status == 0, "%s: exit status %r, expected 0; the proxy noted: %s" % (name, status, noted()))
        check_log(game)
        print("%s: %d frames; the proxy noted: %s" % (name, game.frames(), noted().strip().replace("\n", "; ")))
    finally:
        game.close()


def case_broken_sound(args, case):
    game = WineGame(args.package, args.flip_proxy)
    channels, rate = broken_sound_test.CASES[case]
    broken_sound_test.write_wav(os.path.join(game.folder, "data", "sound", "steps.wav"), channels, rate)
    game.start()
    try:
        check(game.wait_frames(5), "steps.wav of %d channels at %d Hz: %d frames, status %r"
              % (channels, rate, game.frames(), game.proc.poll()))
        game.proc.send_signal(signal.SIGINT)
        status = game.wait(30)
        check(status == 0, "SIGINT: exit status %r, expected 0" % status)
        lines = game.raw_log().decode("latin-1").split("\r\n")
        at = START_UP.index("init world map")
        expected = START_UP[:at] + ['File "data/sound/steps.wav" not found'] + START_UP[at:]
        check(lines == expected + [""], "log:\n" + "\n".join(lines))
    finally:
        game.close()


# The overlay's lines, with figures of every width they take, and the
# printable ASCII characters; texts that end in spaces (a width that leaves
# out the last advance) and that begin with ink left of the origin ("j", "w"
# and "_" have a negative left bearing in Liberation Sans at these sizes);
# one space, nothing but advance; and no text at all, which neither renders.
FONT_TEXTS = ["Draw  0", "Draw  17", "Frame 18", "Frame 19", "Frame 1000", "Map X 0", "Map X -2048",
              "Map Y 1234", "Player X 80", "Player X 4096", "Player Y 22", "Screen X -20", "Screen Y 36",
              "Screen X 140", "AVAWAYToTaTe LTVWY", "".join(chr(c) for c in range(32, 127)),
              "Map X ", "Frame 18  ", "j", "jaw", "w 40", "_0 ", "wj  ", " ", ""]
# The game's size, and a large one where a pixel is a smaller share of a glyph.
FONT_POINTS = [14, 40]


def case_fonts(args):
    """Our SDL_ttf's sizes and renderings (Blended and Shaded) against the
    real library's, text by text: tests/wine/ttf_compare.py."""
    font = os.path.join(args.package, "data", "font", "arial.ttf")
    bad = []
    for points in FONT_POINTS:
        real = subprocess.run([args.ttf_sizes, font, str(points)] + FONT_TEXTS, capture_output=True, text=True,
                              encoding="latin-1", timeout=60, check=True).stdout
        ours = subprocess.run(["bash", WINE_RUN, args.wine_ttf_sizes, windows_path(font), str(points)] + FONT_TEXTS,
                              capture_output=True, text=True, encoding="latin-1", timeout=120, check=True,
                              env=wine_env(), cwd=args.package).stdout
        report, differ = ttf_compare.compare(FONT_TEXTS, real, ours)
        print("%d pt:" % points)
        for line in report:
            print("  " + line)
        bad += ["%d pt %s" % (points, d) for d in differ]
    check(not bad, "our SDL_ttf differs from the real one:\n  " + "\n  ".join(bad))


# The licence texts of what the package bundles, in licences/: what brings
# each in, the file, and a line that shows it is that licence's text.
LICENCES = [
    ("SDL.dll", "SDL/COPYING", "GNU LESSER GENERAL PUBLIC LICENSE"),
    ("SDL.dll", "SDL/README-SDL.txt", "The Simple DirectMedia Layer (SDL for short)"),
    ("SDL.dll", "SDL/copyright", "Upstream-Name: Simple DirectMedia Layer"),
    ("SDL_mixer.dll", "SDL_mixer/COPYING", "SDL_mixer:  An audio mixer library based on the SDL library"),
    ("SDL_mixer.dll", "SDL_mixer/copyright", "Upstream-Name: SDL_mixer"),
    ("SDL_mixer.dll", "libmad/COPYING", "GNU GENERAL PUBLIC LICENSE"),  # libmad is linked in
    ("SDL_mixer.dll", "libmad/COPYRIGHT", "libmad - MPEG audio decoder library"),
    ("libfreetype-6.dll", "FreeType/FTL.TXT", "The FreeType Project LICENSE"),
    ("libfreetype-6.dll", "FreeType/LICENSE.TXT", "FREETYPE LICENSES"),
    ("libfreetype-6.dll", "FreeType/copyright", "Upstream-Name: FreeType"),
    # The compiler's run time, linked into the program and every DLL.
    (EXE, "mingw-w64/copyright", "Upstream-Name: mingw-w64"),
    (EXE, "gcc-runtime/copyright", "GCC RUNTIME LIBRARY EXCEPTION"),
    ("data", "Liberation/LICENSE", "LIBERATION is a trademark of Red Hat, Inc."),  # the font
]
# Our own stand-ins for SDL_image and SDL_ttf: no licence of another's.
OWN_DLLS = {"sdl_image.dll", "sdl_ttf.dll"}


def check_licences(package):
    covered = {what.lower() for what, _, _ in LICENCES}
    for f in os.listdir(package):
        if f.lower().endswith((".exe", ".dll")):
            check(f.lower() in covered | OWN_DLLS, f + " is bundled with no licence text checked for it")
    for what, name, line in LICENCES:
        path = os.path.join(package, "licences", name)
        check(os.path.isfile(path), "licences/%s (for %s) is not in the package" % (name, what))
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        check(line in text, "licences/%s is not the licence of %s: no %r in it" % (name, what, line))
    zip_path = package.rstrip("/") + ".zip"
    with zipfile.ZipFile(zip_path) as z:
        names = set(z.namelist())
    top = os.path.basename(package.rstrip("/"))
    for _, name, _ in LICENCES:
        check("%s/licences/%s" % (top, name) in names, "licences/%s is not in %s" % (name, zip_path))


def case_contents(args):
    names = {n.lower() for n in os.listdir(args.package)}
    for need in [EXE, "sdl.dll", "sdl_image.dll", "sdl_mixer.dll", "sdl_ttf.dll", "libfreetype-6.dll", "data",
                 "licences"]:
        check(need.lower() in names, need + " is not in the package")
    system = system_dlls()
    for f in sorted(os.listdir(args.package)):
        if not f.lower().endswith((".exe", ".dll")):
            continue
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", os.path.join(args.package, f)],
                              capture_output=True, text=True, check=True).stdout
        if f == EXE:
            check("Windows CUI" in dump and "(PE32)" in dump, EXE + " is not a 32-bit console program")
            imports = {l.split(":", 1)[1].strip().lower() for l in dump.splitlines() if "DLL Name:" in l}
            for dll in ["sdl.dll", "sdl_image.dll", "sdl_mixer.dll", "sdl_ttf.dll"]:
                check(dll in imports, EXE + " does not import " + dll)
        for l in dump.splitlines():
            if "DLL Name:" in l:
                dll = l.split(":", 1)[1].strip().lower()
                check(dll in names or system.match(dll), "%s needs %s, not in the package" % (f, dll))
    zip_path = args.package.rstrip("/") + ".zip"
    check(os.path.exists(zip_path), zip_path + " is missing")
    check_licences(args.package)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--package", required=True)
    p.add_argument("--flip-proxy")
    p.add_argument("--ttf-sizes")
    p.add_argument("--wine-ttf-sizes")
    p.add_argument("case")
    args = p.parse_args()
    args.package = os.path.abspath(args.package)
    if not os.path.exists(os.path.join(args.package, EXE)):
        print("no package in %s: make package-windows" % args.package)
        return 1
    cases = {"first_frame": case_first_frame, "keys": case_keys, "paced": case_paced, "fonts": case_fonts,
             "contents": case_contents, "sigint": case_sigint}
    for name in CONSOLE_EVENTS:
        cases[name] = lambda args, name=name: case_console_event(args, name)
    name, _, arg = args.case.partition(":")
    if name == "broken_sound" and arg in broken_sound_test.CASES:
        cases[args.case] = lambda a: case_broken_sound(a, arg)
    try:
        cases[args.case](args)
    except Failure as e:
        print("FAIL:", e)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
