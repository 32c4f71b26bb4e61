// TfwCustomSDLEngine on real SDL (dummy drivers): the loaders, colours,
// volumes, clock, the shared start-up steps the platform engines call, and
// the quit request raised by SIGINT, SIGTERM and SIGHUP.
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "SdlTestSupport.h"
#include "TestEngine.h"

namespace {

// Steps.QuitProc is set to CountingQuitProc, so this counter rises once for each registered copy
// that fwRunExitProcs runs; ExitProcsRegistered reads it.
int QuitProcCalls = 0;
void CountingQuitProc() { ++QuitProcCalls; }
// Atomic because SDL_mixer calls the music-finished hook from its audio thread while the test
// thread polls the count.
std::atomic<int> HookCalls{0};
void CountingHook() { ++HookCalls; }

// An engine with a platform part made of the shared steps.
class TProbeEngine : public TfwCustomSDLEngine {
public:
  using TfwCustomSDLEngine::TfwCustomSDLEngine;
  // Init copies this and the two flag fields into the steps, so a test must change them before it
  // calls Init. Left as constructed, the start logs only its cursor line and "engine init done".
  TfwSDLInitLines Lines;
  uint32_t InitFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO;
  // In SDL's values this is 0x1 + 0x100 + 0x20000000 + 0x40000000 = 0x60000101, the number that
  // VideoFlags is checked against.
  uint32_t Flags = SDL_HWSURFACE | SDL_HWACCEL | SDL_HWPALETTE | SDL_DOUBLEBUF;
  int Created = 0;
  int Finished = 0;

  // Called from within the start-up steps; the count shows whether a start got that far. It stays
  // 0 when SDL itself cannot start.
  TfwCEInputStates *CreateInputStates() override {
    ++Created;
    return new TfwCEInputStates();
  }
  // The third argument, the colour depth, is ignored here: the 16 that the tests pass has no
  // effect, and the depth of the screen is settled inside InitSDL.
  TfwCESurface *Init(int32_t Width, int32_t Height, int32_t) override {
    TfwSDLInitSteps Steps{};
    Steps.SDLInitFlags = InitFlags;
    Steps.VideoFlags = Flags;
    Steps.QuitProc = CountingQuitProc;
    Steps.MusicFinishedHook = CountingHook;
    Steps.Lines = Lines;
    TfwCESurface *Screen = InitSDL(Width, Height, Steps);
    // Only a successful start leaves a screen to keep; after a failed video mode InitSDL returns
    // null and nothing is added.
    if (Screen) KeptScreens().push_back(Screen);
    return Screen;
  }
  void MusicFinished() override { ++Finished; }
};

// The texts are matched to the steps by position, so their order matters. The audio text is logged
// only when audio opens, and the last one only when the video mode is set.
const TfwSDLInitLines CaanooLike = {"sdl initialized",  "adding input events",     "input events created",
                                    "audio initialized", "SDL_GetVideoInfo called", "SDL_SetVideoMode called"};

using Lines = std::vector<std::string>;

// The engine starts SDL itself.
class EngineInit : public TSdlTest {
protected:
  // This one flag also keeps the fixture from opening video and audio, since SetUp asks for it
  // before both.
  EngineInit() { FStartSDL = false; }
  // The base goes first because it makes the folder and the log. Exit procedures left by earlier
  // tests are then run off before the counter is zeroed, as they may count too, and TakeLog drops
  // whatever was logged up to here.
  void SetUp() override {
    TSdlTest::SetUp();
    fwRunExitProcs();
    QuitProcCalls = 0;
    TakeLog();
  }
  // Exit procedures run while the log and the scratch folder still exist; the base then takes both
  // away.
  void TearDown() override {
    fwRunExitProcs();
    TSdlTest::TearDown();
  }
  // The at-exit procedures registered since SetUp.
  int ExitProcsRegistered() {
    // The count is found by really running the procedures, not by looking at a list, so the tests
    // ask for it last. Only registrations of CountingQuitProc show up in it.
    QuitProcCalls = 0;
    fwRunExitProcs();
    return QuitProcCalls;
  }
};

// SDL is started by the fixture; the engine is only constructed.
class Engine : public TSdlTest {};

}  // namespace

// ---------------------------------------------------------------------------
// Start-up steps

