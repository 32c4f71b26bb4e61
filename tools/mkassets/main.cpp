// mkassets: writes the game's eight asset files
// under <run folder>/data, the same bytes on every run.
//
//   mkassets --out RUNDIR --lame LAME --font TTF --font-licence FILE [--preview DIR]
//
// The images, the footstep and the music are made here from scratch; the
// music is encoded by Debian's lame with fixed options; the font is copied
// from Debian's fonts-liberation (Liberation Sans, the metrics of Arial)
// together with its licence. --preview also writes pictures of the scene
// and of the sprite sheets (BMP) into DIR, for looking at the assets.
#include "assets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &Path, const std::vector<uint8_t> &Bytes) {
  fs::create_directories(Path.parent_path());
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
  if (!Out)
    throw std::runtime_error("cannot write " + Path.string());
}

std::vector<uint8_t> readFile(const fs::path &Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + Path.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void run(const std::vector<std::string> &Args) {
  std::vector<char *> Argv;
  for (const std::string &A : Args)
    Argv.push_back(const_cast<char *>(A.c_str()));
  Argv.push_back(nullptr);
  pid_t Pid;
  const int Err = posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ);
  if (Err != 0)
    throw std::runtime_error("cannot start " + Args[0] + ": " + std::strerror(Err));
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR)
      throw std::runtime_error("waitpid failed");
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error(Args[0] + " failed");
}

// The music, synthesised and then encoded by lame: constant bit rate, no
// LAME/Xing tag and no ID3 tag, so the file holds nothing but the frames of
// this audio, the same on every run.
void writeMusic(const fs::path &Mp3, const std::string &Lame) {
  const fs::path Wav = fs::path(Mp3).replace_extension(".tmp.wav");
  writeFile(Wav, mk::encodeWav(mk::makeMusic(), 2, 22050));
  try {
    run({Lame, "--quiet", "--nohist", "-t", "--cbr", "-b", "64", "-m", "j", "-q", "2", "--noreplaygain",
         "--resample", "22.05", Wav.string(), Mp3.string()});
  } catch (...) {
    fs::remove(Wav);
    throw;
  }
  fs::remove(Wav);
}

void usage() {
  std::cerr << "usage: mkassets --out RUNDIR --lame LAME --font TTF --font-licence FILE [--preview DIR]\n";
}

} // namespace

int main(int argc, char **argv) {
  std::string Out, Lame, Font, Licence, Preview;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    auto Value = [&]() -> std::string {
      if (I + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++I];
    };
    if (A == "--out")
      Out = Value();
    else if (A == "--lame")
      Lame = Value();
    else if (A == "--font")
      Font = Value();
    else if (A == "--font-licence")
      Licence = Value();
    else if (A == "--preview")
      Preview = Value();
    else {
      usage();
      return 2;
    }
  }
  if (Out.empty() || Lame.empty() || Font.empty() || Licence.empty()) {
    usage();
    return 2;
  }
  try {
    const fs::path Data = fs::path(Out) / "data";
    const mk::Image Floor = mk::makeFloorTile();
    const mk::Image Border1 = mk::makeInnerBorder();
    const mk::Image Border2 = mk::makeOuterBorder();
    const mk::Image Caveman = mk::makeCavemanSheet();
    const mk::Image Spider = mk::makeSpiderSheet();
    writeFile(Data / "images" / "floor1.bmp", mk::encodeBmp(Floor));
    writeFile(Data / "images" / "broder01.bmp", mk::encodeBmp(Border1));
    writeFile(Data / "images" / "broder02.bmp", mk::encodeBmp(Border2));
    writeFile(Data / "images" / "caveman.bmp", mk::encodeBmp(Caveman));
    writeFile(Data / "images" / "red_spider_all.bmp", mk::encodeBmp(Spider));
    writeFile(Data / "sound" / "steps.wav", mk::encodeWav(mk::makeFootstep(), 1, 22050));
    writeMusic(Data / "music" / "prologue.mp3", Lame);
    writeFile(Data / "font" / "arial.ttf", readFile(Font));
    writeFile(Data / "font" / "LICENSE", readFile(Licence));
    if (!Preview.empty()) {
      const fs::path P(Preview);
      writeFile(P / "scene.bmp",
                mk::encodeBmp(mk::composeScene(Floor, Border1, Border2, Caveman, Spider, 0, true, true)));
      writeFile(P / "scene_unclipped.bmp",
                mk::encodeBmp(mk::composeScene(Floor, Border1, Border2, Caveman, Spider, 64, false, false)));
    }
  } catch (const std::exception &E) {
    std::cerr << "mkassets: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
