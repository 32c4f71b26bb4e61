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

// On Windows SDL.h renames main to SDL_main, which SDLmain calls with the
// command line: it must take argc and argv.
int main(int, char **) { return fwRunProgram(Body); }
