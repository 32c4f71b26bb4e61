#!/usr/bin/env python3
"""The packaged program's sound through its bundled libasound, in an empty
root (FW_TEST_EMULATOR starts it there through run.sh): the root's
/etc/asound.conf turns ALSA's default device into a file of raw samples,
which the library reads only through the configuration the package brings.
Checks that sound other than silence arrives there and that SIGTERM still
ends the program through its normal shut-down.

  package_sound_test.py --game EXE --data DIR
"""
import argparse
import array
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from launch import ScratchRun, program_command  # noqa: E402

# Seconds: generous, as a loaded machine may need them; a passing run waits
# only as long as the program takes.
WAIT = 120
# Samples (16-bit) other than silence to wait for: a tenth of a second of
# the game's stereo sound at 22050 Hz.
LOUD_SAMPLES = 4410

ASOUND_CONF = """pcm.!default {
    type file
    slave.pcm "null"
    file "%s"
    format "raw"
}
"""


class SoundFile:
    """The raw S16 samples ALSA's file output writes, read as they grow: the
    null device behind it takes them as fast as the program mixes."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.loud = 0

    def poll(self):
        """How many samples other than silence have arrived so far."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                raw = f.read(1 << 20)
        except FileNotFoundError:
            return 0
        raw = raw[:len(raw) // 2 * 2]
        self.offset += len(raw)
        samples = array.array("h", raw)
        if sys.byteorder != "little":
            samples.byteswap()
        self.loud += sum(1 for s in samples if abs(s) > 64)
        return self.loud


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True)
    p.add_argument("--data", required=True)
    args = p.parse_args()
    failures = []
    run = ScratchRun("package-sound.")
    try:
        os.symlink(os.path.abspath(args.data), run.path("data"))
        sound = run.path("sound.raw")
        with open(run.path("asound.conf"), "w") as f:
            f.write(ASOUND_CONF % sound)
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "alsa",
                    "FW_EMPTY_ROOT_ASOUND": run.path("asound.conf")})
        run.start(program_command(args.game, default_signals="INT,TERM"), env, WAIT + 60)
        deadline = time.monotonic() + WAIT
        samples = SoundFile(sound)
        loud = 0
        while run.running() and time.monotonic() < deadline:
            loud = samples.poll()
            if loud >= LOUD_SAMPLES or b"audio not initialized" in run.file("output.log"):
                break
            time.sleep(0.2)
        if loud < LOUD_SAMPLES:
            failures.append("%d samples other than silence reached ALSA's file output (%d bytes), expected %d"
                            % (loud, samples.offset, LOUD_SAMPLES))
        if run.running():
            # timeout passes the signal on to the game.
            run.proc.send_signal(signal.SIGTERM)
        status = run.wait(WAIT)
        if status != 0:
            failures.append("exit status after SIGTERM: %r" % status)
        log = run.file("output.log").decode(errors="replace")
        lines = log.split("\n")
        if "audio not initialized" in lines or "enter main loop" not in lines:
            failures.append("output.log, expected the audio opened and the main loop entered:\n" + log)
    finally:
        run.cleanup(show_stderr=bool(failures))
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
