"""How the Python program tests start a program: its command line (with the
emulator of a cross build in front of it, and the libraries preloaded into
it alone) and a scratch folder to run it in.

FW_TEST_EMULATOR, set by a cross build's tests, is the emulator (qemu-user
and its options) that runs the program. qemu-user would itself load what
LD_PRELOAD names, so there the preload goes through QEMU_SET_ENV, which qemu
hands to the program. tests/support/FrameJournal.h and
tests/pandora/xvfb_program_test.sh make the same choice.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile


def emulator():
    """The emulator's command line; empty for a native build."""
    return os.environ.get("FW_TEST_EMULATOR", "").split()


def preload_env(preload):
    """The env(1) entry that preloads preload (LD_PRELOAD's value) into the program."""
    return ("QEMU_SET_ENV=LD_PRELOAD=" if emulator() else "LD_PRELOAD=") + preload


def program_command(program, args=(), preload="", env=(), default_signals=""):
    """The command that starts program: env(1) when there is something for it
    to do (signals back at their defaults, the preload, env's VAR=value
    entries), then the emulator, then the program and its args. Only the
    program gets the preloaded libraries, not env nor a wrapper in front."""
    options = ["--default-signal=" + default_signals] if default_signals else []
    entries = ([preload_env(preload)] if preload else []) + list(env)
    head = ["env"] + options + entries if options or entries else []
    return head + emulator() + [os.path.abspath(program)] + list(args)


def kill_group(proc):
    """Kills a program started in a process group of its own (with all it
    started) unless it has ended, and reaps it."""
    if proc and proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def scratch_data(data_dir, target, asset, make):
    """data/ in target with the real files linked in, but for asset (a path
    under data/), which make(path) writes in its place."""
    data_dir = os.path.abspath(data_dir)
    asset = os.path.normpath(asset)
    for root, _dirs, files in os.walk(data_dir):
        rel = os.path.relpath(root, data_dir)
        os.makedirs(os.path.join(target, "data", rel), exist_ok=True)
        for name in files:
            path = os.path.normpath(os.path.join(rel, name))
            if path != asset:
                os.symlink(os.path.join(root, name), os.path.join(target, "data", path))
    make(os.path.join(target, "data", asset))


class ScratchRun:
    """A program in a scratch folder of its own, its standard output and error
    in stdout.txt and stderr.txt there, under timeout -k so that it cannot
    outlive the test, in a process group of its own so that cleanup() reaches
    everything it started."""

    def __init__(self, prefix):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.proc = None
        self.stdout = self.stderr = None

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, command, env, limit):
        """Starts command (program_command's) in the folder with environment env."""
        self.stdout = open(self.path("stdout.txt"), "wb")
        self.stderr = open(self.path("stderr.txt"), "wb")
        self.proc = subprocess.Popen(["timeout", "-k", "5", str(limit)] + command, cwd=self.dir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self.stdout, stderr=self.stderr,
                                     start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def wait(self, limit):
        """The exit status, or None if it still runs after limit seconds."""
        try:
            return self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            return None

    def file(self, name):
        """A file of the folder; empty if there is none."""
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def cleanup(self, show_stderr=False):
        """Kills what still runs, shows the program's standard error if asked
        (a test that failed), and removes the folder."""
        kill_group(self.proc)
        for f in (self.stdout, self.stderr):
            if f:
                f.close()
        if show_stderr:
            sys.stderr.write("--- stderr of the program\n" + self.file("stderr.txt").decode(errors="replace"))
        shutil.rmtree(self.dir, ignore_errors=True)
