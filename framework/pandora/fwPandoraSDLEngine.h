// The Pandora build's platform engine: keyboard input states,
// SDL's start-up order, and the quit keys e (101) and Escape (27).
#pragma once

#include "sdl/fwCustomSDLEngine.h"

class TfwPandoraSDLEngine : public TfwCustomSDLEngine {
public:
  using TfwCustomSDLEngine::TfwCustomSDLEngine;

  // A new keyboard TfwSDLInputStates, owned by the caller.
  TfwCEInputStates *CreateInputStates() override;
  // 320 by 240 at 16 bits whatever Bpp says; the screen, or none.
  TfwCESurface *Init(int32_t Width, int32_t Height, int32_t Bpp) override;
  // Refreshes the input states; key 101 raises the quit request.
  void UpdateInput() override;
  // Escape or a quit signal raises the quit request; answers it.
  bool QuitRequested() override;

  static constexpr int32_t QuitKeyE = 101;      // SDLK_e
  static constexpr int32_t QuitKeyEscape = 27;  // SDLK_ESCAPE
};

// Registered at exit by Init: shuts SDL down before the engine is released.
void QuitSDL();
// SDL_mixer's music-finished callback (runs on the audio thread): tells the
// global engine.
void MusicFinishedHook();