TEST_F(EngineInit, ANormalStartOpensA16BitScreenAndLogsTwoLines) {
  TProbeEngine E(false, false);
  TfwCESurface *Screen = E.Init(320, 240, 16);
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Screen, E.Screen());
  EXPECT_TRUE(Screen->IsValid());
  SDL_Surface *S = E.Screen()->SDLSurface();
  EXPECT_EQ(S, SDL_GetVideoSurface());
  EXPECT_EQ(S->w, 320);
  EXPECT_EQ(S->h, 240);
  EXPECT_EQ(S->format->BitsPerPixel, 16);
  EXPECT_EQ(S->clip_rect.x, 0);
  EXPECT_EQ(S->clip_rect.w, 320);
  EXPECT_EQ(S->clip_rect.h, 240);
  EXPECT_EQ(E.VideoFlags(), 0x60000101u);
  EXPECT_NE(E.VideoInfo(), nullptr);
  EXPECT_EQ(E.Created, 1);
  EXPECT_NE(E.InputStates, nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_EQ(Mix_VolumeMusic(-1), 25);
  // A volume of -1 only queries. Channel -1 gives the average over all channels, so one single
  // channel is asked as well.
  EXPECT_EQ(Mix_Volume(-1, -1), 37);
  EXPECT_EQ(Mix_Volume(5, -1), 37);
  int Freq = 0, Chan = 0;
  Uint16 Fmt = 0;
  ASSERT_NE(Mix_QuerySpec(&Freq, &Fmt, &Chan), 0);
  EXPECT_EQ(Freq, 22050);
  EXPECT_EQ(Fmt, AUDIO_S16LSB);
  EXPECT_EQ(Chan, 2);
  EXPECT_EQ(TakeLog(), (Lines{"hide mouse cursor", "engine init done"}));
  EXPECT_EQ(ExitProcsRegistered(), 1);
}

TEST_F(EngineInit, TheShowCursorFlagShowsTheCursor) {
  TProbeEngine E(false, true);
  ASSERT_NE(E.Init(320, 240, 16), nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(TakeLog(), (Lines{"show mouse cursor", "engine init done"}));
}

TEST_F(EngineInit, ExtraLinesComeAfterTheirStepsInOrder) {
  TProbeEngine E(false, false);
  E.Lines = CaanooLike;
  E.InitFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
  // SDL_ANYFORMAT alone is 0x10000000, so the check below shows that the engine reports the flags
  // it was given and adds none of its own.
  E.Flags = SDL_ANYFORMAT;
  ASSERT_NE(E.Init(320, 240, 16), nullptr);
  EXPECT_EQ(E.VideoFlags(), 0x10000000u);
  EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  EXPECT_EQ(TakeLog(), (Lines{"sdl initialized", "adding input events", "input events created", "audio initialized",
                              "SDL_GetVideoInfo called", "SDL_SetVideoMode called", "hide mouse cursor",
                              "engine init done"}));
}

TEST_F(EngineInit, WhenSDLCannotStartOnlyThatIsLogged) {
  // Replaces the dummy driver just before Init. The change outlives this test, but the next SetUp
  // sets the dummy drivers again, overwriting it.
  setenv("SDL_VIDEODRIVER", "nonexistent", 1);
  TProbeEngine E(false, false);
  E.Lines = CaanooLike;
  EXPECT_EQ(E.Init(320, 240, 16), nullptr);
  EXPECT_EQ(TakeLog(), (Lines{"sdl not initialized"}));
  EXPECT_EQ(E.InputStates, nullptr);
  EXPECT_EQ(E.Created, 0);
  EXPECT_EQ(E.Screen(), nullptr);
  // Nothing is registered when SDL did not start; a start that fails later, at the video mode,
  // does leave one procedure registered.
  EXPECT_EQ(ExitProcsRegistered(), 0);
}

TEST_F(EngineInit, WithNoAudioDeviceTheScreenStillOpens) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  // A marker value: had the start set its usual music volume, 25 would be read back below instead
  // of 77.
  Mix_VolumeMusic(77);
  TProbeEngine E(false, false);
  TfwCESurface *Screen = E.Init(320, 240, 16);
  ASSERT_NE(Screen, nullptr);
  EXPECT_TRUE(Screen->IsValid());
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 77) << "no volume is set";
  EXPECT_EQ(TakeLog(), (Lines{"audio not initialized", "hide mouse cursor", "engine init done"}));
}

