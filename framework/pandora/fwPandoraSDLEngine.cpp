/*
 * Supplies the Pandora's flags, hooks and keyboard states to the shared SDL start-up, and turns
 * two keys into a quit request that stays raised once set.
 */
#include "pandora/fwPandoraSDLEngine.h"

void QuitSDL() { SDL_Quit(); }

void MusicFinishedHook() { fwForwardMusicFinished(); }

TfwCEInputStates *TfwPandoraSDLEngine::CreateInputStates() { return new TfwSDLInputStates(); }

TfwCESurface *TfwPandoraSDLEngine::Init(int32_t Width, int32_t Height, int32_t) {
  TfwSDLInitSteps Steps{};
  Steps.SDLInitFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO;
  Steps.VideoFlags = SDL_HWSURFACE | SDL_HWACCEL | SDL_HWPALETTE | SDL_DOUBLEBUF;
  Steps.QuitProc = QuitSDL;
  Steps.MusicFinishedHook = MusicFinishedHook;
  return InitSDL(Width, Height, Steps);
}

void TfwPandoraSDLEngine::UpdateInput() {
  // The states are refreshed first, so the key test below sees this update's keyboard.
  TfwCustomSDLEngine::UpdateInput();
  if (InputStates && InputStates->IsKeyDown(QuitKeyE, 0)) FQuitRequested = true;
}

bool TfwPandoraSDLEngine::QuitRequested() {
  TakeQuitSignal();
  if (InputStates && InputStates->IsKeyDown(QuitKeyEscape, 0)) FQuitRequested = true;
  return FQuitRequested;
}
