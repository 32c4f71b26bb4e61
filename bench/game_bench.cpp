// The cost of one whole frame of the game's scene (clear, floor, caveman,
// spider, border, overlay, present) through the framework on the SDL engine,
// against the same frame drawn with plain SDL calls: the same blits from the
// same images and the same eight text renderings.
//
//   game-bench [--run-dir=DIR] [--instruction-frames=N] [benchmark flags]
//
// Two measurements of the ratio framework / direct, with and without the
// overlay, and a verdict on the larger ratio against 1.05:
//  - time: both frames timed side by side in one run, in turns, so whatever
//    else the machine does weighs on both alike;
//  - instructions (where valgrind was found when this was built): the program
//    runs itself again under callgrind, counting the instructions of N frames
//    (default 100) of each side. The count is the same run after run, so the
//    verdict goes by it when it is there.
// Also the growth of the resident memory over 20,000 frames.
//
// DIR holds data/ (default: the working directory). SDL runs on its dummy
// video and audio drivers unless the environment names others.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if defined(FW_BENCH_VALGRIND) && !defined(__SANITIZE_ADDRESS__)
#define FW_BENCH_INSTRUCTIONS 1
#include <valgrind/callgrind.h>
#endif

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "fwLogging.h"
#include "fwPlattform.h"
#include "uGameLoop.h"
#include "uScene.h"

