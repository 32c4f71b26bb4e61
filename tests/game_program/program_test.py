#!/usr/bin/env python3
"""The real game program under Xvfb, one case per run:

  program_test.py --program PATH --data DIR [--line-end lf|crlf] CASE

Cases: first_frame, spider, walk, escape, audio, and missing:<file under data/>.
Every picture is checked against the scene composed from the asset images.
"""

import argparse
import array
import ctypes
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gametest as g  # noqa: E402

IMAGES = ["floor1.bmp", "broder01.bmp", "broder02.bmp", "caveman.bmp", "red_spider_all.bmp"]
ENGINE_START = ["Starting game", "init screen", "hide mouse cursor", "engine init done"]
STANDING = {6: (280, 748), 8: (40, 748)}  # standing poses after walking right / down
WALK_RIGHT_Y = 1364  # the walking cycle of direction 5, eight frames 40 apart
SCROLL_BAND_END = 3900  # world X; the floor scrolls under him up to 4016


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def sdl_open_error(workdir, rel):
    """The text SDL_image leaves for a file it cannot open, asked of SDL itself."""
    img = ctypes.CDLL("libSDL_image-1.2.so.0")
    sdl = ctypes.CDLL("libSDL-1.2.so.0")
    img.IMG_Load.restype = ctypes.c_void_p
    img.IMG_Load.argtypes = [ctypes.c_char_p]
    sdl.SDL_GetError.restype = ctypes.c_char_p
    old = os.getcwd()
    os.chdir(workdir)
    try:
        check(not img.IMG_Load(rel.encode()), rel + " is still there")
        return sdl.SDL_GetError().decode("latin-1")
    finally:
        os.chdir(old)


def expected_log(workdir, missing=None):
    """The log of a start up to the main loop, with one asset missing or none."""
    lines = ENGINE_START + ["load resource"]
    for kind, rel in [("music", "music/prologue.mp3"), ("font", "font/arial.ttf")] + \
            [("image", "images/" + n) for n in IMAGES] + [("sound", "sound/steps.wav")]:
        name = "data/" + rel
        if rel == missing:
            if kind == "image":
                lines.append(sdl_open_error(workdir, name))
            lines.append('File "%s" not found' % name)
        elif kind == "image":
            lines.append('TfwSDLSurface.LoadFromFile: "%s" loaded' % name)
    lines.append("init world map")
    return lines


def scene_states(assets):
    """Every picture of the untouched scene (the caveman standing where he
    starts), one per state of the spider's script."""
    return {bytes_of(g.compose(assets, spider=s)): s for s in g.spider_states()}


def bytes_of(image, bottom=g.OVERLAY_TOP):
    """The scene's part of a picture, above the overlay, as a key."""
    return array.array("H", image.pixels[:bottom * g.SCREEN_W]).tobytes()


def overlay_text_shown(capture):
    return all(g.text_pixels(capture, x, y) > 20 for _, x, y in g.OVERLAY_LINES)


def overlay_blank(capture):
    return all(p == 0 for p in capture.pixels[g.OVERLAY_TOP * g.SCREEN_W:])


def save(game, capture, name):
    path = os.path.join(game.dir, name + ".ppm")
    g.write_ppm(capture, path)
    return path


def wait_for_scene(game, states, seconds=g.Game.WAIT):
    """The first capture that shows the scene in one of its states, once the
    frame loop runs."""
    game.wait_frames(2)
    deadline = time.monotonic() + seconds
    while True:
        capture = game.capture()
        if bytes_of(capture) in states or time.monotonic() > deadline or not game.running():
            return capture
        time.sleep(0.05)


def settle(game, since, pose):
    """Waits until a frame after frame number since draws the caveman in the
    given pose, then for two frames more, so the window shows it."""
    src = STANDING[pose]
    frame = game.wait_frame(lambda f: f.caveman is not None and f.caveman[:2] == src, since)
    if frame is not None:
        game.wait_frames(game.frames() + 2)


def quit_with_escape(game):
    game.hold("Escape")
    status = game.wait(g.Game.WAIT)
    check(status == 0, "Escape: exit status %r, expected 0" % status)
    return game.log()


