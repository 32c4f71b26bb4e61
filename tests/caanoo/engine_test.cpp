// The Caanoo engine on real SDL (dummy video and audio drivers), with the
// scripted joystick that this test program carries in place of the hardware.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestProcess.h"
#include "caanoo/fwCaanooSDLEngine.h"
#include "fwLogging.h"
#include "scripted_joystick.h"

namespace {

// A scratch folder as working directory, a fresh log in it, and SDL's
// drivers as a case wants them; SDL is shut down afterwards.
class EngineFixture {
public:
  // The members below are built before this body runs, so the working directory is already the
  // scratch folder when logging starts. The drivers must be in the environment before a case
  // starts SDL, which reads them at SDL_Init; the final 1 overwrites what an earlier case in the
  // process left behind.
  explicit EngineFixture(const char *VideoDriver = "dummy", const char *AudioDriver = "dummy") {
    setenv("SDL_VIDEODRIVER", VideoDriver, 1);
    setenv("SDL_AUDIODRIVER", AudioDriver, 1);
    fwLoggingStartup();
  }
  ~EngineFixture() {
    // A case that stopped at a failed ASSERT has not run the exit procedures that Init registered,
    // so they are run here, while the log is still up.
    fwRunExitProcs();
    // The program never closes the mixer (its process ends instead), and
    // SDL_mixer counts its openings: close it here, so that the next case in
    // this process opens the device anew.
    while (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_CloseAudio();
    SDL_Quit();
    // Lines() may have shut the log down already, hence the look at the global first.
    if (Logger) fwLoggingShutdown();
  }
  // Closes the log before it reads the file, so a case calls this last: what happens afterwards
  // can no longer appear in the result.
  std::vector<std::string> Lines() {
    fwLoggingShutdown();
    return SplitLines(ReadFile("output.log"));
  }

private:
  // Must stay above Cd: members are built in this order and destroyed in reverse, so the folder
  // exists before Cd enters it and outlives Cd.
  TTempDir Dir;
  TChangeDir Cd{Dir.Path()};
};

// Appends the parts in the order given; TenButtons below becomes 2 + 3 + 6 = 11 expected lines.
std::vector<std::string> Join(std::vector<std::vector<std::string>> Parts) {
  std::vector<std::string> All;
  for (auto &P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

}  // namespace

// --- Init -------------------------------------------------------------------

struct InitCase {
  const char *Name;
  int Joysticks, Buttons, OpenFails;
  // A name SDL has no driver for makes the audio step fail, while Init is still expected to
  // finish.
  const char *AudioDriver;
  bool ShowCursor;
  int32_t Bpp;  // not read: the screen is always 16 bits deep
  std::vector<std::string> Lines;
};

class CaanooInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(CaanooInit, StartsSDLAudioAndScreenInItsOrderAndLogsEachStep) {
  const InitCase &C = GetParam();
  EngineFixture F("dummy", C.AudioDriver);
  ScriptedJoystickConfigure(C.Joysticks, C.Buttons, C.OpenFails);
  auto *Engine = new TfwCaanooSDLEngine(false, C.ShowCursor);
  SetEngine(Engine);

  TfwCESurface *Screen = Engine->Init(320, 240, C.Bpp);
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Screen, Engine->Screen());
  EXPECT_TRUE(Screen->IsValid());
  EXPECT_EQ(Screen->GetWidth(), 320);
  EXPECT_EQ(Screen->GetHeight(), 240);
  SDL_Surface *S = Engine->Screen()->SDLSurface();
  EXPECT_EQ(S, SDL_GetVideoSurface());
  EXPECT_EQ(S->format->BitsPerPixel, 16);
  EXPECT_EQ(Engine->VideoFlags(), static_cast<uint32_t>(SDL_ANYFORMAT));
  EXPECT_NE(Engine->VideoInfo(), nullptr);
  EXPECT_EQ(S->clip_rect.x, 0);
  EXPECT_EQ(S->clip_rect.w, 320);
  EXPECT_EQ(S->clip_rect.h, 240);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), C.ShowCursor ? 1 : 0);
  // Audio, video and the joystick subsystem, nothing else.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), static_cast<Uint32>(0x230));

