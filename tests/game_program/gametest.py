"""Helpers for driving the real game program under Xvfb.

An X server of its own per test, the program started in a scratch folder that
holds a copy of the game's data, real key presses through xdotool, screen
captures read from xwd's output, the asset images read from their BMP files,
and the scene's picture composed from those images, all in RGB565: the screen
is 16 bits deep, so every colour is compared with its low bits dropped.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from frame_journal import Journal, wait_until  # noqa: E402
from launch import kill_group, program_command  # noqa: E402

SCREEN_W, SCREEN_H = 320, 240
MAGENTA565 = (31 << 11) | (0 << 5) | 31


def rgb565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def split565(p):
    return (p >> 11) & 31, (p >> 5) & 63, p & 31


# ---------------------------------------------------------------------------
# Images


class Image:
    """A picture as rows of RGB565 values."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        return self.pixels[y * self.width + x]


def read_bmp(path):
    """An uncompressed 24- or 32-bit BMP, as RGB565."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(path + ": not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    compression = struct.unpack_from("<I", data, 30)[0]
    if bpp not in (24, 32) or compression not in (0, 3):
        raise ValueError("%s: %d bits, compression %d not read here" % (path, bpp, compression))
    bottom_up = height > 0
    height = abs(height)
    step = bpp // 8
    stride = (width * step + 3) & ~3
    pixels = [0] * (width * height)
    for row in range(height):
        src = offset + row * stride
        y = height - 1 - row if bottom_up else row
        base = y * width
        for x in range(width):
            b, g, r = data[src + x * step], data[src + x * step + 1], data[src + x * step + 2]
            pixels[base + x] = rgb565(r, g, b)
    return Image(width, height, pixels)


def read_xwd(data):
    """A ZPixmap XWD dump of a TrueColor window, as RGB565."""
    header = struct.unpack_from(">25I", data, 0)
    header_size, _version, fmt, depth, width, height = header[:6]
    byte_order, bpp, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if fmt != 2 or bpp != 32 or depth != 24:
        raise ValueError("capture of format %d, %d bits, depth %d not read here" % (fmt, bpp, depth))
    start = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    pixels = [0] * (width * height)
    for y in range(height):
        row = struct.unpack_from(order + "%dI" % width, data, start + y * bytes_per_line)
        base = y * width
        for x, v in enumerate(row):
            pixels[base + x] = rgb565((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs)
    return Image(width, height, pixels)


def write_ppm(image, path):
    """For looking at a failing capture."""
    out = bytearray()
    for p in image.pixels:
        r, g, b = split565(p)
        out += bytes((r << 3, g << 2, b << 3))
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (image.width, image.height))
        f.write(out)


# ---------------------------------------------------------------------------
# The scene, composed from the asset images

def idiv(a, b):
    """Integer division truncated toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


HOLE = {(4, 4), (4, 5), (5, 5), (5, 4)}

# Script states of the spider: (sequence source x, source y, world X), in order.
SPIDER_FRAMES = {10: (0, 1296), 14: (0, 1368), 3: (216, 864), 4: (252, 864), 5: (0, 864),
                 7: (72, 864), 8: (108, 864), 1: (144, 864)}


def spider_states():
    """Every picture the spider can show with where it stands: the start, then
    the 22 steps of its script."""
    states = [(10, 0, 132)]
    x = 132
    for f in range(8):
        x -= 2
        states.append((10, f, x))
    for seq in (3, 4, 5):
        states.append((seq, 0, x))
    for f in range(8):
        x += 2
        states.append((14, f, x))
    for seq in (7, 8, 1):
        states.append((seq, 0, x))
    return states


