// The Windows engine on real SDL (dummy video and audio drivers): start-up
// order and log, the window's mode, Escape as the one quit key, the close
// request that does nothing, and the music-finished hook.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fwLogging.h"
#include "fwPlattform.h"

// ---------------------------------------------------------------------------
// SDL_SetVideoMode seen from the test: the engine's call lands here, is noted
// and goes on to SDL's own, unless the test wants the mode to fail.

namespace {
struct TVideoModeCall {
  int Width = -1, Height = -1, Bpp = -1;
  Uint32 Flags = 0;
  int Count = 0;
};
TVideoModeCall LastVideoMode;
bool FailVideoMode = false;
}  // namespace

extern "C" SDL_Surface *SDL_SetVideoMode(int Width, int Height, int Bpp, Uint32 Flags) {
  LastVideoMode = {Width, Height, Bpp, Flags, LastVideoMode.Count + 1};
  if (FailVideoMode) {
    SDL_SetError("test: no video mode");
    return nullptr;
  }
  using TReal = SDL_Surface *(*)(int, int, int, Uint32);
  static TReal Real = reinterpret_cast<TReal>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
  return Real ? Real(Width, Height, Bpp, Flags) : nullptr;
}

namespace {

// An engine of the Windows build that counts music-finished notices.
class TCountingEngine : public TfwSDLEngine {
public:
  using TfwSDLEngine::TfwSDLEngine;
  void MusicFinished() override { ++MusicFinishedCount; }
  std::atomic<int> MusicFinishedCount{0};
};

// Each test runs in a fresh folder with its own "output.log", the framework's
// start-up done and SDL on its dummy drivers, and ends with the framework's
// shut-down order: at-exit procedures, the global engine, the log.
class WindowsEngine : public ::testing::Test {
protected:
  void SetUp() override {
    char Template[] = "/tmp/windows_engine_XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    ASSERT_NE(getcwd(OldDir, sizeof OldDir), nullptr);
    ASSERT_EQ(chdir(Dir.c_str()), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LastVideoMode = {};
    FailVideoMode = false;
    fwLoggingStartup();
    fwCustomEngineStartup();
  }

  void TearDown() override {
    Finish();
    if (chdir(OldDir) != 0) ADD_FAILURE() << "cannot return to " << OldDir;
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
  }

  // Makes the engine the global one, as the program does before Init.
  template <class TEngine = TfwEngine>
  TEngine *MakeEngine(bool ShowCursor = false) {
    auto *Engine = new TEngine(false, ShowCursor);
    SetEngine(Engine);
    return Engine;
  }

  // The screen object outlives the engine, which never frees it: the program
  // keeps it to the end, and so does the test.
  static TfwCESurface *Keep(TfwCESurface *Screen) {
    // Never destroyed, so the leak check at exit still finds them.
    static auto *Screens = new std::vector<TfwCESurface *>;
    if (Screen) Screens->push_back(Screen);
    return Screen;
  }

  // Shuts down as the program does at exit and answers the log's bytes.
  std::string Finish() {
    if (!Finished) {
      Finished = true;
      fwRunExitProcs();
      fwCustomEngineShutdown();
      fwLoggingShutdown();
    }
    std::ifstream In(Dir + "/output.log", std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    return Bytes.str();
  }

  static std::string Lines(const std::vector<std::string> &L) {
    std::string S;
    for (const auto &Line : L) S += Line + "\r\n";
    return S;
  }

  std::string Dir;
  char OldDir[4096] = {};
  bool Finished = false;
};

// ---------------------------------------------------------------------------
// Init

class WindowsEngineInit : public WindowsEngine, public ::testing::WithParamInterface<int> {};

TEST_P(WindowsEngineInit, OpensA320By240WindowAt16BitsWithTheDoubleBufferedFlags) {
  TfwEngine *Engine = MakeEngine();
  Mix_VolumeMusic(100);

  TfwCESurface *Screen = Keep(Engine->Init(320, 240, GetParam()));

  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Screen, Engine->Screen());
  EXPECT_TRUE(Screen->IsValid());
  EXPECT_EQ(LastVideoMode.Count, 1);
  EXPECT_EQ(LastVideoMode.Width, 320);
  EXPECT_EQ(LastVideoMode.Height, 240);
  EXPECT_EQ(LastVideoMode.Bpp, 16) << "whatever Init is asked";
  EXPECT_EQ(LastVideoMode.Flags, 0x60000101u);
  EXPECT_EQ(Engine->VideoFlags(), 0x60000101u);
  SDL_Surface *Video = SDL_GetVideoSurface();
  ASSERT_NE(Video, nullptr);
  EXPECT_EQ(Engine->Screen()->SDLSurface(), Video);
  EXPECT_EQ(Video->format->BitsPerPixel, 16);
  EXPECT_EQ(Video->w, 320);
  EXPECT_EQ(Video->h, 240);
  EXPECT_EQ(Video->clip_rect.x, 0);
  EXPECT_EQ(Video->clip_rect.y, 0);
  EXPECT_EQ(Video->clip_rect.w, 320);
  EXPECT_EQ(Video->clip_rect.h, 240);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), Uint32(SDL_INIT_AUDIO | SDL_INIT_VIDEO));
  EXPECT_NE(Engine->VideoInfo(), nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // The keyboard input states, owned by the engine.
  EXPECT_NE(dynamic_cast<TfwSDLInputStates *>(Engine->InputStates), nullptr);
  // The mixer at its start-up volumes.
  int Frequency = 0, Channels = 0;
  Uint16 Format = 0;
  ASSERT_EQ(Mix_QuerySpec(&Frequency, &Format, &Channels), 1);
  EXPECT_EQ(Frequency, 22050);
  EXPECT_EQ(Format, AUDIO_S16LSB);
  EXPECT_EQ(Channels, 2);
  EXPECT_EQ(Mix_VolumeMusic(-1), 25);
  EXPECT_EQ(Mix_Volume(0, -1), 37);
  EXPECT_EQ(Mix_Volume(-1, -1), 37);
  EXPECT_FALSE(Engine->QuitRequested());

  EXPECT_EQ(Finish(), Lines({"hide mouse cursor", "engine init done"}));
  // The at-exit procedure shut SDL down.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

INSTANTIATE_TEST_SUITE_P(Bpp, WindowsEngineInit, ::testing::Values(16, 32, 8, 0));

TEST_F(WindowsEngine, ShowsTheCursorWhenAskedTo) {
  TfwEngine *Engine = MakeEngine(true);
  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(Finish(), Lines({"show mouse cursor", "engine init done"}));
}

TEST_F(WindowsEngine, GoesOnWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  TfwEngine *Engine = MakeEngine();
  Mix_VolumeMusic(100);

  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);

  EXPECT_NE(SDL_GetVideoSurface(), nullptr);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 100) << "no volume is set without a device";
  EXPECT_NE(Engine->InputStates, nullptr);
  EXPECT_EQ(Finish(), Lines({"audio not initialized", "hide mouse cursor", "engine init done"}));
}

