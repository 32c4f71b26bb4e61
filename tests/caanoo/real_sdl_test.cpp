// The Caanoo engine on libSDL's own joystick calls, as on a machine without
// any joystick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestProcess.h"
#include "caanoo/fwCaanooSDLEngine.h"
#include "fwLogging.h"

TEST(CaanooRealSDL, WithoutAJoystickInitLogsItAndNoCodeIsEverDown) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A machine with a joystick plugged in gives other lines.
  ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0);
  bool HasJoystick = SDL_NumJoysticks() > 0;
  SDL_Quit();
  if (HasJoystick) GTEST_SKIP() << "this machine has a joystick";

  TTempDir Dir;
  TChangeDir Cd(Dir.Path());
  fwLoggingStartup();
  auto *Engine = new TfwCaanooSDLEngine(false, false);
  SetEngine(Engine);
  ASSERT_NE(Engine->Init(320, 240, 16), nullptr);
  auto *States = dynamic_cast<TfwSDLInputStates *>(Engine->InputStates);
  ASSERT_NE(States, nullptr);
  EXPECT_EQ(States->Joystick(), nullptr);
  EXPECT_EQ(States->CodeCount(), 0);
  for (int Frame = 0; Frame < 5; ++Frame) {
    Engine->PumpEvents();
    Engine->UpdateInput();
    for (int32_t Code = -1; Code <= 600; ++Code) ASSERT_FALSE(States->IsKeyDown(Code, 0)) << Code;
    EXPECT_FALSE(Engine->QuitRequested());
  }
  // The engine never releases its screen (the program keeps it to the end);
  // released while video is up, SDL leaves its own surface inside alone.
  delete Engine->Screen();
  fwRunExitProcs();
  SetEngine(nullptr);
  delete Engine;
  fwLoggingShutdown();
  EXPECT_EQ(SplitLines(ReadFile("output.log")),
            (std::vector<std::string>{"sdl initialized", "adding input events", "open joystick",
                                      "no joystick found", "input events created", "audio initialized",
                                      "SDL_GetVideoInfo called", "SDL_SetVideoMode called",
                                      "hide mouse cursor", "engine init done"}));
}
