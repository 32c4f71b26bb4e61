// The frame probe (frame_probe.c) preloaded into a program a test starts as a
// child: its journal, one line per presented frame, tells the test that the
// frame loop runs and how far, so it waits for frames instead of sleeping.
// FRAME_PROBE_PRELOAD (a compile definition) is the LD_PRELOAD value: the
// probe, after the sanitizer's run time in an instrumented build.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestProcess.h"

class TFrameJournal {
public:
  explicit TFrameJournal(const TTempDir &Dir) : FPath(Dir.File("frames.journal")) {}

  // The environment entries that preload the probe and name the journal.
  // Under a cross build's emulator (qemu-user) the preload is qemu's to hand
  // to the program, not the emulator's own (as in tests/support/launch.py
  // and tests/pandora/xvfb_program_test.sh).
  std::vector<std::string> Env() const {
    return {std::string(UnderEmulator() ? "QEMU_SET_ENV=LD_PRELOAD=" : "LD_PRELOAD=") + FRAME_PROBE_PRELOAD,
            "FRAME_PROBE_JOURNAL=" + FPath};
  }

  // Frames presented so far (whole lines only).
  int Count() const {
    std::ifstream In(FPath, std::ios::binary);
    int N = 0;
    for (std::string Line; std::getline(In, Line) && !In.eof();) ++N;
    return N;
  }

  // Waits until Child has presented Frames frames in all; false when it ends
  // or Ms pass first.
  bool WaitFor(int Frames, TChild &Child, int Ms = 60000) const {
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (Count() < Frames) {
      if (!Child.Running() || std::chrono::steady_clock::now() > Deadline) return Count() >= Frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Waits for Frames frames more than now.
  bool WaitForMore(int Frames, TChild &Child, int Ms = 60000) const { return WaitFor(Count() + Frames, Child, Ms); }

private:
  std::string FPath;
};
