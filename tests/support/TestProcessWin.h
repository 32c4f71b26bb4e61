// The helpers of TestProcess.h on the Windows API, for the Windows build's
// suite run under wine: scratch folders, a changed working directory, and
// child programs run to their end.
#pragma once

#include "TestFiles.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The framework has its own DrawText.
#undef DrawText

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Linux calls some tests make that have no Windows counterpart: they fail
// (a symbolic link) or say there is no root (ownership checks).
inline int symlink(const char *, const char *) {
  errno = ENOSYS;
  return -1;
}
inline unsigned geteuid() { return 1000; }
inline int mkdir(const char *Path, int) { return _mkdir(Path); }
inline int setenv(const char *Name, const char *Value, int Overwrite) {
  if (!Overwrite && std::getenv(Name)) return 0;
  return _putenv_s(Name, Value);
}
inline int unsetenv(const char *Name) { return _putenv_s(Name, ""); }
inline char *mkdtemp(char *Template) {
  if (_mktemp_s(Template, std::strlen(Template) + 1) != 0 || _mkdir(Template) != 0) return nullptr;
  return Template;
}
// The C run time knows no SIGHUP: a number it rejects, so a test of it fails
// visibly (and is left out under wine).
#ifndef SIGHUP
#define SIGHUP 1
#endif
inline const char *strsignal(int Sig) {
  switch (Sig) {
    case SIGINT: return "Interrupt";
    case SIGTERM: return "Terminated";
    case SIGHUP: return "Hangup";
    default: return "Unknown signal";
  }
}
// Only the query of a signal's handler, as the C run time keeps it.
struct sigaction {
  void (*sa_handler)(int);
};
inline int sigaction(int Sig, const struct sigaction *, struct sigaction *Old) {
  void (*Cur)(int) = std::signal(Sig, SIG_IGN);
  std::signal(Sig, Cur);
  if (Old) Old->sa_handler = Cur;
  return Cur == SIG_ERR ? -1 : 0;
}

// A program started as a child; standard output goes to a file, standard
// input is NUL. Env entries "NAME=value" are added to this process's own.
class TChild {
public:
  // IgnoreSigint has no counterpart here; StdoutTo names an existing file
  // (or device) to write standard output to instead.
  TChild(const std::string &Exe, const std::vector<std::string> &Args, const std::string &Dir,
         const std::vector<std::string> &Env, bool = false, const std::string &StdoutTo = "") {
    TTempDir &Out = OutDir();
    FOutFile = Out.File("stdout." + std::to_string(++Serial()));
    SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
    HANDLE OutH = StdoutTo.empty()
                      ? CreateFileA(FOutFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Sa, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : CreateFileA(StdoutTo.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa,
                                    OPEN_EXISTING, 0, nullptr);
    HANDLE InH = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa, OPEN_EXISTING, 0,
                             nullptr);
    if (OutH == INVALID_HANDLE_VALUE || InH == INVALID_HANDLE_VALUE) throw std::runtime_error("no stdout file");
    std::string Cmd = Quote(Exe);
    for (const auto &A : Args) Cmd += " " + Quote(A);
    std::vector<char> Block;
    for (const char *E = GetEnvironmentStringsA(); *E; E += std::strlen(E) + 1) Block.insert(Block.end(), E, E + std::strlen(E) + 1);
    for (const auto &E : Env) Block.insert(Block.end(), E.c_str(), E.c_str() + E.size() + 1);
    Block.push_back('\0');
    STARTUPINFOA Si{};
    Si.cb = sizeof Si;
    Si.dwFlags = STARTF_USESTDHANDLES;
    Si.hStdInput = InH;
    Si.hStdOutput = OutH;
    Si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::vector<char> CmdBuf(Cmd.begin(), Cmd.end());
    CmdBuf.push_back('\0');
    BOOL Ok = CreateProcessA(nullptr, CmdBuf.data(), nullptr, nullptr, TRUE, 0, Block.data(), Dir.c_str(), &Si,
                             &FInfo);
    CloseHandle(OutH);
    CloseHandle(InH);
    if (!Ok) throw std::runtime_error("CreateProcess failed for " + Exe);
  }
  ~TChild() {
    if (!FDone) {
      TerminateProcess(FInfo.hProcess, 1);
      WaitForSingleObject(FInfo.hProcess, INFINITE);
    }
    CloseHandle(FInfo.hProcess);
    CloseHandle(FInfo.hThread);
    DeleteFileA(FOutFile.c_str());
  }
  TChild(const TChild &) = delete;
  TChild &operator=(const TChild &) = delete;

  bool Running() {
    if (FDone) return false;
    if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_OBJECT_0) Finish();
    return !FDone;
  }
  // The exit status, or -1 when it did not end within Ms (it is ended then).
  int Wait(int Ms) {
    if (!FDone && WaitForSingleObject(FInfo.hProcess, Ms) == WAIT_OBJECT_0) Finish();
    if (!FDone) {
      TerminateProcess(FInfo.hProcess, 1);
      WaitForSingleObject(FInfo.hProcess, INFINITE);
      FDone = true;
      return -1;
    }
    return FStatus;
  }
  std::string Stdout() const { return ReadFile(FOutFile); }

private:
  static std::string Quote(const std::string &S) { return "\"" + S + "\""; }
  static TTempDir &OutDir() {
    static TTempDir Dir;
    return Dir;
  }
  static unsigned &Serial() {
    static unsigned N = 0;
    return N;
  }
  void Finish() {
    DWORD Code = 0;
    GetExitCodeProcess(FInfo.hProcess, &Code);
    FStatus = static_cast<int>(Code);
    FDone = true;
  }
  PROCESS_INFORMATION FInfo{};
  bool FDone = false;
  int FStatus = -1;
  std::string FOutFile;
};