def border_draws(ax, ay):
    """The 82 draws of the diamond border: (which image, x, y)."""
    draws = []
    for k in range(10):
        y = ay + 8 * k
        draws += [(2, ax - 64 - 16 * k, y), (1, ax - 32 - 16 * k, y), (1, ax + 16 * k, y), (2, ax + 32 + 16 * k, y)]
    for k in range(9):
        draws += [(2, ax - 192 + 16 * k, ay + 89 + 8 * k), (1, ax - 160 + 16 * k, ay + 80 + 8 * k),
                  (1, ax + 128 - 16 * k, ay + 80 + 8 * k), (2, ax + 160 - 16 * k, ay + 89 + 8 * k)]
    draws += [(2, ax - 48, ay + 161), (1, ax - 16, ay + 152), (2, ax + 16, ay + 161),
              (2, ax - 32, ay + 169), (2, ax, ay + 169), (2, ax - 16, ay + 177)]
    return draws


class Assets:
    def __init__(self, data_dir, missing=()):
        def load(name):
            return None if name in missing else read_bmp(os.path.join(data_dir, "images", name))

        self.floor = load("floor1.bmp")
        self.border1 = load("broder01.bmp")
        self.border2 = load("broder02.bmp")
        self.caveman = load("caveman.bmp")
        self.spider = load("red_spider_all.bmp")


class Canvas:
    """The screen as the game draws it: colour-keyed blits, clipped to the screen."""

    def __init__(self):
        self.pixels = [0] * (SCREEN_W * SCREEN_H)

    def blit(self, image, x, y, sx=0, sy=0, w=None, h=None):
        if image is None:
            return
        w = image.width - sx if w is None else min(w, image.width - sx)
        h = image.height - sy if h is None else min(h, image.height - sy)
        for yy in range(max(0, -y), h):
            ty = y + yy
            if ty >= SCREEN_H:
                break
            src = (sy + yy) * image.width + sx
            dst = ty * SCREEN_W
            for xx in range(max(0, -x), w):
                tx = x + xx
                if tx >= SCREEN_W:
                    break
                p = image.pixels[src + xx]
                if p != MAGENTA565:
                    self.pixels[dst + tx] = p

    def image(self):
        return Image(SCREEN_W, SCREEN_H, list(self.pixels))


def project(x, y, scroll_x, scroll_y):
    """World to screen for the game's 32 by 16 floor (a whole ratio of 2)."""
    dx, dy = x + scroll_x, y + scroll_y
    return dx - dy, idiv(dx + dy, 2)


def draw_floor(canvas, floor, scroll_x, scroll_y):
    hw, hh = 16, 8
    # The scroll's screen offset, then the cell under it by the inverse projection.
    ox, oy = project(-scroll_x, -scroll_y, 0, 0)
    hy, hx = idiv(oy, hh), idiv(ox, hw)
    u, v = idiv(hx + hy, 2), idiv(hy - hx, 2)
    b0, a0 = max(0, u), max(0, v)
    b1, a1 = min(255, b0 + 9), min(255, a0 + 9)
    for a in range(a0, a1 + 1):
        for b in range(b0, b1 + 1):
            if (a, b) in HOLE:
                continue
            canvas.blit(floor, 160 - hw + (b - a) * hw - ox, (a + b) * hh - oy)


def sprite_at(x, y, w, h, scroll_x, scroll_y):
    sx, sy = project(x, y, scroll_x, scroll_y)
    return sx - w // 2 + 160, sy - h


def compose(assets, caveman_src=(280, 748), spider=(10, 0, 132), scroll=(0, 0), player=(80, 80)):
    """The scene above the overlay: floor, caveman, spider (None: left out), border."""
    canvas = Canvas()
    if assets.floor is not None:
        draw_floor(canvas, assets.floor, *scroll)
    cx, cy = sprite_at(player[0], player[1], 40, 44, *scroll)
    canvas.blit(assets.caveman, cx, cy, caveman_src[0], caveman_src[1], 40, 44)
    if spider is not None:
        seq, frame, x = spider
        fx, fy = SPIDER_FRAMES[seq]
        sx, sy = sprite_at(x, 100, 36, 36, *scroll)
        canvas.blit(assets.spider, sx, sy, fx + 36 * frame, fy, 36, 36)
    for which, bx, by in border_draws(160, -16):
        canvas.blit(assets.border1 if which == 1 else assets.border2, bx, by)
    return canvas.image()