TEST_F(EngineInit, WithNoAudioDeviceTheExtraAudioLineIsLeftOut) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  TProbeEngine E(false, false);
  E.Lines = CaanooLike;
  ASSERT_NE(E.Init(320, 240, 16), nullptr);
  EXPECT_EQ(TakeLog(), (Lines{"sdl initialized", "adding input events", "input events created",
                              "audio not initialized", "SDL_GetVideoInfo called", "SDL_SetVideoMode called",
                              "hide mouse cursor", "engine init done"}));
}

TEST_F(EngineInit, AFailedVideoModeReleasesTheScreenAndReturnsNone) {
  TProbeEngine E(false, false);
  E.Lines = CaanooLike;
  // A negative size makes SDL_SetVideoMode fail after the earlier steps have succeeded, so the
  // input states exist and audio is open although no screen is returned.
  EXPECT_EQ(E.Init(-1, -1, 16), nullptr);
  EXPECT_EQ(E.Screen(), nullptr);
  EXPECT_NE(E.InputStates, nullptr);
  auto L = TakeLog();
  ASSERT_FALSE(L.empty());
  EXPECT_EQ(L.back(), "SDL_SetVideoMode failed");
  EXPECT_EQ(L, (Lines{"sdl initialized", "adding input events", "input events created", "audio initialized",
                      "SDL_GetVideoInfo called", "SDL_SetVideoMode failed"}));
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL stays as it is";
  EXPECT_EQ(ExitProcsRegistered(), 1);
}

