// The game program: one of game-caanoo, game-pandora or game-windows, chosen
// by the target the build defines.
#include "fwPlattform.h"
#include "uGameLoop.h"
#include "uScene.h"

static TfwCEEngineLayer *CreateEngine() { return new TfwEngine(false, false); }

static int Body() {
  TGameScene Scene;
  return RunGameBody(CreateEngine, Scene);
}

int main() { return fwRunProgram(Body); }
