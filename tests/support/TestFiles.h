// Portable file helpers of the tests: a changed working directory, a whole
// file read, text split into lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

