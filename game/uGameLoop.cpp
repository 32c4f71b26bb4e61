#include "uGameLoop.h"

#include "fwLogging.h"
#include "fwRuntime.h"

TfwCESurface *Screen = nullptr;
uint32_t DrawTicks = 0;
uint32_t FrameTicks = 0;

static const int ExitFailure = 1;

// A body that ends early ends as a quit does when a quit request has come
// meanwhile: a quit signal cuts a blocked load short, and the error that
// follows from that load is its consequence, not a fault of its own.
static int EarlyEndStatus() { return GetEngine()->QuitRequested() ? 0 : ExitFailure; }

int RunGameBody(TEngineFactory CreateEngine, TScenePoints &Points) {
  Log("Starting game");
  SetEngine(CreateEngine());
  try {
    if (!GetEngine()) {
      Log("CAANOO Engine coudn't initialized");
      return ExitFailure;
    }
    Log("init screen");
    Screen = GetEngine()->Init(320, 240, 16);
    if (!Screen) return EarlyEndStatus();

    Points.Setup();
    FrameTicks = GetEngine()->GetTicks();
    Log("enter main loop");

    while (!GetEngine()->QuitRequested()) {
      DrawTicks = GetEngine()->GetTicks();
      GetEngine()->ClearScreen(0);
      Points.Draw();
      DrawTicks = GetEngine()->GetTicks() - DrawTicks;
      if (Points.HasOverlay()) {
        FrameTicks = GetEngine()->GetTicks() - FrameTicks;
        Points.Overlay();
      }
      FrameTicks = GetEngine()->GetTicks();
      GetEngine()->ShowFrame(Screen, true);
      GetEngine()->PumpEvents();
      GetEngine()->UpdateInput();
      Points.Update();
      Points.Move();
    }
  } catch (const EfwError &E) {
    Log(E.Message());
    return EarlyEndStatus();
  }
  return 0;
}