  // The cast shows that Init made the joystick kind of input states, whose Joystick() is null
  // unless one was opened.
  auto *States = dynamic_cast<TfwSDLInputStates *>(Engine->InputStates);
  ASSERT_NE(States, nullptr);
  EXPECT_EQ(States->Joystick() != nullptr, C.Joysticks > 0 && !C.OpenFails);

  int Freq = 0, Channels = 0;
  Uint16 Format = 0;
  // Mix_QuerySpec returns how many times the mixer has been opened, so 0 means closed, and the
  // three values are then not filled in.
  bool AudioOpen = Mix_QuerySpec(&Freq, &Format, &Channels) != 0;
  EXPECT_EQ(AudioOpen, std::string(C.AudioDriver) == "dummy");
  if (AudioOpen) {
    EXPECT_EQ(Freq, 22050);
    EXPECT_EQ(Format, AUDIO_S16LSB);
    EXPECT_EQ(Channels, 2);
    // A volume of -1 only asks for the current setting, so these two checks change nothing.
    EXPECT_EQ(Mix_VolumeMusic(-1), 25);
    EXPECT_EQ(Mix_Volume(0, -1), 37);
  }

  // The engine never releases its screen (the program keeps it to the end);
  // released while video is up, SDL leaves its own surface inside alone.
  delete Engine->Screen();
  // Init registered the shut-down of SDL as an exit procedure.
  fwRunExitProcs();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  // The global pointer is dropped before the engine it names is deleted. The log is read after
  // that, so a line written during the shut-down would show up as an extra one.
  SetEngine(nullptr);
  delete Engine;
  EXPECT_EQ(F.Lines(), C.Lines);
}

// The lines before and after the joystick part, shared by the cases where audio opens and the
// cursor is hidden.
static const std::vector<std::string> StartLines = {"sdl initialized", "adding input events"};
static const std::vector<std::string> RestLines = {"input events created", "audio initialized",
                                                   "SDL_GetVideoInfo called", "SDL_SetVideoMode called",
                                                   "hide mouse cursor", "engine init done"};

// The logged number is the joystick's buttons plus ten: 10 gives 20 and 12 gives 22. The depth
// asked for varies (16, 32, 8, 0) while the test body expects 16 bits throughout. The last two
// cases spell out their lines because one line of RestLines differs: the audio line in one, the
// cursor line in the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaanooInit,
    ::testing::Values(
        InitCase{"TenButtons", 1, 10, 0, "dummy", false, 16,
                 Join({StartLines,
                       {"open joystick", "1 joystick(s) found", "joystick 0 has 20 buttons"},
                       RestLines})},
        InitCase{"NoJoystick", 0, 10, 0, "dummy", false, 32,
                 Join({StartLines, {"open joystick", "no joystick found"}, RestLines})},
        InitCase{"OpenFails", 1, 10, 1, "dummy", false, 8,
                 Join({StartLines,
                       {"open joystick", "1 joystick(s) found",
                        std::string("SDL_JoystickOpen failed, error code ") + SCRIPTED_JOYSTICK_OPEN_ERROR},
                       RestLines})},
        InitCase{"NoAudioDevice", 1, 12, 0, "nonexistent", false, 16,
                 {"sdl initialized", "adding input events", "open joystick", "1 joystick(s) found",
                  "joystick 0 has 22 buttons", "input events created", "audio not initialized",
                  "SDL_GetVideoInfo called", "SDL_SetVideoMode called", "hide mouse cursor",
                  "engine init done"}},
        InitCase{"CursorShown", 1, 10, 0, "dummy", true, 0,
                 {"sdl initialized", "adding input events", "open joystick", "1 joystick(s) found",
                  "joystick 0 has 20 buttons", "input events created", "audio initialized",
                  "SDL_GetVideoInfo called", "SDL_SetVideoMode called", "show mouse cursor",
                  "engine init done"}}),
    [](const ::testing::TestParamInfo<InitCase> &I) { return std::string(I.param.Name); });