# ---------------------------------------------------------------------------
# Cases


def case_first_frame(game, args):
    assets = g.Assets(args.data)
    states = scene_states(assets)
    game.start()
    game.find_window()
    capture = wait_for_scene(game, states)
    check(bytes_of(capture) in states,
          "the screen is not the scene of floor, caveman at (140, 36), spider and border: see "
          + save(game, capture, "first"))
    hits, total = g.sprite_match(capture, assets.caveman, (280, 748), (140, 36), (40, 44))
    check(total > 0 and hits == total, "standing pose at (140, 36): %d of %d pixels" % (hits, total))
    check(overlay_text_shown(capture), "an overlay line is missing: see " + save(game, capture, "first"))
    quit_with_escape(game)


def case_spider(game, args):
    assets = g.Assets(args.data)
    states = scene_states(assets)
    game.start()
    game.find_window()
    game.wait_frames(2)
    # At least ten captures over at least 3 s (the spider takes a step every
    # 100 ms); on a busy machine longer, until the spider has been seen moving.
    seen = []
    first = game.frames()
    start = time.monotonic()

    def moved():
        return len(set(seen)) >= 6 and len({s[2] for s in seen}) >= 4

    while len(seen) < 10 or time.monotonic() - start < 3.0 or \
            (not moved() and time.monotonic() - start < g.Game.WAIT):
        capture = game.capture()
        state = states.get(bytes_of(capture))
        check(state is not None, "a capture shows no state of the scene: see " + save(game, capture, "spider"))
        seen.append(state)
        check(game.running(), "the game ended on its own")
        time.sleep(0.1)
    check(moved(), "the spider hardly moved in %d frames: %s" % (game.frames() - first, sorted(set(seen))))
    quit_with_escape(game)


def walking_pictures(assets):
    """The scene while the caveman walks right inside the scroll band, far
    enough from the start that the hole has scrolled away, with the spider out
    of sight: the floor's picture repeats every 8 steps, and the caveman shows
    one of his 8 walking frames at (140, 36) all the while."""
    pictures = {}
    for r in range(8):
        n = 200 + r
        view = dict(spider=None, scroll=(-2 * n, 0), player=(80 + 2 * n, 80))
        for k in range(8):
            pictures[bytes_of(g.compose(assets, caveman_src=(40 * k, WALK_RIGHT_Y), **view))] = k
    return pictures


def caveman_pose(capture, assets):
    """Which of the caveman's frames the capture shows whole at (140, 36):
    ("walking", k) for frame k of walking right, ("standing", id) for a
    standing pose, or None."""
    for k in range(8):
        hits, total = g.sprite_match(capture, assets.caveman, (40 * k, WALK_RIGHT_Y), (140, 36), (40, 44))
        if hits == total:
            return ("walking", k)
    for seq, src in STANDING.items():
        hits, total = g.sprite_match(capture, assets.caveman, src, (140, 36), (40, 44))
        if hits == total:
            return ("standing", seq)
    return None


