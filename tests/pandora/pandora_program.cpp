// The Pandora program with its scene points still empty: the same TfwEngine
// binding and program body as game-pandora, without the game's scene.
//   (no argument)  the empty frame loop: black frames until a quit key or signal
//   paint          as above, each frame filled with magenta after the clear
//   cursor         the engine made with its show-cursor flag true
//   init W H BPP   only the engine's Init, followed by report lines in the log
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fwLogging.h"
#include "fwPlattform.h"
#include "uGameLoop.h"

namespace {

int ArgCount = 0;
char **Args = nullptr;

std::string Mode() { return ArgCount > 1 ? Args[1] : ""; }

TfwCEEngineLayer *CreateEngine() { return new TfwEngine(false, Mode() == "cursor"); }

class TPaintScene : public TScenePoints {
public:
  void Draw() override { Screen->FillRect(nullptr, 255, 0, 255); }
};

std::string Hex(uint32_t V) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "0x%08x", V);
  return Buf;
}

int InitOnly() {
  if (ArgCount < 5) return 2;
  auto *E = new TfwEngine(false, false);
  SetEngine(E);
  // Kept, as the program body keeps its Screen: the engine never releases it.
  static TfwCESurface *S = nullptr;
  S = E->Init(std::atoi(Args[2]), std::atoi(Args[3]), std::atoi(Args[4]));
  auto *Screen = dynamic_cast<TfwSDLSurface *>(S);
  if (Screen && Screen->SDLSurface()) {
    SDL_Surface *V = Screen->SDLSurface();
    Log("screen " + std::to_string(V->w) + "x" + std::to_string(V->h) + "x" +
        std::to_string(V->format->BitsPerPixel));
  } else {
    Log(std::string("no screen") + (E->Screen() ? ", but a screen object" : ""));
  }
  Log(std::string("input states: ") + (dynamic_cast<TfwSDLInputStates *>(E->InputStates) ? "keyboard"
                                       : E->InputStates                                   ? "other"
                                                                                          : "none"));
  if (S) {
    Log("video flags " + Hex(E->VideoFlags()));
    Log("cursor " + std::to_string(SDL_ShowCursor(SDL_QUERY)));
    Log("music volume " + std::to_string(Mix_VolumeMusic(-1)));
    if (Mix_QuerySpec(nullptr, nullptr, nullptr)) Log("channel volume " + std::to_string(Mix_Volume(-1, -1)));
  }
  return S ? 0 : 1;
}

int Body() {
  if (Mode() == "init") return InitOnly();
  if (Mode() == "paint") {
    TPaintScene Scene;
    return RunGameBody(CreateEngine, Scene);
  }
  TScenePoints Scene;
  return RunGameBody(CreateEngine, Scene);
}

}  // namespace

int main(int argc, char **argv) {
  ArgCount = argc;
  Args = argv;
  return fwRunProgram(Body);
}
