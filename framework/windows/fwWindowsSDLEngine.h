// The Windows build's platform engine: keyboard input, the start of SDL, the
// mixer and the screen window, and Escape as the one quit key. Frames are
// paced in the engine layer itself (fwWindowsFramePacing).
#pragma once

#include "sdl/fwCustomSDLEngine.h"

// Registered at exit by Init: shuts SDL down.
void QuitSDL();
// Handed to SDL_mixer as its music-finished callback (runs on the audio
// thread): tells the global engine.
void MusicFinishedHook();

class TfwSDLEngine : public TfwCustomSDLEngine {
public:
  using TfwCustomSDLEngine::TfwCustomSDLEngine;

  // A new keyboard TfwSDLInputStates, owned by the caller.
  TfwCEInputStates *CreateInputStates() override;
  // Always a 16-bit window of Width by Height; Bpp is not read. The screen,
  // or none when SDL or the video mode cannot be started.
  TfwCESurface *Init(int32_t Width, int32_t Height, int32_t Bpp) override;
  // Refreshes the keys; Escape raises the quit request.
  void UpdateInput() override;
  // Escape or a quit signal raises the quit request too; once raised it
  // stays raised.
  bool QuitRequested() override;
};
