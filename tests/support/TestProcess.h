// Helpers for tests that work in a scratch folder or run a program as a child.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed afterwards.
class TTempDir {
public:
  TTempDir() {
    std::string Tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/fwtest.XXXXXX";
    std::vector<char> Buf(Tmpl.begin(), Tmpl.end());
    Buf.push_back('\0');
    if (!mkdtemp(Buf.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Buf.data();
  }
  ~TTempDir() {
    std::string Cmd = "chmod -R u+rwx '" + FPath + "' 2>/dev/null; rm -rf '" + FPath + "'";
    if (std::system(Cmd.c_str()) != 0) {
    }
  }
  const std::string &Path() const { return FPath; }
  std::string File(const std::string &Name) const { return FPath + "/" + Name; }

private:
  std::string FPath;
};

// Changes the working directory for the lifetime of the object.
class TChangeDir {
public:
  explicit TChangeDir(const std::string &Dir) {
    char Buf[4096];
    if (!getcwd(Buf, sizeof Buf)) throw std::runtime_error("getcwd failed");
    FOld = Buf;
    if (chdir(Dir.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~TChangeDir() {
    if (chdir(FOld.c_str()) != 0) {
    }
  }

private:
  std::string FOld;
};

inline std::string ReadFile(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

inline std::vector<std::string> SplitLines(const std::string &Text, const std::string &LineEnd = "\n") {
  std::vector<std::string> Lines;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find(LineEnd, Pos);
    if (End == std::string::npos) {
      Lines.push_back(Text.substr(Pos));
      break;
    }
    Lines.push_back(Text.substr(Pos, End - Pos));
    Pos = End + LineEnd.size();
  }
  return Lines;
}

struct TRunResult {
  int Status = -1;  // exit status, or 128 + signal
  std::string Stdout;
};

// Runs Exe with Args in Dir; stdout goes to a file that is read back, stdin is
// /dev/null. Extra environment entries are "NAME=value".
inline TRunResult RunProgram(const std::string &Exe, const std::vector<std::string> &Args, const std::string &Dir,
                             const std::vector<std::string> &Env = {}) {
  // Standard output is caught outside Dir, which may be read-only.
  char OutTmpl[] = "/tmp/fwstdout.XXXXXX";
  int OutFd = mkstemp(OutTmpl);
  if (OutFd < 0) throw std::runtime_error("mkstemp failed");
  std::string OutFile = OutTmpl;
  pid_t Pid = fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  if (Pid == 0) {
    if (chdir(Dir.c_str()) != 0) _exit(126);
    int In = open("/dev/null", O_RDONLY);
    if (In < 0) _exit(126);
    dup2(OutFd, 1);
    dup2(In, 0);
    for (const auto &E : Env) putenv(const_cast<char *>(E.c_str()));
    std::vector<char *> Argv;
    Argv.push_back(const_cast<char *>(Exe.c_str()));
    for (const auto &A : Args) Argv.push_back(const_cast<char *>(A.c_str()));
    Argv.push_back(nullptr);
    execv(Exe.c_str(), Argv.data());
    _exit(127);
  }
  close(OutFd);
  int WStatus = 0;
  waitpid(Pid, &WStatus, 0);
  TRunResult R;
  R.Status = WIFEXITED(WStatus) ? WEXITSTATUS(WStatus) : 128 + WTERMSIG(WStatus);
  R.Stdout = ReadFile(OutFile);
  unlink(OutFile.c_str());
  return R;
}