TEST_F(EngineInit, TheMusicFinishedHookIsInstalledWithTheAudio) {
  std::string Short = File("short.wav");
  WriteWAV(Short, 50);
  TProbeEngine E(false, false);
  ASSERT_NE(E.Init(320, 240, 16), nullptr);
  // Zeroed before Play, so that only the end of this piece is counted.
  HookCalls = 0;
  std::unique_ptr<TfwCEMusic> M(E.LoadMusic(Short));
  ASSERT_NE(M, nullptr);
  ASSERT_TRUE(M->Play(20, false, 0));
  // Waits up to 3000 x 10 ms = 30 s for a 50 ms file, but leaves at the first call; the long limit
  // only matters on a slow machine.
  for (int I = 0; I < 3000 && HookCalls == 0; ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(HookCalls, 1);
}

TEST_F(EngineInit, ClearScreenFillsTheScreenWithAPixelValueAndFlipPresentsIt) {
  TProbeEngine E(false, false);
  ASSERT_NE(E.Init(320, 240, 16), nullptr);
  // ClearScreen takes a ready pixel value, not an RGB colour. In the 16-bit 5-6-5 format 0xF800 is
  // the top five bits, full red, which is also what MapColor gives for (255, 0, 0); full blue is
  // the low five bits, 0x001F.
  E.ClearScreen(0xF800);
  EXPECT_EQ(E.Screen()->GetPixel(0, 0), 0xF800u);
  EXPECT_EQ(E.Screen()->GetPixel(319, 239), 0xF800u);
  EXPECT_EQ(E.MapColor(E.Screen(), 255, 0, 0), 0xF800u);
  EXPECT_EQ(E.MapColor(E.Screen(), 0, 0, 255), 0x001Fu);
  E.Flip(nullptr);
  TTestSurface Other;
  // Neither a null nor a foreign surface may upset Flip, and neither call counts as a frame:
  // FrameCount is 1 after the one ShowFrame.
  E.Flip(&Other);
  E.ShowFrame(E.Screen(), true);
  EXPECT_EQ(E.FrameCount(), 1u);
  E.ClearScreen(0);
  EXPECT_EQ(E.Screen()->GetPixel(160, 120), 0u);
}

TEST_F(EngineInit, DestroyingTheEngineShutsSDLDownButLeavesTheScreenObject) {
  // On the heap, so that the engine can be destroyed in mid-test and SDL's state examined
  // afterwards. KeptScreens still holds the screen object.
  auto *E = new TProbeEngine(false, false);
  ASSERT_NE(E->Init(320, 240, 16), nullptr);
  delete E;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// ---------------------------------------------------------------------------
// Without a screen

TEST_F(Engine, WithoutAScreenFlipAndClearScreenDoNothing) {
  // The fixture has opened a video surface, but this engine's Init never ran, so its own Screen is
  // null.
  TProbeEngine E(false, false);
  E.Flip(nullptr);
  E.ClearScreen(0xFFFF);
  EXPECT_EQ(E.Screen(), nullptr);
  EXPECT_FALSE(E.QuitRequested());
  EXPECT_FALSE(E.QuitFlag());
  EXPECT_FALSE(E.AnyInputPressed());
}

TEST_F(Engine, ReleasingAnEngineWhoseInitNeverRanCallsSDLQuit) {
  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  { TProbeEngine E(false, false); }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST_F(Engine, MapColorNeedsAnSDLSurface) {
  TProbeEngine E(false, false);
  TTestSurface Foreign(4, 4);
  EXPECT_THROW(E.MapColor(&Foreign, 1, 2, 3), EInvalidCast);
  // The same call again, caught as the base class EfwError to read its message; the EXPECT_THROW
  // above has already made sure that it throws.
  try {
    E.MapColor(&Foreign, 1, 2, 3);
  } catch (const EfwError &Err) {
    EXPECT_EQ(Err.Message(), "Invalid type cast");
  }
  TfwSDLSurface Empty;
  // A surface object without an SDL surface, like a null one, maps to 0 instead of throwing. Full
  // green on the 5-6-5 target is the middle six bits, 0x07E0.
  EXPECT_EQ(E.MapColor(&Empty, 255, 255, 255), 0u);
  EXPECT_EQ(E.MapColor(nullptr, 255, 255, 255), 0u);
  EXPECT_EQ(E.MapColor(Target(), 0, 255, 0), 0x07E0u);
}

TEST_F(Engine, VolumesGoToTheMixer) {
  TProbeEngine E(false, false);
  E.SetSoundVolume(50);
  // SDL_mixer starts with eight channels, 0 to 7, so the first and the last stand for them all.
  EXPECT_EQ(Mix_Volume(0, -1), 50);
  EXPECT_EQ(Mix_Volume(7, -1), 50);
  E.SetSoundVolume(3);
  EXPECT_EQ(Mix_Volume(-1, -1), 3);
  E.SetMusicVolume(12);
  EXPECT_EQ(Mix_VolumeMusic(-1), 12);
}

TEST_F(Engine, TicksComeFromSDLAndDelayWaits) {
  TProbeEngine E(false, false);
  uint32_t T0 = E.GetTicks();
  E.Delay(30);
  uint32_t T1 = E.GetTicks();
  // The lower bound is the delay itself; the upper one is wide so that a busy machine does not
  // fail the test.
  EXPECT_GE(T1 - T0, 30u);
  EXPECT_LT(T1 - T0, 1000u);
  uint32_t S = SDL_GetTicks();
  // The engine's clock is read after S, so the unsigned difference cannot wrap; at most 1 ms apart
  // means both count from the same start.
  EXPECT_LE(E.GetTicks() - S, 1u);
}

TEST_F(Engine, MusicFinishedDoesNothingAndTheForwarderReachesTheGlobalEngine) {
  TfwCustomSDLEngine *Base = new TProbeEngine(false, false);
  // The qualified name bypasses the override in TProbeEngine, so this runs the base version and
  // leaves Finished at 0. The forward with no global engine adds nothing either, which is why the
  // final count is 1.
  Base->TfwCustomSDLEngine::MusicFinished();
  SetEngine(nullptr);
  fwForwardMusicFinished();
  SetEngine(Base);
  fwForwardMusicFinished();
  EXPECT_EQ(static_cast<TProbeEngine *>(Base)->Finished, 1);
  // The global pointer is cleared before the delete, or it would be left pointing at a destroyed
  // engine.
  SetEngine(nullptr);
  delete Base;
}

// ---------------------------------------------------------------------------
// Loaders

TEST_F(Engine, EachLoaderWithAnEmptyAMissingAndAGoodFile) {
  TProbeEngine E(false, false);
  std::string Bmp = File("good.bmp"), Wav = File("good.wav");
  WriteBMP(Bmp, 6, 5, [](int, int) { return 0xFF00FFu; });
  WriteWAV(Wav, 100);
  auto NotFound = [](const std::string &Name) { return "File \"" + Name + "\" not found"; };
  using TLoad = std::function<TfwObject *(const std::string &)>;
  // Checks a loaded object: Good tells whether it should hold the file.
  using TCheck = std::function<void(TfwObject *, bool Good)>;
  // One row per loader. The two flags tell whether an empty or a missing name still yields an
  // object, which Check then examines as one that holds no file; the logs are compared line for
  // line.
  struct Case {
    const char *Kind;
    TLoad Load;
    std::string Good, Missing;
    bool EmptyGivesAnObject, MissingGivesAnObject;
    Lines MissingLog, GoodLog;
    TCheck Check;
  } Cases[] = {
      {"surface", [&](const std::string &N) { return E.LoadSurface(N, 0xFF00FF); }, Bmp, File("missing.bmp"),
       true, true, {"Couldn't open " + File("missing.bmp"), NotFound(File("missing.bmp"))},
       {"TfwSDLSurface.LoadFromFile: \"" + Bmp + "\" loaded"},
       [](TfwObject *O, bool Good) {
         auto *S = dynamic_cast<TfwSDLSurface *>(O);
         ASSERT_NE(S, nullptr);
         EXPECT_EQ(S->IsValid(), Good);
         EXPECT_EQ(S->GetWidth(), Good ? 6 : 0);
         EXPECT_EQ(S->GetHeight(), Good ? 5 : 0);
       }},
      {"sound", [&](const std::string &N) { return E.LoadSound(N, 250); }, Wav, File("missing.wav"), true, false,
       {NotFound(File("missing.wav"))}, {},
       [](TfwObject *O, bool Good) {
         auto *S = dynamic_cast<TfwSDLSound *>(O);
         ASSERT_NE(S, nullptr);
         // The duration is the number passed to LoadSound, not the length of the file: the WAV
         // lasts 100 ms, yet 250 is reported, and also when no file was loaded.
         EXPECT_EQ(S->Duration(), 250u);
         EXPECT_EQ(S->Chunk() != nullptr, Good);
         if (!Good) {
           EXPECT_FALSE(S->Play(60));
         }
       }},
      {"music", [&](const std::string &N) { return E.LoadMusic(N); }, Wav, File("missing.mp3"), false, false,
       {NotFound(File("missing.mp3"))}, {},
       [](TfwObject *O, bool) {
         auto *M = dynamic_cast<TfwSDLMusic *>(O);
         ASSERT_NE(M, nullptr);
         EXPECT_NE(M->SDLMusic(), nullptr);
       }},
      {"font", [&](const std::string &N) { return E.LoadFont(N, 14); }, GoodFont, File("missing.ttf"), false, false,
       {NotFound(File("missing.ttf"))}, {},
       [](TfwObject *O, bool) {
         auto *F = dynamic_cast<TfwSDLTTFont *>(O);
         ASSERT_NE(F, nullptr);
         EXPECT_GT(F->TextWidth("Hello"), 0);
       }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Kind);
    // Empties the log so that each row is compared only with its own lines; every later TakeLog
    // does the same for the step after it.
    TakeLog();
    std::unique_ptr<TfwObject> Empty(C.Load(""));
    EXPECT_EQ(Empty != nullptr, C.EmptyGivesAnObject);
    if (Empty) C.Check(Empty.get(), false);
    EXPECT_EQ(TakeLog(), Lines{}) << "an empty name logs nothing";

    std::unique_ptr<TfwObject> Gone(C.Load(C.Missing));
    EXPECT_EQ(Gone != nullptr, C.MissingGivesAnObject);
    if (Gone) C.Check(Gone.get(), false);
    EXPECT_EQ(TakeLog(), C.MissingLog);

    std::unique_ptr<TfwObject> Loaded(C.Load(C.Good));
    ASSERT_NE(Loaded, nullptr);
    C.Check(Loaded.get(), true);
    EXPECT_EQ(TakeLog(), C.GoodLog);
  }
}

TEST_F(Engine, ALongMissingNameIsLoggedWhole) {
  TProbeEngine E(false, false);
  // PathOfLength pads the scratch folder's path to 255 characters and 45 more make 300, whatever
  // the length of the folder's name.
  std::string Name300 = PathOfLength(Dir(), 255, "") + std::string(45, 'x');
  ASSERT_EQ(Name300.size(), 300u);
  TakeLog();
  std::unique_ptr<TfwCESurface> S(E.LoadSurface(Name300, 0));
  auto L = TakeLog();
  ASSERT_EQ(L.size(), 2u);
  EXPECT_EQ(L[1], "File \"" + Name300 + "\" not found");
  // SDL's own error text is cut shorter still, by SDL.
  EXPECT_EQ(L[0].rfind("Couldn't open /", 0), 0u) << L[0];
}

TEST_F(Engine, AFileThatIsNoSoundFails) {
  TProbeEngine E(false, false);
  std::string Bmp = File("picture.wav");
  // A picture under a sound's name: the file exists and opens, so the loaders must fail on its
  // content. Each of the two failures logs one line.
  WriteBMP(Bmp, 2, 2, [](int, int) { return 0u; });
  TakeLog();
  EXPECT_EQ(E.LoadSound(Bmp, 250), nullptr);
  EXPECT_EQ(E.LoadFont(Bmp, 14), nullptr);
  EXPECT_EQ(TakeLog().size(), 2u);
}

TEST_F(Engine, ASoundTheConverterCannotTakeIsLoggedAsMissing) {
  TProbeEngine E(false, false);
  std::string Wav = File("no-channels.wav");
  // With 0 channels the header's block size and byte rate are 0 as well, while 4096 bytes of data
  // follow.
  WriteWAVFormat(Wav, 0, 22050, 16);
  TakeLog();
  EXPECT_EQ(E.LoadSound(Wav, 250), nullptr);
  EXPECT_EQ(TakeLog(), Lines{"File \"" + Wav + "\" not found"});
}

// ---------------------------------------------------------------------------
// Quit signals and window close requests

namespace {

class Signals : public TSdlTest {
protected:
  void SetUp() override {
    TSdlTest::SetUp();
    // The pending signal is static state shared by all engines in the process, so it is cleared
    // before and after each test to keep one test's signal out of the next.
    TfwCustomSDLEngine::ClearSignalQuit();
  }
  void TearDown() override {
    TfwCustomSDLEngine::ClearSignalQuit();
    TSdlTest::TearDown();
  }
  // Whether Sig is caught by the engine's handler rather than SDL's or the default.
  static bool HandlerInstalled(int Sig) {
    // With a null new action sigaction changes nothing and only reports the current one.
    struct sigaction Cur;
    sigaction(Sig, nullptr, &Cur);
    return Cur.sa_handler != SIG_DFL && Cur.sa_handler != SIG_IGN;
  }
};

}  // namespace

TEST_F(Signals, EachQuitSignalRaisesTheQuitRequestAtTheNextPump) {
  for (int Sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(Sig));
    // The signal of the previous round is still pending; without this the new engine would raise
    // its quit flag at the first pump.
    TfwCustomSDLEngine::ClearSignalQuit();
    TProbeEngine E(false, false);
    // An assertion, because raising a signal that still has its default action would end the whole
    // test process.
    ASSERT_TRUE(HandlerInstalled(Sig));
    E.PumpEvents();
    EXPECT_FALSE(E.QuitFlag());
    std::raise(Sig);
    // raise returns only after the handler has run, so no waiting is needed. The handler just
    // marks the signal as pending; the engine's own flag follows in PumpEvents.
    EXPECT_TRUE(TfwCustomSDLEngine::SignalQuitPending());
    EXPECT_FALSE(E.QuitFlag());
    E.PumpEvents();
    EXPECT_TRUE(E.QuitFlag());
    E.PumpEvents();
    EXPECT_TRUE(E.QuitFlag()) << "the request stays raised";
  }
}

TEST_F(Signals, TheHandlersSurviveSDLInitAndSDLQuit) {
  TProbeEngine E(false, false);
  // The engine was made while the fixture's SDL was running. Two shutdowns and two starts follow,
  // since SDL has handlers of its own for SIGINT and SIGTERM that turn them into SDL_QUIT events.
  SDL_Quit();
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0);
  SDL_Quit();
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0);
  ASSERT_TRUE(HandlerInstalled(SIGTERM));
  std::raise(SIGTERM);
  E.PumpEvents();
  EXPECT_TRUE(E.QuitFlag());
  // SDL did not see it: no quit event in its queue.
  SDL_Event Ev;
  int Quits = 0;
  while (SDL_PollEvent(&Ev))
    if (Ev.type == SDL_QUIT) ++Quits;
  EXPECT_EQ(Quits, 0);
}

TEST_F(Signals, AWindowCloseRequestDoesNothing) {
  TProbeEngine E(false, false);
  SDL_Event Quit;
  Quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&Quit), 0);
  // Pumped twice, so that a request taken up only on the pass after the event would show as well.
  E.PumpEvents();
  E.PumpEvents();
  EXPECT_FALSE(E.QuitFlag());
  EXPECT_FALSE(E.QuitRequested());
}
