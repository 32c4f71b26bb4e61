// Portable file helpers of the tests: a scratch folder, a changed working
// directory, a whole file read, text split into lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#endif

// A fresh folder under the system's temporary directory (TMPDIR if set),
// removed with all it holds afterwards, even the parts a test made read-only.
class TTempDir {
public:
  TTempDir() {
    const char *Env = std::getenv("TMPDIR");
    std::string Root = Env && *Env ? Env : std::filesystem::temp_directory_path().string();
#if defined(_WIN32)
    // No mkdtemp: a name of this process's own, the next one if it is taken.
    static unsigned Serial = 0;
    for (int Try = 0; Try < 1000 && FPath.empty(); ++Try) {
      std::string P = Root + "/fwtest." + std::to_string(_getpid()) + "." + std::to_string(++Serial);
      std::error_code Ec;
      if (std::filesystem::create_directory(P, Ec)) FPath = P;
    }
    if (FPath.empty()) throw std::runtime_error("no scratch folder");
    for (char &C : FPath)
      if (C == '\\') C = '/';
#else
    std::string Tmpl = Root + "/fwtest.XXXXXX";
    std::vector<char> Buf(Tmpl.begin(), Tmpl.end());
    Buf.push_back('\0');
    if (!mkdtemp(Buf.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Buf.data();
#endif
  }
  ~TTempDir() {
    MakeRemovable(FPath);
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempDir(const TTempDir &) = delete;
  TTempDir &operator=(const TTempDir &) = delete;

  const std::string &Path() const { return FPath; }
  std::string File(const std::string &Name) const { return FPath + "/" + Name; }

private:
  // Gives the owner back what removal needs: a folder it can list, enter and
  // change (a read-only file, on Windows). Links are not followed.
  static void MakeRemovable(const std::filesystem::path &Dir) {
    namespace fs = std::filesystem;
    std::error_code Ec;
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ec);
    for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
      std::error_code EntryEc;
      fs::file_type Type = It->symlink_status(EntryEc).type();
      if (Type == fs::file_type::directory)
        MakeRemovable(It->path());
      else if (Type == fs::file_type::regular)
        fs::permissions(It->path(), fs::perms::owner_write, fs::perm_options::add, EntryEc);
    }
  }

  std::string FPath;
};

// Changes the working directory for the lifetime of the object.
class TChangeDir {
public:
  explicit TChangeDir(const std::string &Dir) : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(Dir);
  }
  ~TChangeDir() {
    std::error_code Ec;
    std::filesystem::current_path(FOld, Ec);
  }

private:
  std::filesystem::path FOld;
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

