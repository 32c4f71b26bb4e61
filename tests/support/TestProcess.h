// Helpers for tests that work in a scratch folder or run a program as a child.
#pragma once

#include "TestFiles.h"

#if defined(_WIN32)
#include "TestProcessWin.h"
#else

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The emulator a cross build runs its programs under (qemu-user and its
// options), or none: the words to put in front of a program to start it.
inline std::vector<std::string> EmulatorWords() {
  std::vector<std::string> Words;
#ifdef FW_TEST_EMULATOR
  std::istringstream In(FW_TEST_EMULATOR);
  for (std::string W; In >> W;) Words.push_back(W);
#endif
  return Words;
}

inline bool UnderEmulator() { return !EmulatorWords().empty(); }

// A program started as a child that the test can signal while it runs.
class TChild {
public:
  // Starts Exe with Args in Dir; stdout to a file (or to StdoutTo when given),
  // stdin from /dev/null. Env entries are "NAME=value"; IgnoreSigint starts it
  // with SIGINT ignored, as a background job of a non-interactive shell is.
  TChild(const std::string &Exe, const std::vector<std::string> &Args, const std::string &Dir,
         const std::vector<std::string> &Env, bool IgnoreSigint = false, const std::string &StdoutTo = "") {
    char OutTmpl[] = "/tmp/fwchild.XXXXXX";
    int OutFd = mkstemp(OutTmpl);
    if (OutFd < 0) throw std::runtime_error("mkstemp failed");
    FOutFile = OutTmpl;
    std::vector<std::string> Words = EmulatorWords();
    Words.push_back(Exe);
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char *> Argv;
    for (auto &W : Words) Argv.push_back(const_cast<char *>(W.c_str()));
    Argv.push_back(nullptr);
    FPid = fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      if (chdir(Dir.c_str()) != 0) _exit(126);
      int In = open("/dev/null", O_RDONLY);
      if (!StdoutTo.empty()) {
        OutFd = open(StdoutTo.c_str(), O_WRONLY);
        if (OutFd < 0) _exit(126);
      }
      dup2(OutFd, 1);
      dup2(In, 0);
      signal(SIGINT, IgnoreSigint ? SIG_IGN : SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      sigset_t None;
      sigemptyset(&None);
      sigprocmask(SIG_SETMASK, &None, nullptr);
      for (const auto &E : Env) putenv(const_cast<char *>(E.c_str()));
      execvp(Argv[0], Argv.data());
      _exit(127);
    }
    close(OutFd);
  }

  ~TChild() {
    if (FPid > 0 && !FDone) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    unlink(FOutFile.c_str());
  }

  TChild(const TChild &) = delete;
  TChild &operator=(const TChild &) = delete;

  pid_t Pid() const { return FPid; }

  // Whether the child catches Sig (its SigCgt mask in /proc), within Ms.
  bool WaitUntilCaught(int Sig, int Ms) {
    for (int I = 0; I < Ms / 10; ++I) {
      if (Caught(Sig)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Caught(Sig);
  }

  // True while the child has not ended.
  bool Running() {
    if (FDone) return false;
    int St = 0;
    pid_t R = waitpid(FPid, &St, WNOHANG);
    if (R == FPid) Finish(St);
    return !FDone;
  }

  // The exit status (128 + signal for a signal), or -1 when it did not end
  // within Ms (it is killed then).
  int Wait(int Ms) {
    for (int I = 0; I < Ms / 10 && Running(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running()) {
      kill(FPid, SIGKILL);
      int St = 0;
      waitpid(FPid, &St, 0);
      FDone = true;
      return -1;
    }
    return FStatus;
  }

  std::string Stdout() const { return ReadFile(FOutFile); }

private:
  void Finish(int St) {
    FDone = true;
    FStatus = WIFEXITED(St) ? WEXITSTATUS(St) : 128 + WTERMSIG(St);
  }
  bool Caught(int Sig) {
    std::ifstream In("/proc/" + std::to_string(FPid) + "/status");
    std::string Line;
    while (std::getline(In, Line))
      if (Line.rfind("SigCgt:", 0) == 0) {
        unsigned long long Mask = std::strtoull(Line.c_str() + 7, nullptr, 16);
        return (Mask >> (Sig - 1)) & 1ull;
      }
    return false;
  }

  pid_t FPid = -1;
  bool FDone = false;
  int FStatus = -1;
  std::string FOutFile;
};

#endif  // !_WIN32

struct TRunResult {
  int Status = -1;  // exit status, or 128 + signal; -1 when it had to be killed
  std::string Stdout;
};

// Runs Exe with Args in Dir to its end (killed after a minute); stdout is
// caught outside Dir, which may be read-only, and stdin is /dev/null. Extra
// environment entries are "NAME=value".
inline TRunResult RunProgram(const std::string &Exe, const std::vector<std::string> &Args, const std::string &Dir,
                             const std::vector<std::string> &Env = {}) {
  TChild Child(Exe, Args, Dir, Env);
  TRunResult R;
  R.Status = Child.Wait(60000);
  R.Stdout = Child.Stdout();
  return R;
}
