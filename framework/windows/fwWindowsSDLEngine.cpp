#include "windows/fwWindowsSDLEngine.h"

// Escape is the one quit key on Windows; e, which also quits the handheld
// build, does nothing here.
static const int32_t QuitKey = SDLK_ESCAPE;

void QuitSDL() { SDL_Quit(); }

void MusicFinishedHook() { fwForwardMusicFinished(); }

TfwCEInputStates *TfwSDLEngine::CreateInputStates() { return new TfwSDLInputStates(); }

TfwCESurface *TfwSDLEngine::Init(int32_t Width, int32_t Height, int32_t) {
  TfwSDLInitSteps Steps{};
  Steps.SDLInitFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO;
  // The handheld's hardware double-buffered flags; without SDL_FULLSCREEN SDL
  // opens the screen as a window.
  Steps.VideoFlags = SDL_HWSURFACE | SDL_HWACCEL | SDL_HWPALETTE | SDL_DOUBLEBUF;
  Steps.QuitProc = QuitSDL;
  Steps.MusicFinishedHook = MusicFinishedHook;
  return InitSDL(Width, Height, Steps);
}

void TfwSDLEngine::UpdateInput() {
  TfwCustomSDLEngine::UpdateInput();
  if (InputStates && InputStates->IsKeyDown(QuitKey, 0)) FQuitRequested = true;
}

bool TfwSDLEngine::QuitRequested() {
  // Asked again before every frame, so a press seen after the input update
  // still ends the loop.
  TakeQuitSignal();
  if (InputStates && InputStates->IsKeyDown(QuitKey, 0)) FQuitRequested = true;
  return FQuitRequested;
}