TEST_F(WindowsEngine, StopsWhenSDLCannotStart) {
  setenv("SDL_VIDEODRIVER", "nonexistent", 1);
  TfwEngine *Engine = MakeEngine();

  EXPECT_EQ(Engine->Init(320, 240, 16), nullptr);

  EXPECT_EQ(Engine->InputStates, nullptr);
  EXPECT_EQ(Engine->Screen(), nullptr);
  EXPECT_EQ(LastVideoMode.Count, 0);
  EXPECT_FALSE(Engine->QuitRequested());
  EXPECT_EQ(Finish(), Lines({"sdl not initialized"}));
}

TEST_F(WindowsEngine, StopsWhenTheVideoModeFails) {
  FailVideoMode = true;
  TfwEngine *Engine = MakeEngine();

  EXPECT_EQ(Engine->Init(320, 240, 16), nullptr);

  EXPECT_EQ(Engine->Screen(), nullptr);
  EXPECT_EQ(LastVideoMode.Count, 1);
  // SDL, the mixer and the input states stay.
  EXPECT_NE(Engine->InputStates, nullptr);
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Finish(), Lines({"SDL_SetVideoMode failed"}));
}

// ---------------------------------------------------------------------------
// Quit keys

struct TKeyCase {
  const char *Name;
  int Key;
  bool Quits;
};

void PrintTo(const TKeyCase &C, std::ostream *Out) { *Out << C.Name; }

class WindowsEngineKeys : public WindowsEngine, public ::testing::WithParamInterface<TKeyCase> {};

// The key is pressed as the frame loop sees it: pumped, then the input update.
TEST_P(WindowsEngineKeys, OnlyEscapeRaisesTheQuitRequestAfterTheInputUpdate) {
  const TKeyCase &C = GetParam();
  TfwEngine *Engine = MakeEngine();
  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);
  Engine->PumpEvents();
  Engine->UpdateInput();
  ASSERT_FALSE(Engine->QuitFlag());

  // The dummy driver's key array is SDL's own; writing it is pressing the key.
  Uint8 *Keys = SDL_GetKeyState(nullptr);
  Keys[C.Key] = 1;
  Engine->PumpEvents();
  Engine->UpdateInput();
  EXPECT_EQ(Engine->QuitFlag(), C.Quits) << "raised by UpdateInput itself";
  EXPECT_EQ(Engine->QuitRequested(), C.Quits);

  // Released: the request stays as it is.
  Keys[C.Key] = 0;
  Engine->PumpEvents();
  Engine->UpdateInput();
  EXPECT_EQ(Engine->QuitRequested(), C.Quits);
  EXPECT_EQ(Engine->QuitRequested(), C.Quits);
}