def case_walk(game, args):
    assets = g.Assets(args.data)
    pictures = walking_pictures(assets)
    states = scene_states(assets)
    game.start()
    game.find_window()
    first = wait_for_scene(game, states)
    check(bytes_of(first) in states, "no scene before walking: see " + save(game, first, "before"))

    # Hold Right: the floor scrolls under the caveman, who keeps his place and
    # walks. Once the hole has scrolled away, every capture shows him walking
    # at (140, 36), and the ones without the spider are the whole composed
    # picture of the scrolled floor.
    # The walk is bounded by the scroll band, not by the clock: the probe's
    # journal tells how far he is, so a slow machine only walks slower.
    def in_band():
        last = game.journal.last()
        return game.running() and (last is None or last.overlay.get("Player X", 0) < SCROLL_BAND_END)

    whole, frames, captures = 0, set(), 0
    game.key_down("Right")
    try:
        while in_band() and bytes_of(game.capture()) not in pictures:
            time.sleep(0.02)
        recent = []
        while in_band() and not (whole >= 3 and len(frames) >= 2 and recent[-2:] == [True, True]):
            capture = game.capture()
            captures += 1
            pose = caveman_pose(capture, assets)
            check(pose is not None and pose[0] == "walking",
                  "while walking right the caveman is not walking at (140, 36): see "
                  + save(game, capture, "walk%d" % captures))
            frames.add(pose[1])
            exact = bytes_of(capture) in pictures
            whole += exact
            recent.append(exact)
            time.sleep(0.05)
    finally:
        game.key_up("Right")
        released = game.frames()
    check(whole >= 3, "only %d of %d captures showed the scrolled floor" % (whole, captures))
    check(len(frames) >= 2, "the caveman showed only walking frame %s" % sorted(frames))

    # Released: the standing pose of each direction walked.
    settle(game, released, 6)
    capture = game.capture()
    check(caveman_pose(capture, assets) == ("standing", 6),
          "after walking right the caveman does not stand facing right: see " + save(game, capture, "stand"))
    game.hold("Down")
    settle(game, game.frames(), 8)
    capture = game.capture()
    check(caveman_pose(capture, assets) == ("standing", 8),
          "after walking down the caveman does not stand facing down: see " + save(game, capture, "stand_down"))
    quit_with_escape(game)


def case_escape(game, args):
    game.start()
    game.find_window()
    game.wait_frames(3)
    log = quit_with_escape(game)
    check(log == expected_log(game.dir) + ["enter main loop"], "log after Escape:\n" + "\n".join(log or []))


def music_offset(left, music_left, volume=20):
    """Where the music starts in the audio written, found by matching the
    music, scaled to its volume, against the recording."""
    first = next((i for i, v in enumerate(left) if v), None)
    check(first is not None, "the audio is silent")
    best = None
    for off in range(max(0, first - 3000), first + 50):
        s = 0
        for i in range(first + 2000, first + 2200):
            j = i - off
            if j >= len(music_left):
                s = None
                break
            s += abs(left[i] - int(music_left[j] * volume / 128))
            if best is not None and s >= best[0]:
                break
        if s is not None and (best is None or s < best[0]):
            best = (s, off)
    return best


def decode_music(data_dir, workdir):
    wav = os.path.join(workdir, "music.wav")
    subprocess.run(["lame", "--quiet", "--decode", os.path.join(data_dir, "music", "prologue.mp3"), wav],
                   check=True, timeout=60)
    return wav


def footstep_bursts(residual, rate=22050):
    """Start indices of the footsteps: runs of sound after at least 50 ms of silence."""
    starts, quiet = [], rate
    for i, v in enumerate(residual):
        if abs(v) > 4:
            if quiet >= rate // 20:
                starts.append(i)
            quiet = 0
        else:
            quiet += 1
    return starts


def walk_about():
    """What the sound cases do once the window is up: stand a while, walk
    right and left by turns for a second, stand again; in seconds of the
    sound written, the clock of what is checked."""
    return [("stand", 1.5)] + [("hold", k) for k in ("Right", "Left", "Right", "Left")] + [("stand", 1.5)]


def act(game, steps):
    for what, arg in steps:
        if what == "stand":
            game.wait_audio(arg)
        else:
            game.hold(arg, frames=5, audio_seconds=0.25)


def check_footsteps(residual, steps_wav, rate=22050):
    bursts = footstep_bursts(residual)
    check(len(bursts) >= 3, "only %d footsteps while walking for a second" % len(bursts))
    gaps = [(b - a) / rate for a, b in zip(bursts, bursts[1:])]
    check(all(gap >= 0.25 for gap in gaps), "footsteps closer than 250 ms: %s" % gaps)
    # Silence while idle: before the walk and after it.
    check(bursts[0] > rate * 0.8, "a footstep %.2f s after the audio opened, before walking" % (bursts[0] / rate))
    check(len(residual) - bursts[-1] > rate * 0.6, "footsteps after the walk ended")
    # Each is the footstep sample at chunk volume 60 on a channel at 37.
    template = g.read_wav_mono(steps_wav)
    volume = 60 * 37 // 128
    expected = [int(v * volume / 128) for v in template]
    for b in bursts:
        # The burst was found at its first clearly audible sample; the sample
        # itself may begin a little earlier, quietly.
        worst = min(max(abs(residual[b - lead + i] - e) for i, e in enumerate(expected)
                        if b - lead + i < len(residual))
                    for lead in range(0, 64))
        check(worst <= 2, "a footstep differs from the sample at volume 60 by up to %d" % worst)


