#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestProcess.h"
#include "fwLogging.h"
#include "fwRuntime.h"

#if defined(FW_TARGET_WINDOWS)
static const std::string LineEnd = "\r\n";
#else
static const std::string LineEnd = "\n";
#endif

static long SizeOnDisk(const std::string &Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 ? static_cast<long>(St.st_size) : -1;
}

class Logging : public ::testing::Test {
protected:
  TTempDir Dir;
  TChangeDir Cd{Dir.Path()};
  std::string LogPath = Dir.File("output.log");
  void TearDown() override {
    if (Logger) fwLoggingShutdown();
  }
};

TEST_F(Logging, FileGrowsInWholeBlocksAndIsCompleteAfterClose) {
  fwLoggingStartup();
  EXPECT_EQ(SizeOnDisk(LogPath), 0);
  std::string Expected;
  // 30 lines of 20 bytes: the disk sees 0, then 256, then 512 bytes.
  for (int I = 0; I < 30; ++I) {
    std::string Msg = "message number " + std::to_string(100 + I);
    Msg.resize(20 - LineEnd.size(), '.');
    Log(Msg);
    Expected += Msg + LineEnd;
    long Size = SizeOnDisk(LogPath);
    EXPECT_EQ(Size % 256, 0) << "after line " << I;
    // A full buffer waits for the next text before it is written.
    EXPECT_EQ(Size, static_cast<long>(((Expected.size() - 1) / 256) * 256)) << "after line " << I;
  }
  fwLoggingShutdown();
  EXPECT_EQ(ReadFile(LogPath), Expected);
}

TEST_F(Logging, LinesAreTheMessagesUnchanged) {
  fwLoggingStartup();
  Log("init screen");
  Log("");
  Log("two\nlines");
  std::string Long(700, 'x');
  Log(Long);
  fwLoggingShutdown();
  EXPECT_EQ(ReadFile(LogPath), "init screen" + LineEnd + LineEnd + "two\nlines" + LineEnd + Long + LineEnd);
}

TEST_F(Logging, EveryStartEmptiesTheLog) {
  fwLoggingStartup();
  Log("first run");
  fwLoggingShutdown();
  fwLoggingStartup();
  Log("second run");
  fwLoggingShutdown();
  EXPECT_EQ(ReadFile(LogPath), "second run" + LineEnd);
}

TEST_F(Logging, ALogThatCannotBeCreatedRaisesTheInputOutputError) {
  ASSERT_EQ(mkdir(LogPath.c_str(), 0755), 0);
  try {
    fwLoggingStartup();
    FAIL() << "no error";
  } catch (const EInOutError &E) {
    std::string Msg = E.what();
    EXPECT_NE(Msg.find("output.log"), std::string::npos) << Msg;
    EXPECT_NE(Msg.find("Is a directory"), std::string::npos) << Msg;
  }
  EXPECT_EQ(Logger, nullptr);
}

TEST_F(Logging, AFailingWriteRaisesWhenTheBufferOverflowsAndAtClose) {
  // Writes to /dev/full fail with "no space left on device".
  ASSERT_EQ(symlink("/dev/full", LogPath.c_str()), 0);
  fwLoggingStartup();
  Log("fits into the buffer");
  EXPECT_THROW(Log(std::string(300, 'y')), EInOutError);
  Log("more");
  EXPECT_THROW(fwLoggingShutdown(), EInOutError);
  EXPECT_EQ(Logger, nullptr);
}
