#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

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

// Points this process's standard output at Path (or at the descriptor Fd)
// for the object's lifetime.
class TStdoutTo {
public:
  explicit TStdoutTo(const char *Path) : TStdoutTo(open(Path, O_WRONLY)) {}
  explicit TStdoutTo(int Fd) {
    std::fflush(stdout);
    FSaved = dup(1);
    if (Fd >= 0) {
      dup2(Fd, 1);
      close(Fd);
    }
  }
  ~TStdoutTo() {
    std::fflush(stdout);
    std::clearerr(stdout);
    dup2(FSaved, 1);
    close(FSaved);
  }

private:
  int FSaved;
};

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

TEST_F(Logging, AnExactlyFullBlockWaitsForTheNextText) {
  fwLoggingStartup();
  // Two lines that fill the 256 bytes exactly, then one more.
  const std::string A(100 - LineEnd.size(), 'a'), B(156 - LineEnd.size(), 'b');
  Log(A);
  Log(B);
  EXPECT_EQ(SizeOnDisk(LogPath), 0) << "a full buffer is written only when the next text arrives";
  Log("c");
  EXPECT_EQ(SizeOnDisk(LogPath), 256);
  EXPECT_EQ(ReadFile(LogPath), A + LineEnd + B + LineEnd);
  fwLoggingShutdown();
  EXPECT_EQ(ReadFile(LogPath), A + LineEnd + B + LineEnd + "c" + LineEnd);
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

TEST_F(Logging, AFailedWriteOfStandardOutputRaisesAndLeavesTheLineOutOfTheFile) {
  fwLoggingStartup();
  Log("before");
  // Longer than stdio's buffer, so that it reaches the device at once.
  const std::string Long(64 * 1024, 'z');
  {
    TStdoutTo Full("/dev/full");
#if defined(FW_TARGET_WINDOWS)
    EXPECT_NO_THROW(Log(Long)) << "nothing goes to standard output";
#else
    try {
      Log(Long);
      FAIL() << "no error";
    } catch (const EInOutError &E) {
      EXPECT_NE(std::string(E.what()).find("standard output"), std::string::npos) << E.what();
    }
#endif
  }
  Log("after");
  fwLoggingShutdown();
#if defined(FW_TARGET_WINDOWS)
  EXPECT_EQ(ReadFile(LogPath), "before" + LineEnd + Long + LineEnd + "after" + LineEnd);
#else
  EXPECT_EQ(ReadFile(LogPath), "before" + LineEnd + "after" + LineEnd);
#endif
}

#if !defined(FW_TARGET_WINDOWS)
namespace {
std::atomic<int> SignalsCaught{0};
extern "C" void CountSignal(int) { ++SignalsCaught; }

// Whether thread Tid sleeps writing to a full pipe.
bool BlockedWritingAPipe(pid_t Tid) {
  std::string Wchan = ReadFile("/proc/self/task/" + std::to_string(Tid) + "/wchan");
  const std::string End = "pipe_write";
  return Wchan.size() >= End.size() && Wchan.compare(Wchan.size() - End.size(), End.size(), End) == 0;
}
}  // namespace

// Each signal the programs end on: a log write it interrupted would cut the
// complete log they promise short.
class LoggingQuitSignal : public Logging, public ::testing::WithParamInterface<int> {};

TEST_P(LoggingQuitSignal, DuringABlockedWriteOfStandardOutputLosesNothing) {
  const int Sig = GetParam();
  // A handler as the SDL engine installs its quit handlers: calls it
  // interrupts are not restarted.
  struct sigaction Act, Old;
  std::memset(&Act, 0, sizeof Act);
  Act.sa_handler = CountSignal;
  sigemptyset(&Act.sa_mask);
  ASSERT_EQ(sigaction(Sig, &Act, &Old), 0);
  SignalsCaught = 0;

  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Writer = static_cast<pid_t>(syscall(SYS_gettid));
  const pthread_t WriterThread = pthread_self();
  // Four times over the pipe's room: the writes block, and a signal comes
  // each time they do; then everything is read.
  const std::string Long(256 * 1024, 'q');
  std::string Read;
  int Sent = 0;
  std::thread Reader([&] {
    for (int I = 0; I < 2000 && Sent < 5; ++I) {
      if (BlockedWritingAPipe(Writer)) {
        pthread_kill(WriterThread, Sig);
        ++Sent;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char Buf[65536];
    ssize_t N;
    while ((N = read(Pipe[0], Buf, sizeof Buf)) > 0) Read.append(Buf, static_cast<size_t>(N));
  });

  fwLoggingStartup();
  {
    TStdoutTo ToPipe(Pipe[1]);
    EXPECT_NO_THROW(Log(Long));
    std::fflush(stdout);
  }  // the pipe's last writer is gone: the reader sees its end
  Reader.join();
  close(Pipe[0]);
  sigaction(Sig, &Old, nullptr);
  fwLoggingShutdown();

  EXPECT_GT(Sent, 1) << "the write was seen blocked";
  EXPECT_GT(SignalsCaught.load(), 0) << "the signals were delivered once the write was done";
  EXPECT_TRUE(Read == Long + LineEnd) << "read " << Read.size() << " bytes of " << Long.size() + 1;
  EXPECT_EQ(ReadFile(LogPath), Long + LineEnd);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoggingQuitSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &Info) {
                           return std::string("SIG") + sigabbrev_np(Info.param);
                         });
#endif