OVERLAY_TOP = 196  # the scene ends above this row, the overlay's text lies below
OVERLAY_LINES = [("Draw", 10, 200), ("Frame", 10, 215), ("Map X", 80, 200), ("Map Y", 80, 215),
                 ("Player X", 160, 200), ("Player Y", 160, 215), ("Screen X", 240, 200), ("Screen Y", 240, 215)]


def sprite_match(capture, sheet, src, dest, size):
    """How many of a sprite frame's visible pixels the capture shows at dest, of how many."""
    (sx, sy), (dx, dy), (w, h) = src, dest, size
    hits = total = 0
    for yy in range(h):
        for xx in range(w):
            p = sheet.at(sx + xx, sy + yy)
            tx, ty = dx + xx, dy + yy
            if p == MAGENTA565 or not (0 <= tx < SCREEN_W and 0 <= ty < SCREEN_H):
                continue
            total += 1
            hits += capture.at(tx, ty) == p
    return hits, total


def text_pixels(capture, x, y, w=40, h=15):
    n = 0
    for yy in range(y, min(y + h, SCREEN_H)):
        for xx in range(x, min(x + w, SCREEN_W)):
            n += capture.at(xx, yy) != 0
    return n


# ---------------------------------------------------------------------------
# Processes


class XServer:
    """An Xvfb of its own on a free display, 24 bits deep."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            # Bounded in time, should this driver be killed before it closes it.
            ["timeout", "-k", "5", "600", "Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(w)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb gave no display")
        self.display = ":" + number.decode().strip()

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        return e

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Game:
    """One run of a game program in a scratch folder holding a copy of data/.

    GAME_PRELOAD names the libraries preloaded into the program, the frame
    probe among them: its journal is the clock the waits below go by.
    """

    # Seconds: generous, as a loaded machine may need them; a passing run
    # waits only as long as the program takes.
    WAIT = 60

    def __init__(self, program, data_dir, line_end="\n", time_limit=170):
        self.program = program
        self.data_dir = data_dir
        self.line_end = line_end
        self.time_limit = time_limit
        self.dir = tempfile.mkdtemp(prefix="game_program.")
        self.remove_files = []  # under data/, taken out of the copy before the start
        self.audio = "dummy"
        self.x = None
        self.proc = None
        self.window = None
        self.journal = Journal(os.path.join(self.dir, "frames.journal"))

    def audio_file(self):
        return os.path.join(self.dir, "sdlaudio.raw")

    def command(self):
        """The program's command line, the one place it is formed."""
        preload = os.environ.get("GAME_PRELOAD", "").strip()
        # The frame probe paces the unchanged program to about 100 frames a
        # second, as a handheld's display would, so that a walk of a few
        # seconds stays inside the scroll band however busy the machine is.
        probe = ["FRAME_PROBE_DELAY_MS=10", "FRAME_PROBE_JOURNAL=" + self.journal.path] if preload else []
        return (["timeout", "-k", "2", str(self.time_limit)] +
                program_command(self.program, preload=preload, env=probe))

    def start(self):
        shutil.copytree(self.data_dir, os.path.join(self.dir, "data"))
        for rel in self.remove_files:
            os.remove(os.path.join(self.dir, "data", rel))
        self.x = XServer()
        env = self.x.env()
        env["SDL_VIDEODRIVER"] = "x11"
        env["SDL_AUDIODRIVER"] = self.audio
        if self.audio == "disk":
            env["SDL_DISKAUDIOFILE"] = self.audio_file()
            env["SDL_DISKAUDIODELAY"] = "92"
        self.stdout = open(os.path.join(self.dir, "stdout.txt"), "wb")
        self.started = time.time()
        self.proc = subprocess.Popen(
            self.command(), cwd=self.dir, env=env,
            stdout=self.stdout, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        return self

    def running(self):
        return self.proc.poll() is None

    def frames(self):
        """How many frames the program has presented so far."""
        return self.journal.count()

    def wait_frames(self, count, timeout=WAIT):
        """Waits until the program has presented count frames in all; False
        if it ended or the time ran out first."""
        return self.journal.wait_count(count, timeout, self.running)

    def wait_frame(self, predicate, since, timeout=WAIT):
        """The first frame, from frame number since on, that predicate
        accepts; None if the program ended or the time ran out first."""
        return self.journal.wait_frame(predicate, since, timeout, self.running)

    def audio_seconds(self):
        """How much sound the disk audio driver has written: the program's
        own clock for what it plays."""
        try:
            return os.path.getsize(self.audio_file()) / (22050 * 4)
        except FileNotFoundError:
            return 0.0

    def wait_audio(self, seconds, timeout=WAIT):
        """Waits until the disk audio driver has written seconds more sound."""
        return self.wait_audio_until(self.audio_seconds() + seconds, timeout)

    def wait_audio_until(self, target, timeout=WAIT):
        wait_until(lambda: self.audio_seconds() >= target or not self.running(), timeout)
        return self.audio_seconds() >= target

    def xdotool(self, *args, timeout=30):
        return subprocess.run(["xdotool"] + list(args), env=self.x.env(), capture_output=True, text=True,
                              timeout=timeout).stdout

    def find_window(self):
        name = os.path.basename(self.program)
        out = self.xdotool("search", "--sync", "--onlyvisible", "--classname", name, timeout=self.WAIT)
        ids = out.split()
        if not ids:
            raise RuntimeError("no window of " + name)
        self.window = ids[0]
        # Without a window manager the keyboard follows the pointer.
        self.xdotool("mousemove", "--window", self.window, "10", "10")
        self.xdotool("windowfocus", "--sync", self.window)
        return self.window

    def capture(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.x.env(), capture_output=True,
                              timeout=30, check=True).stdout
        return read_xwd(data)

    def key_down(self, key):
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def hold(self, key, frames=10, audio_seconds=0.0):
        """Holds key down for frames presented frames (and, with the disk
        audio driver, audio_seconds of sound written), or until the program
        ends: a key must be down across frames for the game to see it."""
        self.key_down(key)
        try:
            # Counted from when the server has the key down.
            target = self.frames() + frames
            audio_target = self.audio_seconds() + audio_seconds
            self.wait_frames(target)
            if audio_seconds:
                self.wait_audio_until(audio_target)
        finally:
            self.key_up(key)

    def wait(self, seconds):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        path = os.path.join(self.dir, "output.log")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        lines = text.split(self.line_end)
        if lines[-1] != "":
            lines.append("<no line end>")
        return lines[:-1]

    def close(self):
        kill_group(self.proc)
        if self.proc:
            self.stdout.close()
        if self.x:
            self.x.close()

    def remove_dir(self):
        shutil.rmtree(self.dir, ignore_errors=True)


# ---------------------------------------------------------------------------
# Sound


def split_stereo(data):
    n = len(data) // 4
    samples = struct.unpack("<%dh" % (2 * n), data[:4 * n])
    return samples[0::2], samples[1::2]


def read_raw_s16_stereo(path):
    """The disk audio driver's file: S16LE stereo at 22050 Hz, no header."""
    with open(path, "rb") as f:
        return split_stereo(f.read())


def read_wav_stereo(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2:
            raise ValueError(path + ": not 16-bit stereo")
        return split_stereo(w.readframes(w.getnframes()))


def read_wav_mono(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(path + ": not 16-bit mono")
        frames = w.readframes(w.getnframes())
    return struct.unpack("<%dh" % (len(frames) // 2), frames)
