// The Pandora program as a whole process on the dummy drivers, one process
// per environment: SDL_Init and the mixer are process-wide. EMPTY_PROGRAM is
// the program with its scene points empty; GAME_PANDORA the real game-pandora.
#include <gtest/gtest.h>

#include <csignal>

#include "FrameJournal.h"
#include "TestProcess.h"

namespace {

using Lines = std::vector<std::string>;

// Complete "NAME=value" entries, as TChild hands them to putenv. Tests that break one driver spell
// out both entries instead of adding to this list.
const std::vector<std::string> Dummy = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// Generous, as a loaded machine may need it; a passing run waits only as long
// as the program takes.
const int WaitMs = 60000;

// Env is taken by value, so Dummy stays unchanged when the journal's entries are appended. In
// TChild a later entry replaces an earlier one of the same name.
std::vector<std::string> With(std::vector<std::string> Env, const TFrameJournal &Journal) {
  for (auto &E : Journal.Env()) Env.push_back(E);
  return Env;
}

struct TRun {
  int Status;
  Lines Log;
  // Kept beside the split lines so that a test can compare standard output with the log byte for
  // byte, line ends included.
  std::string RawLog;
  std::string Stdout;
};

// Waits for the program to end, so it suits the init mode and failed starts. The frame loop runs
// until it is told to quit and needs a TChild that can be signalled. The log is read while Dir
// still exists.
TRun RunEmpty(const std::vector<std::string> &Args, const std::vector<std::string> &Env) {
  TTempDir Dir;
  TRunResult R = RunProgram(EMPTY_PROGRAM, Args, Dir.Path(), Env);
  std::string Raw = ReadFile(Dir.File("output.log"));
  return TRun{R.Status, SplitLines(Raw), Raw, R.Stdout};
}

// The whole log of a run with working audio and a hidden cursor. Leaving the loop adds no line, so
// runs ended by a signal are compared with the same list.
const Lines Started = {"Starting game", "init screen", "hide mouse cursor", "engine init done", "enter main loop"};

}  // namespace

TEST(PandoraProgram, WhenSDLCannotStartTheBodyEndsAfterOneLine) {
  auto R = RunEmpty({}, {"SDL_VIDEODRIVER=nonexistent", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Log, (Lines{"Starting game", "init screen", "sdl not initialized"}));
  EXPECT_EQ(R.Stdout, R.RawLog);
}

TEST(PandoraProgram, WhenSDLCannotStartNoInputStatesExist) {
  auto R = RunEmpty({"init", "320", "240", "16"}, {"SDL_VIDEODRIVER=nonexistent", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(R.Status, 1);
  // Init returned null, so the report stops after the input states and the status is 1. A plain
  // "no screen" also shows that E->Screen() is null.
  EXPECT_EQ(R.Log, (Lines{"sdl not initialized", "no screen", "input states: none"}));
}

TEST(PandoraProgram, ANormalInitSetsTheVolumesFlagsAndHidesTheCursor) {
  auto R = RunEmpty({"init", "320", "240", "16"}, Dummy);
  EXPECT_EQ(R.Status, 0);
  // Init's own two lines come before the report. The flags are SDL_HWSURFACE 0x1, SDL_HWACCEL
  // 0x100, SDL_HWPALETTE 0x20000000 and SDL_DOUBLEBUF 0x40000000 combined.
  EXPECT_EQ(R.Log, (Lines{"hide mouse cursor", "engine init done", "screen 320x240x16", "input states: keyboard",
                          "video flags 0x60000101", "cursor 0", "music volume 25", "channel volume 37"}));
}

TEST(PandoraProgram, WithNoAudioDeviceTheScreenStillOpensAndNoVolumeIsSet) {
  auto R = RunEmpty({"init", "320", "240", "16"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=nonexistent"});
  EXPECT_EQ(R.Status, 0);
  // 128 is the mixer's initial music volume, so Init did not touch it. The channel line is absent
  // because Mix_QuerySpec answers 0 while the mixer is closed.
  EXPECT_EQ(R.Log, (Lines{"audio not initialized", "hide mouse cursor", "engine init done", "screen 320x240x16",
                          "input states: keyboard", "video flags 0x60000101", "cursor 0", "music volume 128"}));
}

TEST(PandoraProgram, WithNoAudioDeviceTheProgramStillRuns) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild P(EMPTY_PROGRAM, {}, Dir.Path(), With({"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=nonexistent"}, Journal));
  ASSERT_TRUE(Journal.WaitFor(10, P)) << "the frame loop runs";
  ASSERT_TRUE(P.Running());
  kill(P.Pid(), SIGTERM);
  // A result of -1 would mean that the program ignored the signal and had to be killed.
  EXPECT_EQ(P.Wait(WaitMs), 0);
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log"))),
            (Lines{"Starting game", "init screen", "audio not initialized", "hide mouse cursor", "engine init done",
                   "enter main loop"}));
}

TEST(PandoraProgram, AThirtyTwoBitRequestOpensASixteenBitScreen) {
  auto R = RunEmpty({"init", "320", "240", "32"}, Dummy);
  EXPECT_EQ(R.Status, 0);
  // Guards the index below. Entries 0 and 1 are Init's cursor and done lines, and entry 2 is the
  // first report line.
  ASSERT_GE(R.Log.size(), 3u);
  EXPECT_EQ(R.Log[2], "screen 320x240x16");
}

TEST(PandoraProgram, AFailedVideoModeEndsInitWithItsLine) {
  auto R = RunEmpty({"init", "-1", "-1", "16"}, Dummy);
  EXPECT_EQ(R.Status, 1);
  // The input states are made before the video mode is set, so they exist here although there is
  // no screen.
  EXPECT_EQ(R.Log, (Lines{"SDL_SetVideoMode failed", "no screen", "input states: keyboard"}));
}

TEST(PandoraProgram, TheShowCursorFlagShowsTheCursor) {
  TTempDir Dir;
  TChild P(EMPTY_PROGRAM, {"cursor"}, Dir.Path(), Dummy);
  // Before the handler is installed, SIGTERM would end the child by default with status 128 + 15 =
  // 143 and a cut log.
  ASSERT_TRUE(P.WaitUntilCaught(SIGTERM, WaitMs));
  kill(P.Pid(), SIGTERM);
  EXPECT_EQ(P.Wait(WaitMs), 0);
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log"))),
            (Lines{"Starting game", "init screen", "show mouse cursor", "engine init done", "enter main loop"}));
}

TEST(PandoraProgram, SIGTERMEndsTheLoopWithACompleteLogAndStatusZero) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild P(EMPTY_PROGRAM, {}, Dir.Path(), With(Dummy, Journal));
  ASSERT_TRUE(Journal.WaitFor(10, P)) << "the empty loop runs until it is told to stop";
  kill(P.Pid(), SIGTERM);
  EXPECT_EQ(P.Wait(WaitMs), 0);
  std::string Raw = ReadFile(Dir.File("output.log"));
  EXPECT_EQ(SplitLines(Raw), Started);
  EXPECT_EQ(P.Stdout(), Raw);
}

TEST(PandoraProgram, SIGINTEndsTheLoopWithACompleteLogAndStatusZero) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild P(EMPTY_PROGRAM, {}, Dir.Path(), With(Dummy, Journal));
  ASSERT_TRUE(Journal.WaitFor(10, P)) << "the frame loop runs";
  // TChild resets SIGINT to its default before execv, so this does not depend on how the test run
  // itself was started.
  kill(P.Pid(), SIGINT);
  EXPECT_EQ(P.Wait(WaitMs), 0);
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log"))), Started);
}