// The unknown video driver makes SDL's start-up fail. Null InputStates and a count of 0 for
// enabled joystick events show that Init returned before it touched the joystick.
TEST(CaanooInitFailure, WithoutSDLNothingElseIsDone) {
  EngineFixture F("nonexistent");
  ScriptedJoystickConfigure(1, 10, 0);
  TfwCaanooSDLEngine Engine(false, false);
  EXPECT_EQ(Engine.Init(320, 240, 16), nullptr);
  EXPECT_EQ(Engine.InputStates, nullptr);
  EXPECT_EQ(Engine.Screen(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  EXPECT_EQ(ScriptedJoystickEventsEnabled(), 0);
  EXPECT_EQ(F.Lines(), std::vector<std::string>{"sdl not initialized"});
}

// The video mode comes after input and audio, so a failure there leaves both in place: InputStates
// is set, SDL stays up, and only the screen is missing. The log ends without a cursor line or a
// final line.
TEST(CaanooInitFailure, AVideoModeThatFailsEndsInitAfterItsLine) {
  EngineFixture F;
  ScriptedJoystickConfigure(1, 10, 0);
  TfwCaanooSDLEngine Engine(false, false);
  // SDL refuses a negative width.
  EXPECT_EQ(Engine.Init(-1, 240, 16), nullptr);
  EXPECT_EQ(Engine.Screen(), nullptr);
  EXPECT_NE(Engine.InputStates, nullptr);
  // 0x230 is SDL_INIT_AUDIO (0x10) plus SDL_INIT_VIDEO (0x20) plus SDL_INIT_JOYSTICK (0x200).
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), static_cast<Uint32>(0x230));
  EXPECT_EQ(F.Lines(), (std::vector<std::string>{"sdl initialized", "adding input events", "open joystick",
                                                 "1 joystick(s) found", "joystick 0 has 20 buttons",
                                                 "input events created", "audio initialized",
                                                 "SDL_GetVideoInfo called", "SDL_SetVideoMode failed"}));
}

// --- the quit buttons -------------------------------------------------------

namespace {

// Joystick input states that note every code they are asked for.
class TAskedStates : public TfwSDLInputStates {
public:
  // Notes the code before handing on to the real lookup, so Asked holds the codes in the order of
  // asking, whatever the answers were.
  bool IsKeyDown(int32_t Code, int32_t Reserved) override {
    Asked.push_back(Code);
    return TfwSDLInputStates::IsKeyDown(Code, Reserved);
  }
  std::vector<int32_t> Asked;
};

// An engine with input states but without Init, so no screen or audio is opened. States is the
// same object as Engine->InputStates, kept under its own type so that tests can read Asked.
struct QuitFixture {
  std::unique_ptr<TfwCaanooSDLEngine> Engine;
  TAskedStates *States;
  explicit QuitFixture(int Buttons = 10) {
    // Must come before the states are created, because their constructor opens the joystick and a
    // later configure would mark it closed again.
    ScriptedJoystickConfigure(1, Buttons, 0);
    Engine.reset(new TfwCaanooSDLEngine(false, false));
    States = new TAskedStates();
    Engine->InputStates = States;
  }
  // Replaces whatever was held: buttons 0 to 19 are released first, which covers the 10 or 12
  // buttons used here. The engine notices at its next UpdateInput.
  void Hold(std::vector<int> Buttons) {
    for (int B = 0; B < 20; ++B) ScriptedJoystickSetButton(B, 0);
    for (int B : Buttons) ScriptedJoystickSetButton(B, 1);
  }
};

}  // namespace