TEST_P(WindowsEngineKeys, OnlyEscapeRaisesTheQuitRequestBeforeTheNextFrame) {
  const TKeyCase &C = GetParam();
  TfwEngine *Engine = MakeEngine();
  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);
  // Pressed after the frame's input update: QuitRequested sees it on its own.
  Engine->PumpEvents();
  Engine->UpdateInput();
  SDL_GetKeyState(nullptr)[C.Key] = 1;
  EXPECT_EQ(Engine->QuitRequested(), C.Quits);
  SDL_GetKeyState(nullptr)[C.Key] = 0;
  EXPECT_EQ(Engine->QuitRequested(), C.Quits);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowsEngineKeys,
                         ::testing::Values(TKeyCase{"Escape", SDLK_ESCAPE, true},
                                           TKeyCase{"e", SDLK_e, false},  // quits the handheld build only
                                           TKeyCase{"Up", SDLK_UP, false},
                                           TKeyCase{"Left", SDLK_LEFT, false},
                                           TKeyCase{"Return", SDLK_RETURN, false}),
                         [](const ::testing::TestParamInfo<TKeyCase> &I) { return std::string(I.param.Name); });

TEST_F(WindowsEngine, AWindowCloseRequestDoesNothing) {
  TfwEngine *Engine = MakeEngine();
  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);
  SDL_Event Quit;
  std::memset(&Quit, 0, sizeof Quit);
  Quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&Quit), 0);
  for (int Frame = 0; Frame < 3; ++Frame) {
    Engine->PumpEvents();
    Engine->UpdateInput();
    EXPECT_FALSE(Engine->QuitRequested());
  }
  // Nobody took it from the queue.
  SDL_Event Peeked;
  EXPECT_EQ(SDL_PeepEvents(&Peeked, 1, SDL_PEEKEVENT, SDL_QUITMASK), 1);
}

TEST_F(WindowsEngine, QuitRequestedWithoutInputStatesAnswersTheFlag) {
  TfwEngine *Engine = MakeEngine();
  EXPECT_EQ(Engine->InputStates, nullptr);
  EXPECT_FALSE(Engine->QuitRequested());
  Engine->UpdateInput();
  EXPECT_FALSE(Engine->QuitRequested());
}

// ---------------------------------------------------------------------------
// Music-finished hook

// A short WAV of silence at the mixer's own format.
void WriteSilence(const std::string &Name, int Frames) {
  std::FILE *F = std::fopen(Name.c_str(), "wb");
  ASSERT_NE(F, nullptr);
  auto U32 = [&](uint32_t V) { std::fwrite(&V, 4, 1, F); };
  auto U16 = [&](uint16_t V) { std::fwrite(&V, 2, 1, F); };
  uint32_t DataBytes = static_cast<uint32_t>(Frames) * 4;
  std::fwrite("RIFF", 1, 4, F);
  U32(36 + DataBytes);
  std::fwrite("WAVEfmt ", 1, 8, F);
  U32(16);
  U16(1);  // PCM
  U16(2);
  U32(22050);
  U32(22050 * 4);
  U16(4);
  U16(16);
  std::fwrite("data", 1, 4, F);
  U32(DataBytes);
  std::vector<char> Zeros(DataBytes, 0);
  std::fwrite(Zeros.data(), 1, Zeros.size(), F);
  std::fclose(F);
}

TEST_F(WindowsEngine, TheEndOfTheMusicReachesTheGlobalEngine) {
  auto *Engine = MakeEngine<TCountingEngine>();
  ASSERT_NE(Keep(Engine->Init(320, 240, 16)), nullptr);
  WriteSilence("short.wav", 2205);  // 0.1 s
  Mix_Music *Music = Mix_LoadMUS("short.wav");
  ASSERT_NE(Music, nullptr) << Mix_GetError();
  ASSERT_EQ(Mix_PlayMusic(Music, 1), 0) << Mix_GetError();

  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Engine->MusicFinishedCount == 0 && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Engine->MusicFinishedCount, 1);
  Mix_FreeMusic(Music);
}

TEST_F(WindowsEngine, MusicFinishedHookTellsWhateverEngineIsGlobal) {
  MusicFinishedHook();  // no global engine: nothing
  auto *Engine = MakeEngine<TCountingEngine>();
  MusicFinishedHook();
  EXPECT_EQ(Engine->MusicFinishedCount, 1);
  SetEngine(nullptr);
  MusicFinishedHook();
  EXPECT_EQ(Engine->MusicFinishedCount, 1);
  delete Engine;
}

}  // namespace
