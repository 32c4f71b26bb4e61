// The program spine as a whole process: start-up, frame loop, shut-down order,
// the log on disk, standard output and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestProcess.h"

#if defined(FW_TARGET_WINDOWS)
static const std::string LineEnd = "\r\n";
static const bool EchoesStdout = false;
#else
static const std::string LineEnd = "\n";
// Whether log lines also go to standard output in this build; the tests choose their expectations
// by it.
static const bool EchoesStdout = true;
#endif

using Lines = std::vector<std::string>;

struct TSpineRun {
  TRunResult Result;
  std::string RawLog;
  Lines Log;
};

// Runs the spine program in Dir, where it writes output.log, and collects its exit result and the
// log, both raw and split into lines. Each test passes a fresh directory, so runs cannot see each
// other's log.
static TSpineRun RunSpine(const std::string &Mode, const TTempDir &Dir) {
  TSpineRun R;
  R.Result = RunProgram(SPINE_PROGRAM, {Mode}, Dir.Path());
  R.RawLog = ReadFile(Dir.File("output.log"));
  R.Log = SplitLines(R.RawLog, LineEnd);
  return R;
}

// Exit procedures run in reverse order of registration. The engine goes last, and its destructor
// already finds the global engine null, which is what the last line's wording shows.
static const Lines ShutDown = {"exit procedure 2", "exit procedure 1", "engine destroyed, global cleared"};