def music_residual(game, args):
    """The recorded audio less the music at volume 20, from the music's start
    on; checks that the music is there from the start."""
    left, _ = g.read_raw_s16_stereo(game.audio_file())
    music_left, _ = g.read_wav_stereo(decode_music(args.data, game.dir))
    s, off = music_offset(left, music_left)
    check(s <= 200, "the audio does not hold the music (closest match off by %d)" % s)
    check(off < 22050 // 2, "the music starts %.2f s after the audio opened" % (off / 22050))
    return [left[i] - (int(music_left[i - off] * 20 / 128) if 0 <= i - off < len(music_left) else 0)
            for i in range(off, len(left))]


def case_audio(game, args):
    game.audio = "disk"
    game.start()
    game.find_window()
    act(game, walk_about())
    quit_with_escape(game)
    check_footsteps(music_residual(game, args), os.path.join(args.data, "sound", "steps.wav"))


def case_missing(game, args, rel):
    missing_image = rel.startswith("images/")
    assets = g.Assets(args.data, missing={os.path.basename(rel)} if missing_image else ())
    game.remove_files.append(rel)
    if rel in ("music/prologue.mp3", "sound/steps.wav"):
        game.audio = "disk"
    game.start()
    if rel == "images/floor1.bmp":
        status = game.wait(g.Game.WAIT)
        check(status == 1, "without the floor: exit status %r, expected 1" % status)
        log = game.log()
        check(log == expected_log(game.dir, rel) + ["Invalid floating point operation"],
              "log without the floor:\n" + "\n".join(log or []))
        return
    game.find_window()
    states = scene_states(assets)
    capture = wait_for_scene(game, states)
    check(bytes_of(capture) in states,
          "without %s the scene is not the rest of it: see %s" % (rel, save(game, capture, "missing")))
    if rel == "font/arial.ttf":
        check(overlay_blank(capture), "an overlay without its font: see " + save(game, capture, "missing"))
    else:
        check(overlay_text_shown(capture), "the overlay is missing: see " + save(game, capture, "missing"))
    sound_case = rel in ("music/prologue.mp3", "sound/steps.wav")
    if sound_case:
        act(game, walk_about())
    log = quit_with_escape(game)
    check(log == expected_log(game.dir, rel) + ["enter main loop"],
          "log without %s:\n%s" % (rel, "\n".join(log or [])))
    if rel == "music/prologue.mp3":
        # Silent apart from the footsteps.
        left, _ = g.read_raw_s16_stereo(game.audio_file())
        check_footsteps(left, os.path.join(args.data, "sound", "steps.wav"))
    elif rel == "sound/steps.wav":
        # The music alone, walking or not.
        residual = music_residual(game, args)
        loud = max(abs(v) for v in residual)
        check(loud <= 2, "without the footstep the music has company, up to %d" % loud)


def main():
    # A test run that is ended from outside still takes its X server and
    # program down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--line-end", default="lf", choices=["lf", "crlf"])
    p.add_argument("case")
    args = p.parse_args()
    game = g.Game(args.program, args.data, line_end="\r\n" if args.line_end == "crlf" else "\n")
    ok = False
    try:
        if args.case.startswith("missing:"):
            case_missing(game, args, args.case[len("missing:"):])
        else:
            globals()["case_" + args.case](game, args)
        ok = True
    except Failure as e:
        print("FAILED:", e)
        log = game.log()
        if log is not None:
            print("output.log:\n  " + "\n  ".join(log))
    finally:
        game.close()
        if ok:
            game.remove_dir()
        else:
            print("kept", game.dir)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