TEST(CaanooQuit, NineAndFiveTogetherRaiseTheRequestAndItStaysRaised) {
  // With 12 buttons, codes 10 and 11 belong to both buttons and stick, so the quit pair is tried
  // with and without that overlap.
  for (int Buttons : {10, 12}) {
    QuitFixture Q(Buttons);
    struct Step {
      std::vector<int> Held;
      bool QuitAfter;
    };
    // The steps run on one engine, so their order matters. 5 is held alone right before 9 with 4,
    // and 9 alone right before both, which shows that presses from separate updates do not add up.
    // After {9, 5} the request stays true even with nothing held.
    const Step Steps[] = {{{}, false},     {{9}, false},    {{5}, false},   {{9, 4}, false},
                          {{5, 10}, false}, {{8, 6}, false}, {{9}, false},   {{9, 5}, true},
                          {{}, true},       {{5}, true}};
    for (const Step &S : Steps) {
      Q.Hold(S.Held);
      Q.Engine->UpdateInput();
      EXPECT_EQ(Q.Engine->QuitRequested(), S.QuitAfter) << Buttons << " buttons, held " << S.Held.size();
    }
  }
}

TEST(CaanooQuit, FiveIsAskedOnlyWhileNineIsDownAndQuitRequestedReadsNoInput) {
  QuitFixture Q;
  Q.Hold({5});
  Q.Engine->UpdateInput();
  // With 9 up the answer is settled, so 5 is not looked up even though it is held.
  EXPECT_EQ(Q.States->Asked, std::vector<int32_t>{9});
  Q.States->Asked.clear();

  Q.Hold({9});
  Q.Engine->UpdateInput();
  EXPECT_EQ(Q.States->Asked, (std::vector<int32_t>{9, 5}));
  Q.States->Asked.clear();

  // Both held, but until the next UpdateInput nothing has looked.
  Q.Hold({9, 5});
  for (int I = 0; I < 3; ++I) EXPECT_FALSE(Q.Engine->QuitRequested());
  EXPECT_TRUE(Q.States->Asked.empty());
  Q.Engine->UpdateInput();
  EXPECT_TRUE(Q.Engine->QuitRequested());
  EXPECT_EQ(Q.States->Asked, (std::vector<int32_t>{9, 5}));
}

TEST(CaanooQuit, UpdateInputWithoutInputStatesDoesNothing) {
  ScriptedJoystickConfigure(1, 10, 0);
  TfwCaanooSDLEngine Engine(false, false);
  // Both quit buttons are down, so the request stays false because of the null InputStates and not
  // because of idle buttons.
  ScriptedJoystickSetButton(9, 1);
  ScriptedJoystickSetButton(5, 1);
  Engine.UpdateInput();
  EXPECT_FALSE(Engine.QuitRequested());
}

// --- the plain procedures ---------------------------------------------------

namespace {
class TCountingEngine : public TTestEngine {
public:
  void MusicFinished() override { ++Finished; }
  int Finished = 0;
};
}  // namespace

TEST(CaanooProcedures, MusicFinishedHookForwardsToTheGlobalEngine) {
  MusicFinishedHook();  // no global engine: nothing happens
  TCountingEngine Engine;
  SetEngine(&Engine);
  MusicFinishedHook();
  MusicFinishedHook();
  // The engine lives on the stack, so the global pointer is cleared before it goes out of scope.
  // The expected 2 leaves out the call made before SetEngine.
  SetEngine(nullptr);
  EXPECT_EQ(Engine.Finished, 2);
}

TEST(CaanooProcedures, QuitSDLShutsSDLDown) {
  // No fixture is used here, so the drivers are set by hand; SDL would otherwise look for a real
  // screen and sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ScriptedJoystickConfigure(1, 10, 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0);
  QuitSDL();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}