static Lines Concat(std::initializer_list<Lines> Parts) {
  Lines All;
  for (const auto &P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

TEST(Spine, AQuitEndsTheLoopAndShutsDownInOrder) {
  TTempDir Dir;
  auto R = RunSpine("quit", Dir);
  EXPECT_EQ(R.Result.Status, 0);
  Lines Frame = {"draw", "update", "move"};
  // The spine engine sets its quit after three frames, hence three rounds of draw, update and move
  // between start-up and shut-down.
  EXPECT_EQ(R.Log, Concat({{"Starting game", "init screen", "enter main loop"}, Frame, Frame, Frame, ShutDown}));
  // The file holds nothing but whole lines with the build's line end.
  EXPECT_EQ(R.RawLog.size() >= LineEnd.size() && R.RawLog.compare(R.RawLog.size() - LineEnd.size(), LineEnd.size(), LineEnd) == 0, true);
  if (EchoesStdout)
    EXPECT_EQ(R.Result.Stdout, R.RawLog);
  else
    EXPECT_EQ(R.Result.Stdout, "");
}

TEST(Spine, TheOverlayPointRunsOnlyWhenTheSceneHasAnOverlay) {
  TTempDir Dir;
  auto R = RunSpine("overlay", Dir);
  EXPECT_EQ(R.Result.Status, 0);
  // The range below reads up to index 6, so a shorter log must stop the test here.
  ASSERT_GE(R.Log.size(), 7u);
  // The first three lines are the start-up messages, so index 3 begins the first frame; the
  // overlay comes between draw and update.
  EXPECT_EQ(Lines(R.Log.begin() + 3, R.Log.begin() + 7), (Lines{"draw", "overlay", "update", "move"}));
}

TEST(Spine, FailuresOfTheBodyEndWithStatusOneAfterTheFullShutDown) {
  // Neither run reaches the main loop. Without a screen the body ends after asking for one; in the
  // other run Setup throws a division error, whose text is logged before the shut-down. The exit
  // procedures appear in both because the engine's Init registers them before it tries for the
  // screen.
  struct Case {
    const char *Mode;
    Lines Log;
  } Cases[] = {
      {"noscreen", Concat({{"Starting game", "init screen"}, ShutDown})},
      {"error", Concat({{"Starting game", "init screen", "Division by zero"}, ShutDown})},
  };
  for (const auto &C : Cases) {
    TTempDir Dir;
    auto R = RunSpine(C.Mode, Dir);
    EXPECT_EQ(R.Result.Status, 1) << C.Mode;
    EXPECT_EQ(R.Log, C.Log) << C.Mode;
  }
}

TEST(Spine, AnErrorOfAnotherTypeIsReportedAfterTheShutDown) {
  TTempDir Dir;
  auto R = RunSpine("unhandled", Dir);
  EXPECT_NE(R.Result.Status, 0);
  // Status 1 stands for a failure that the body handles itself. A std::logic_error is not one of
  // those: its text is missing from the log and shows up only in the captured output, though the
  // shut-down still runs in full.
  EXPECT_NE(R.Result.Status, 1);
  EXPECT_EQ(R.Log, Concat({{"Starting game", "init screen"}, ShutDown}));
  EXPECT_NE(R.Result.Stdout.find("not a system error"), std::string::npos) << R.Result.Stdout;
}

TEST(Spine, ALongLogIsCompleteAfterExit) {
  TTempDir Dir;
  auto R = RunSpine("blocks", Dir);
  EXPECT_EQ(R.Result.Status, 0);
  // More than 512 bytes means that the log went past two 256-byte blocks, so its last lines reach
  // the disk only if the rest is written at close.
  ASSERT_GT(R.RawLog.size(), 512u);
  EXPECT_EQ(R.Log.back(), ShutDown.back());
  // Setup writes these lines, and it runs after "init screen" and before "enter main loop", so the
  // first one has index 2.
  EXPECT_EQ(R.Log[2], "line 0 of a log that grows in blocks");
}

TEST(Spine, ALogThatCannotBeCreatedStopsTheProgramBeforeTheBody) {
  TTempDir Dir;
  // A directory that already has the log's name makes creating the file fail, even for root.
  ASSERT_EQ(mkdir(Dir.File("output.log").c_str(), 0755), 0);
  auto R = RunProgram(SPINE_PROGRAM, {"quit"}, Dir.Path());
  EXPECT_NE(R.Status, 0);
  EXPECT_NE(R.Stdout.find("output.log"), std::string::npos) << R.Stdout;
  EXPECT_NE(R.Stdout.find("Is a directory"), std::string::npos) << R.Stdout;
  EXPECT_EQ(R.Stdout.find("Starting game"), std::string::npos) << R.Stdout;
}

TEST(Spine, AWorkingDirectoryThatIsNotWritableStopsTheProgram) {
  // Permission bits do not hold root back, so the log would be created and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TTempDir Dir;
  // Mode 0555 still lets the program enter and read the directory but not create a file in it.
  ASSERT_EQ(chmod(Dir.Path().c_str(), 0555), 0);
  auto R = RunProgram(SPINE_PROGRAM, {"quit"}, Dir.Path());
  EXPECT_NE(R.Status, 0);
  EXPECT_NE(R.Stdout.find("output.log"), std::string::npos) << R.Stdout;
  EXPECT_NE(R.Stdout.find("Permission denied"), std::string::npos) << R.Stdout;
}

TEST(Spine, AStandardOutputThatCannotBeWrittenAtExitFailsLikeAnyLogWrite) {
  // The quit's few lines wait in stdio's buffer until the end; on /dev/full
  // writing them out is the first write that fails.
  TTempDir Dir;
  // Started through TChild so that standard output can be pointed at /dev/full, where writes fail
  // for lack of space.
  TChild P(SPINE_PROGRAM, {"quit"}, Dir.Path(), {}, false, "/dev/full");
  int Status = P.Wait(60000);
  Lines Frame = {"draw", "update", "move"};
  EXPECT_EQ(SplitLines(ReadFile(Dir.File("output.log")), LineEnd),
            Concat({{"Starting game", "init screen", "enter main loop"}, Frame, Frame, Frame, ShutDown}))
      << "the file is complete whatever standard output does";
  if (EchoesStdout) {
    // The exit status must report the lost output even though the log file itself is complete.
    EXPECT_NE(Status, 0);
    EXPECT_NE(Status, -1);
  } else {
    EXPECT_EQ(Status, 0) << "nothing goes to standard output";
  }
}