namespace {

// ---------------------------------------------------------------------------
// The frame through the framework, as the program's loop runs it up to the
// presentation.

TGameScene Scene;

void FrameworkFrame(bool WithOverlay) {
  DrawTicks = GetEngine()->GetTicks();
  GetEngine()->ClearScreen(0);
  Scene.Draw();
  DrawTicks = GetEngine()->GetTicks() - DrawTicks;
  if (WithOverlay && Scene.HasOverlay()) {
    FrameTicks = GetEngine()->GetTicks() - FrameTicks;
    Scene.Overlay();
  }
  FrameTicks = GetEngine()->GetTicks();
  GetEngine()->ShowFrame(Screen, true);
}

// ---------------------------------------------------------------------------
// The same frame with SDL alone.

struct TBlit {
  SDL_Surface *Image;
  SDL_Rect Src;  // w 0: the whole image
  int16_t X, Y;
};

struct TDirect {
  SDL_Surface *Screen = nullptr;
  SDL_Surface *Floor = nullptr, *Border1 = nullptr, *Border2 = nullptr, *Caveman = nullptr, *Spider = nullptr;
  TTF_Font *Font = nullptr;
  std::vector<TBlit> Blits;
  uint32_t DrawTicks = 0, FrameTicks = 0;
} Direct;

SDL_Surface *LoadImage(const char *File) {
  SDL_Surface *Loaded = IMG_Load(File);
  if (!Loaded) return nullptr;
  SDL_SetColorKey(Loaded, SDL_SRCCOLORKEY, SDL_MapRGB(Loaded->format, 255, 0, 255));
  SDL_Surface *Converted = SDL_DisplayFormat(Loaded);
  SDL_FreeSurface(Loaded);
  return Converted;
}

void AddWhole(SDL_Surface *Image, int X, int Y) {
  Direct.Blits.push_back(TBlit{Image, SDL_Rect{0, 0, 0, 0}, int16_t(X), int16_t(Y)});
}

bool SetUpDirect(SDL_Surface *ScreenSurface) {
  Direct.Screen = ScreenSurface;
  Direct.Floor = LoadImage(FloorFile);
  Direct.Border1 = LoadImage(Border1File);
  Direct.Border2 = LoadImage(Border2File);
  Direct.Caveman = LoadImage(CavemanFile);
  Direct.Spider = LoadImage(SpiderFile);
  if (!TTF_WasInit()) TTF_Init();
  Direct.Font = TTF_OpenFont(FontFile, 14);
  if (!Direct.Floor || !Direct.Border1 || !Direct.Border2 || !Direct.Caveman || !Direct.Spider || !Direct.Font)
    return false;

  // The floor's ten by ten cells at the start, less the four of the hole.
  const int HW = Direct.Floor->w / 2, HH = Direct.Floor->h / 2;
  for (int A = 0; A <= 9; ++A)
    for (int B = 0; B <= 9; ++B)
      if (!((A == 4 || A == 5) && (B == 4 || B == 5))) AddWhole(Direct.Floor, 160 - HW + (B - A) * HW, (A + B) * HH);
  // The caveman's standing pose with its feet at world (80, 80), the spider's
  // first frame at (132, 100): screen (X - Y, (X + Y) / 2) around column 160.
  Direct.Blits.push_back(TBlit{Direct.Caveman, SDL_Rect{280, 748, 40, 44}, int16_t(160 + 0 - 20), int16_t(80 - 44)});
  Direct.Blits.push_back(TBlit{Direct.Spider, SDL_Rect{0, 1296, 36, 36}, int16_t(160 + 32 - 18), int16_t(116 - 36)});
  // The diamond border from its top at (160, -16).
  const int AX = 160, AY = -16;
  for (int K = 0; K < 10; ++K) {
    AddWhole(Direct.Border2, AX - 64 - 16 * K, AY + 8 * K);
    AddWhole(Direct.Border1, AX - 32 - 16 * K, AY + 8 * K);
    AddWhole(Direct.Border1, AX + 16 * K, AY + 8 * K);
    AddWhole(Direct.Border2, AX + 32 + 16 * K, AY + 8 * K);
  }
  for (int K = 0; K < 9; ++K) {
    AddWhole(Direct.Border2, AX - 192 + 16 * K, AY + 89 + 8 * K);
    AddWhole(Direct.Border1, AX - 160 + 16 * K, AY + 80 + 8 * K);
    AddWhole(Direct.Border1, AX + 128 - 16 * K, AY + 80 + 8 * K);
    AddWhole(Direct.Border2, AX + 160 - 16 * K, AY + 89 + 8 * K);
  }
  AddWhole(Direct.Border2, AX - 48, AY + 161);
  AddWhole(Direct.Border1, AX - 16, AY + 152);
  AddWhole(Direct.Border2, AX + 16, AY + 161);
  AddWhole(Direct.Border2, AX - 32, AY + 169);
  AddWhole(Direct.Border2, AX, AY + 169);
  AddWhole(Direct.Border2, AX - 16, AY + 177);
  return true;
}

void DirectText(int X, int Y, const char *Text) {
  SDL_Color White = {255, 255, 255, 255};
  SDL_Surface *Rendered = TTF_RenderText_Blended(Direct.Font, Text, White);
  if (!Rendered) return;
  SDL_Rect D = {int16_t(X), int16_t(Y), 0, 0};
  SDL_BlitSurface(Rendered, nullptr, Direct.Screen, &D);
  SDL_FreeSurface(Rendered);
}

void DirectFrame(bool WithOverlay) {
  Direct.DrawTicks = SDL_GetTicks();
  SDL_FillRect(Direct.Screen, nullptr, 0);
  for (const TBlit &B : Direct.Blits) {
    SDL_Rect D = {B.X, B.Y, 0, 0};
    SDL_Rect S = B.Src;
    SDL_BlitSurface(B.Image, S.w ? &S : nullptr, Direct.Screen, &D);
  }
  Direct.DrawTicks = SDL_GetTicks() - Direct.DrawTicks;
  if (WithOverlay) {
    Direct.FrameTicks = SDL_GetTicks() - Direct.FrameTicks;
    char Line[64];
    snprintf(Line, sizeof Line, "Draw  %u", unsigned(Direct.DrawTicks));
    DirectText(10, 200, Line);
    snprintf(Line, sizeof Line, "Frame %u", unsigned(Direct.FrameTicks));
    DirectText(10, 215, Line);
    DirectText(80, 200, "Map X 0");
    DirectText(80, 215, "Map Y 0");
    DirectText(160, 200, "Player X 80");
    DirectText(160, 215, "Player Y 80");
    DirectText(240, 200, "Screen X -20");
    DirectText(240, 215, "Screen Y 36");
  }
  Direct.FrameTicks = SDL_GetTicks();
  SDL_Flip(Direct.Screen);
}

// ---------------------------------------------------------------------------

// Both frames in turn, each timed on its own, so that whatever else the
// machine does weighs on both alike; which goes first alternates, so neither
// gains from the caches the other leaves warm. The iteration time is the
// framework's frame; the counters are the direct frame and the ratio of the
// sums. (Two separate runs, one per side, were tried before: their medians
// moved by a half between two runs on a busy machine.)
void BM_Paired(benchmark::State &State) {
  using TClock = std::chrono::steady_clock;
  const bool WithOverlay = State.range(0) != 0;
  double FrameworkSum = 0, DirectSum = 0;
  bool FrameworkFirst = true;
  for (auto _ : State) {
    auto T0 = TClock::now();
    (FrameworkFirst ? FrameworkFrame : DirectFrame)(WithOverlay);
    auto T1 = TClock::now();
    (FrameworkFirst ? DirectFrame : FrameworkFrame)(WithOverlay);
    auto T2 = TClock::now();
    const double First = std::chrono::duration<double>(T1 - T0).count();
    const double Second = std::chrono::duration<double>(T2 - T1).count();
    const double F = FrameworkFirst ? First : Second;
    FrameworkSum += F;
    DirectSum += FrameworkFirst ? Second : First;
    FrameworkFirst = !FrameworkFirst;
    State.SetIterationTime(F);
  }
  State.counters["direct_us"] = benchmark::Counter(DirectSum * 1e6 / double(State.iterations()));
  State.counters["ratio"] = benchmark::Counter(DirectSum > 0 ? FrameworkSum / DirectSum : 0);
}
BENCHMARK(BM_Paired)->ArgName("overlay")->Arg(1)->Arg(0)->UseManualTime()->MinTime(2.0);

long ResidentKiB() {
  long Pages = 0, Resident = 0;
  FILE *F = fopen("/proc/self/statm", "r");
  if (!F) return 0;
  if (fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
  fclose(F);
  return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 20,000 frames with the overlay: its eight text surfaces a frame must all be
// freed, so the resident memory stays where the first thousand frames left it.
void BM_ManyFrames(benchmark::State &State) {
  for (int I = 0; I < 1000; ++I) FrameworkFrame(true);
  const long Before = ResidentKiB();
  for (auto _ : State) FrameworkFrame(true);
  State.counters["rss_growth_KiB"] = double(ResidentKiB() - Before);
}
BENCHMARK(BM_ManyFrames)->Iterations(20000);

// Keeps the paired ratios and the memory growth for the summary.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &Reports) override {
    ConsoleReporter::ReportRuns(Reports);
    for (const Run &R : Reports) {
      const std::string Name = R.run_name.function_name + "/" + R.run_name.args;
      auto Ratio = R.counters.find("ratio");
      auto Direct = R.counters.find("direct_us");
      if (Ratio != R.counters.end() && Direct != R.counters.end())
        Paired[Name] = TPair{R.GetAdjustedRealTime() / 1000.0, Direct->second.value, Ratio->second.value};
      auto It = R.counters.find("rss_growth_KiB");
      if (It != R.counters.end()) RssGrowth = It->second.value;
    }
  }
  struct TPair {
    double FrameworkUs, DirectUs, Ratio;
  };
  std::map<std::string, TPair> Paired;
  double RssGrowth = -1;
};

const double Target = 1.05;
const char *const Settings[] = {"overlay:1", "overlay:0"};

const char *SettingName(const std::string &Setting) {
  return Setting == "overlay:1" ? "with overlay   " : "without overlay";
}

// What the verdict goes by: the larger ratio of the steadiest measurement.
struct TVerdict {
  double Ratio = 0;
  std::string What;
  void Consider(double R, const std::string &Measurement, const std::string &Setting) {
    if (R > Ratio) {
      Ratio = R;
      What = Measurement + ", " + (Setting == "overlay:1" ? "with overlay" : "without overlay");
    }
  }
};

TVerdict TimeVerdict, InstructionVerdict;

bool SetUpScene() {
  SetEngine(new TfwEngine(false, false));
  Screen = GetEngine()->Init(320, 240, 16);
  if (!Screen) {
    fprintf(stderr, "game-bench: no screen\n");
    return false;
  }
  try {
    Scene.Setup();
  } catch (const EfwError &E) {
    fprintf(stderr, "game-bench: the scene did not set up: %s\n", E.Message().c_str());
    return false;
  }
  if (!OverlayFont || !SetUpDirect(static_cast<TfwSDLSurface *>(Screen)->SDLSurface())) {
    char Dir[4096];
    fprintf(stderr, "game-bench: assets missing under %s/data\n", getcwd(Dir, sizeof Dir) ? Dir : ".");
    return false;
  }
  // Glyph caches filled and first renderings done before anything is measured.
  for (int I = 0; I < 50; ++I) {
    FrameworkFrame(true);
    DirectFrame(true);
  }
  return true;
}

int Body() {
  if (!SetUpScene()) return 1;

  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  printf("\nframework / direct SDL, time: both frames timed side by side in one run\n");
  for (const char *Setting : Settings) {
    auto P = Reporter.Paired.find(std::string("BM_Paired/") + Setting);
    if (P == Reporter.Paired.end()) continue;
    printf("  %s  %7.1f us / %7.1f us = %.3f%s\n", SettingName(Setting), P->second.FrameworkUs, P->second.DirectUs,
           P->second.Ratio, P->second.Ratio <= Target ? "" : "  (over 1.05)");
    TimeVerdict.Consider(P->second.Ratio, "time", Setting);
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine: its leak report at exit
  // tells instead.
  const char *Growth = " (not telling under AddressSanitizer)";
#else
  const char *Growth = Reporter.RssGrowth <= 1024 ? " (flat)" : " (growing: rendered texts not freed?)";
#endif
  if (Reporter.RssGrowth >= 0)
    printf("resident memory growth over 20,000 frames with overlay: %.0f KiB%s\n", Reporter.RssGrowth, Growth);
  fflush(stdout);
  return 0;
}

#if defined(FW_BENCH_INSTRUCTIONS)

int InstructionFrames = 100;

// Under callgrind, started with its instrumentation off: counts the
// instructions of InstructionFrames frames of each side, each count dumped
// on its own ("<side> <setting>"). Only the main thread's counts tell: the
// mixer's thread runs on its own clock.
int CountingBody() {
  if (!SetUpScene()) return 1;
  CALLGRIND_START_INSTRUMENTATION;
  for (const char *Setting : Settings) {
    const bool WithOverlay = std::strcmp(Setting, "overlay:1") == 0;
    for (const char *Side : {"framework", "direct"}) {
      void (*Frame)(bool) = std::strcmp(Side, "framework") == 0 ? FrameworkFrame : DirectFrame;
      Frame(WithOverlay);  // the first frame after a switch pays for callgrind's own start
      CALLGRIND_ZERO_STATS;
      for (int I = 0; I < InstructionFrames; ++I) Frame(WithOverlay);
      // Named: the request's macro keeps only the pointer past this statement.
      const std::string Name = std::string(Side) + " " + Setting;
      CALLGRIND_DUMP_STATS_AT(Name.c_str());
    }
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  return 0;
}

// The main thread's instruction totals of the dumps in Dir, by trigger.
std::map<std::string, double> ReadDumps(const std::string &Dir) {
  std::map<std::string, double> Totals;
  DIR *D = opendir(Dir.c_str());
  if (!D) return Totals;
  while (dirent *E = readdir(D)) {
    const std::string Name = E->d_name;
    // Thread 1 is the main thread: "<base>.<part>-01".
    if (Name.size() < 3 || Name.compare(Name.size() - 3, 3, "-01") != 0) continue;
    std::ifstream In(Dir + "/" + Name);
    std::string Line, Trigger;
    double Total = -1;
    while (std::getline(In, Line)) {
      const std::string Prefix = "desc: Trigger: Client Request: ";
      if (Line.rfind(Prefix, 0) == 0) Trigger = Line.substr(Prefix.size());
      if (Line.rfind("summary: ", 0) == 0) Total = std::atof(Line.c_str() + 9);
    }
    if (!Trigger.empty() && Total >= 0) Totals[Trigger] = Total;
  }
  closedir(D);
  return Totals;
}

// Runs this program again under callgrind and prints its counts a frame.
void CountInstructions() {
  char Exe[4096];
  const ssize_t Len = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
  char Tmpl[] = "/tmp/game-bench.XXXXXX";
  if (Len <= 0 || !mkdtemp(Tmpl)) {
    printf("\ninstructions: not counted (no scratch folder)\n");
    return;
  }
  Exe[Len] = '\0';
  const std::string Dir = Tmpl;
  const std::string Out = "--callgrind-out-file=" + Dir + "/callgrind.out";
  const std::string Frames = "--instructions=" + std::to_string(InstructionFrames);
  printf("\ncounting instructions under callgrind (%d frames a side)...\n", InstructionFrames);
  fflush(stdout);
  const pid_t Pid = fork();
  if (Pid == 0) {
    // Its log and its console output are of no interest here.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execl(FW_BENCH_VALGRIND, FW_BENCH_VALGRIND, "--tool=callgrind", "--instr-atstart=no", "--separate-threads=yes",
          Out.c_str(), "--log-file=/dev/null", Exe, Frames.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int Status = 0;
  const bool Ran = Pid > 0 && waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  const std::map<std::string, double> Totals = Ran ? ReadDumps(Dir) : std::map<std::string, double>{};
  std::error_code Ec;
  std::filesystem::remove_all(Dir, Ec);
  printf("framework / direct SDL, instructions a frame (callgrind, main thread)\n");
  bool Any = false;
  for (const char *Setting : Settings) {
    auto F = Totals.find(std::string("framework ") + Setting);
    auto D = Totals.find(std::string("direct ") + Setting);
    if (F == Totals.end() || D == Totals.end() || D->second <= 0) continue;
    const double FM = F->second / InstructionFrames / 1e6, DM = D->second / InstructionFrames / 1e6;
    printf("  %s  %7.3f M  / %7.3f M  = %.3f%s\n", SettingName(Setting), FM, DM, FM / DM,
           FM / DM <= Target ? "" : "  (over 1.05)");
    InstructionVerdict.Consider(FM / DM, "instructions", Setting);
    Any = true;
  }
  if (!Any) printf("  not counted: valgrind %s\n", Ran ? "left no counts" : "did not run to its end");
}

#endif

}  // namespace

int main(int argc, char **argv) {
  // Our own flags first; Google Benchmark reads the rest.
  std::vector<char *> Rest;
  bool Counting = false;
  int Frames = 100;
  for (int I = 0; I < argc; ++I) {
    if (std::strncmp(argv[I], "--run-dir=", 10) == 0) {
      if (chdir(argv[I] + 10) != 0) {
        fprintf(stderr, "game-bench: cannot enter %s\n", argv[I] + 10);
        return 1;
      }
      continue;
    }
    if (std::strncmp(argv[I], "--instruction-frames=", 21) == 0) {
      Frames = std::atoi(argv[I] + 21);
      continue;
    }
    // The run under callgrind that CountInstructions starts.
    if (std::strncmp(argv[I], "--instructions=", 15) == 0) {
      Counting = true;
      Frames = std::max(1, std::atoi(argv[I] + 15));
      continue;
    }
    Rest.push_back(argv[I]);
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#if defined(FW_BENCH_INSTRUCTIONS)
  InstructionFrames = Frames;
  if (Counting) return fwRunProgram(CountingBody);
#else
  if (Counting) return 1;
#endif
  int ArgC = static_cast<int>(Rest.size());
  char **ArgV = Rest.data();
  benchmark::Initialize(&ArgC, ArgV);
  if (benchmark::ReportUnrecognizedArguments(ArgC, ArgV)) return 1;
  const int Status = fwRunProgram(Body);
  if (Status != 0) return Status;

  const TVerdict *Verdict = &TimeVerdict;
#if defined(FW_BENCH_INSTRUCTIONS)
  // The log of the run under callgrind replaces this run's, which is closed.
  if (Frames > 0) CountInstructions();
  if (InstructionVerdict.Ratio > 0) Verdict = &InstructionVerdict;
#elif defined(__SANITIZE_ADDRESS__)
  (void)Frames;
  printf("\ninstructions: not counted (valgrind does not run a program built with AddressSanitizer)\n");
#else
  (void)Frames;
  printf("\ninstructions: not counted (no valgrind when this benchmark was built)\n");
#endif
  if (Verdict->Ratio <= 0) {
    printf("\nverdict: nothing measured\n");
    return 1;
  }
#if defined(__SANITIZE_ADDRESS__)
  const char *Build = " (a sanitizer build: the instrumented code's figures, not the game's)";
#else
  const char *Build = "";
#endif
  printf("\nverdict: framework / direct SDL = %.3f (%s, the larger of both settings): %s%s\n", Verdict->Ratio,
         Verdict->What.c_str(), Verdict->Ratio <= Target ? "within 1.05" : "OVER 1.05", Build);
  return 0;
}