TEST(PandoraProgram, ASignalDuringStartUpEndsTheFirstFrame) {
  TTempDir Dir;
  TChild P(EMPTY_PROGRAM, {}, Dir.Path(), Dummy);
  ASSERT_TRUE(P.WaitUntilCaught(SIGTERM, WaitMs));
  kill(P.Pid(), SIGTERM);
  EXPECT_EQ(P.Wait(WaitMs), 0);
  // The request waits until events are pumped, so start-up is not cut short and even "enter main
  // loop" is logged.
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log"))), Started);
}

TEST(PandoraProgram, AnSIGINTIgnoredFromTheStartStaysIgnored) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  // An ignored signal stays ignored across execv, so the engine finds SIGINT ignored when it is
  // constructed and has to leave it so.
  TChild P(EMPTY_PROGRAM, {}, Dir.Path(), With(Dummy, Journal), /*IgnoreSigint=*/true);
  ASSERT_TRUE(Journal.WaitFor(10, P)) << "the frame loop runs";
  kill(P.Pid(), SIGINT);
  // Frames after the signal: a quit request it made would have been read.
  EXPECT_TRUE(Journal.WaitForMore(20, P));
  EXPECT_TRUE(P.Running());
  kill(P.Pid(), SIGTERM);
  EXPECT_EQ(P.Wait(WaitMs), 0);
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log"))), Started);
}

TEST(PandoraProgram, TheRealGameStartsTheEngineTheSameWay) {
  // Whatever the game's scene does without data/, its engine starts as above.
  TTempDir Dir;
  TChild P(GAME_PANDORA, {}, Dir.Path(), Dummy);
  // Gives the game up to 3000 * 10 ms, about 30 seconds, to end by itself. SIGTERM is sent only if
  // it still runs after that.
  for (int I = 0; I < 3000 && P.Running(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (P.Running()) kill(P.Pid(), SIGTERM);
  // Any exit status is accepted. Only a program that had to be killed fails.
  EXPECT_NE(P.Wait(WaitMs), -1);
  Lines Log = SplitLines(ReadFile(Dir.File("output.log")));
  ASSERT_GE(Log.size(), 4u);
  EXPECT_EQ(Lines(Log.begin(), Log.begin() + 4),
            (Lines{"Starting game", "init screen", "hide mouse cursor", "engine init done"}));
}
