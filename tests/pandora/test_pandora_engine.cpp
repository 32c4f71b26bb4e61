// TfwPandoraSDLEngine in this process on the dummy drivers: its input states
// and quit keys. SDL's key-state array is writable on the dummy driver, so a
// test holds keys down by writing into it.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "TestProcess.h"
#include "fwLogging.h"
#include "fwPlattform.h"

namespace {

class Pandora : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FDir = std::make_unique<TTempDir>();
    FCd = std::make_unique<TChangeDir>(FDir->Path());
    fwLoggingStartup();
    TfwCustomSDLEngine::ClearSignalQuit();
    Engine = std::make_unique<TfwEngine>(false, false);
    SetEngine(Engine.get());
  }
  void TearDown() override {
    SetEngine(nullptr);
    Engine.reset();
    // The engine never closes the mixer; close it so the next test opens it anew.
    while (Mix_QuerySpec(nullptr, nullptr, nullptr) > 0) Mix_CloseAudio();
    SDL_Quit();
    fwRunExitProcs();
    TfwCustomSDLEngine::ClearSignalQuit();
    fwLoggingShutdown();
    FCd.reset();
    FDir.reset();
  }
  void Start() {
    TfwCESurface *Screen = Engine->Init(320, 240, 16);
    ASSERT_NE(Screen, nullptr);
    // The engine never releases its screen object; the program keeps it as its
    // Screen, and so does this test.
    static auto *Kept = new std::vector<TfwCESurface *>();
    Kept->push_back(Screen);
  }
  void Hold(int Key, bool Down = true) { SDL_GetKeyState(nullptr)[Key] = Down ? 1 : 0; }
  // One pass of the frame loop's input part.
  bool Frame() {
    Engine->PumpEvents();
    Engine->UpdateInput();
    return Engine->QuitRequested();
  }

  std::unique_ptr<TfwEngine> Engine;

private:
  std::unique_ptr<TTempDir> FDir;
  std::unique_ptr<TChangeDir> FCd;
};

}  // namespace

TEST_F(Pandora, TfwEngineIsThePandoraEngine) {
  TfwCEEngineLayer *E = Engine.get();
  EXPECT_NE(dynamic_cast<TfwPandoraSDLEngine *>(E), nullptr);
  EXPECT_NE(dynamic_cast<TfwCustomSDLEngine *>(E), nullptr);
}

TEST_F(Pandora, CreateInputStatesMakesKeyboardStates) {
  std::unique_ptr<TfwCEInputStates> S(Engine->CreateInputStates());
  EXPECT_NE(dynamic_cast<TfwSDLInputStates *>(S.get()), nullptr);
  Start();
  EXPECT_NE(dynamic_cast<TfwSDLInputStates *>(Engine->InputStates), nullptr);
}

TEST_F(Pandora, InitOpensTheScreenWithThePandoraFlags) {
  Start();
  EXPECT_EQ(Engine->VideoFlags(), 0x60000101u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), static_cast<Uint32>(SDL_INIT_AUDIO | SDL_INIT_VIDEO));
  EXPECT_EQ(Engine->Screen()->SDLSurface()->format->BitsPerPixel, 16);
}

TEST_F(Pandora, NoKeyNoQuit) {
  Start();
  for (int I = 0; I < 3; ++I) EXPECT_FALSE(Frame());
}

TEST_F(Pandora, KeyEIsSeenByUpdateInputAndTheRequestStays) {
  Start();
  Hold(SDLK_e);
  EXPECT_FALSE(Engine->QuitRequested()) << "QuitRequested asks only Escape";
  Engine->UpdateInput();
  EXPECT_TRUE(Engine->QuitRequested());
  Hold(SDLK_e, false);
  EXPECT_TRUE(Frame());
}

TEST_F(Pandora, EscapeIsSeenByQuitRequestedAlone) {
  Start();
  Hold(SDLK_ESCAPE);
  EXPECT_TRUE(Engine->QuitRequested());
  Hold(SDLK_ESCAPE, false);
  EXPECT_TRUE(Engine->QuitRequested());
}

TEST_F(Pandora, OtherKeysDoNotQuit) {
  Start();
  for (int Key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_q, SDLK_SPACE, SDLK_RETURN, SDLK_f}) Hold(Key);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
}

TEST_F(Pandora, WithoutInputStatesQuitRequestedAnswersTheFlag) {
  EXPECT_EQ(Engine->InputStates, nullptr);
  Engine->UpdateInput();
  EXPECT_FALSE(Engine->QuitRequested());
}

TEST_F(Pandora, SIGTERMEndsTheLoopThroughTheQuitRequest) {
  Start();
  EXPECT_FALSE(Frame());
  std::raise(SIGTERM);
  EXPECT_TRUE(Frame());
}

TEST_F(Pandora, AWindowCloseRequestDoesNothing) {
  Start();
  SDL_Event Quit;
  Quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&Quit), 0);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
}

TEST_F(Pandora, TheMusicFinishedHookForwardsToTheGlobalEngine) {
  struct TCountingEngine : TfwPandoraSDLEngine {
    using TfwPandoraSDLEngine::TfwPandoraSDLEngine;
    void MusicFinished() override { ++Finished; }
    int Finished = 0;
  } Counting(false, false);
  SetEngine(&Counting);
  MusicFinishedHook();
  EXPECT_EQ(Counting.Finished, 1);
  SetEngine(nullptr);
  MusicFinishedHook();  // no global engine: nobody to tell
  EXPECT_EQ(Counting.Finished, 1);
}

TEST_F(Pandora, QuitSDLShutsSDLDown) {
  Start();
  QuitSDL();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}
