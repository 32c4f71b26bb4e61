// The cost of one whole frame of the game's scene (clear, floor, caveman,
// spider, border, overlay, present) through the framework on the SDL engine,
// against the same frame drawn with plain SDL calls: the same blits from the
// same images and the same eight text renderings. Prints the ratio
// framework / direct, and the growth of the resident memory over 20,000 frames.
//
//   game-bench [--run-dir=DIR] [benchmark flags]
//
// DIR holds data/ (default: the working directory). SDL runs on its dummy
// video and audio drivers unless the environment names others.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

void BM_Frame(benchmark::State &State, void (*Frame)(bool)) {
  const bool WithOverlay = State.range(0) != 0;
  for (auto _ : State) Frame(WithOverlay);
}

BENCHMARK_CAPTURE(BM_Frame, framework, FrameworkFrame)
    ->ArgName("overlay")->Arg(1)->Arg(0)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Frame, direct, DirectFrame)
    ->ArgName("overlay")->Arg(1)->Arg(0)->Repetitions(9)->ReportAggregatesOnly(true);

// Both frames in turn, each timed on its own, so that whatever else the
// machine does weighs on both alike; the counter is the ratio of the sums.
void BM_Paired(benchmark::State &State) {
  using TClock = std::chrono::steady_clock;
  const bool WithOverlay = State.range(0) != 0;
  double FrameworkSum = 0, DirectSum = 0;
  for (auto _ : State) {
    auto T0 = TClock::now();
    FrameworkFrame(WithOverlay);
    auto T1 = TClock::now();
    DirectFrame(WithOverlay);
    auto T2 = TClock::now();
    const double F = std::chrono::duration<double>(T1 - T0).count();
    FrameworkSum += F;
    DirectSum += std::chrono::duration<double>(T2 - T1).count();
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

// Keeps the medians and prints the ratio once every run is in.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &Reports) override {
    ConsoleReporter::ReportRuns(Reports);
    for (const Run &R : Reports) {
      const std::string Name = R.run_name.function_name + "/" + R.run_name.args;
      if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median") Medians[Name] = R.GetAdjustedRealTime();
      auto Ratio = R.counters.find("ratio");
      if (Ratio != R.counters.end()) PairedRatios[Name] = Ratio->second.value;
      auto It = R.counters.find("rss_growth_KiB");
      if (It != R.counters.end()) RssGrowth = It->second.value;
    }
  }
  std::map<std::string, double> Medians;
  std::map<std::string, double> PairedRatios;
  double RssGrowth = -1;
};

int ArgC = 0;
char **ArgV = nullptr;

int Body() {
  SetEngine(new TfwEngine(false, false));
  Screen = GetEngine()->Init(320, 240, 16);
  if (!Screen) {
    fprintf(stderr, "game-bench: no screen\n");
    return 1;
  }
  try {
    Scene.Setup();
  } catch (const EfwError &E) {
    fprintf(stderr, "game-bench: the scene did not set up: %s\n", E.Message().c_str());
    return 1;
  }
  if (!OverlayFont || !SetUpDirect(static_cast<TfwSDLSurface *>(Screen)->SDLSurface())) {
    char Dir[4096];
    fprintf(stderr, "game-bench: assets missing under %s/data\n", getcwd(Dir, sizeof Dir) ? Dir : ".");
    return 1;
  }
  // Glyph caches filled and first renderings done before anything is timed.
  for (int I = 0; I < 50; ++I) {
    FrameworkFrame(true);
    DirectFrame(true);
  }

  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  printf("\nframework / direct SDL (target: at most 1.05)\n");
  for (const char *Overlay : {"overlay:1", "overlay:0"}) {
    const std::string Which = std::strcmp(Overlay, "overlay:1") == 0 ? "with overlay   " : "without overlay";
    auto F = Reporter.Medians.find(std::string("BM_Frame/framework/") + Overlay);
    auto D = Reporter.Medians.find(std::string("BM_Frame/direct/") + Overlay);
    auto P = Reporter.PairedRatios.find(std::string("BM_Paired/") + Overlay);
    if (F != Reporter.Medians.end() && D != Reporter.Medians.end())
      printf("  %s  medians %.1f us / %.1f us = %.3f", Which.c_str(), F->second / 1000.0, D->second / 1000.0,
             F->second / D->second);
    if (P != Reporter.PairedRatios.end())
      printf("   frame by frame %.3f%s", P->second, P->second <= 1.05 ? "" : "  (over the target)");
    printf("\n");
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine: its leak report at exit
  // tells instead.
  const char *Verdict = " (not telling under AddressSanitizer)";
#else
  const char *Verdict = Reporter.RssGrowth <= 1024 ? " (flat)" : " (growing: rendered texts not freed?)";
#endif
  if (Reporter.RssGrowth >= 0)
    printf("resident memory growth over 20,000 frames with overlay: %.0f KiB%s\n", Reporter.RssGrowth, Verdict);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // Our own flag first; Google Benchmark reads the rest.
  std::vector<char *> Rest;
  for (int I = 0; I < argc; ++I) {
    if (std::strncmp(argv[I], "--run-dir=", 10) == 0) {
      if (chdir(argv[I] + 10) != 0) {
        fprintf(stderr, "game-bench: cannot enter %s\n", argv[I] + 10);
        return 1;
      }
      continue;
    }
    Rest.push_back(argv[I]);
  }
  ArgC = static_cast<int>(Rest.size());
  ArgV = Rest.data();
  benchmark::Initialize(&ArgC, ArgV);
  if (benchmark::ReportUnrecognizedArguments(ArgC, ArgV)) return 1;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return fwRunProgram(Body);
}
