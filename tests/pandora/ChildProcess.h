// A program started as a child that the test can signal while it runs.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestProcess.h"

class TChild {
public:
  // Starts Exe with Args in Dir; stdout to a file, stdin from /dev/null.
  // Env entries are "NAME=value"; IgnoreSigint starts it with SIGINT ignored,
  // as a background job of a non-interactive shell is.
  TChild(const std::string &Exe, const std::vector<std::string> &Args, const std::string &Dir,
         const std::vector<std::string> &Env, bool IgnoreSigint = false) {
    char OutTmpl[] = "/tmp/fwchild.XXXXXX";
    int OutFd = mkstemp(OutTmpl);
    if (OutFd < 0) throw std::runtime_error("mkstemp failed");
    FOutFile = OutTmpl;
    FPid = fork();
    if (FPid < 0) throw std::runtime_error("fork failed");
    if (FPid == 0) {
      if (chdir(Dir.c_str()) != 0) _exit(126);
      int In = open("/dev/null", O_RDONLY);
      dup2(OutFd, 1);
      dup2(In, 0);
      signal(SIGINT, IgnoreSigint ? SIG_IGN : SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      sigset_t None;
      sigemptyset(&None);
      sigprocmask(SIG_SETMASK, &None, nullptr);
      for (const auto &E : Env) putenv(const_cast<char *>(E.c_str()));
      std::vector<char *> Argv;
      Argv.push_back(const_cast<char *>(Exe.c_str()));
      for (const auto &A : Args) Argv.push_back(const_cast<char *>(A.c_str()));
      Argv.push_back(nullptr);
      execv(Exe.c_str(), Argv.data());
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
