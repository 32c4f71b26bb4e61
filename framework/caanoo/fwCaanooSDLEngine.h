// The Caanoo platform layer: the handheld's controls (SDL joystick 0) turned
// into input codes, and the Caanoo engine with its start-up order, its extra
// log lines and its two quit buttons.
#pragma once

#include <cstdint>

#include "SDL.h"

#include "fwCustomEngine.h"
#include "sdl/fwCustomSDLEngine.h"

#if !defined(FW_TARGET_CAANOO)
#error "fwCaanooSDLEngine belongs to the Caanoo build only"
#endif

// The Caanoo build's input states (the other builds have a keyboard class of
// the same name). Codes 0 to the button count less one are the buttons; codes
// 10 (up), 11 (left), 12 (down) and 13 (right) are the stick, axis 1 for up and
// down, axis 0 for left and right. Only codes below the code count (buttons +
// 10, at most 512) are ever down, so joysticks with more than ten buttons share
// codes 10 to 13 between those buttons and the stick.
class TfwSDLInputStates : public TfwCEInputStates {
public:
  static constexpr int32_t MaxCodes = 512;
  static constexpr int32_t CodeUp = 10;
  static constexpr int32_t CodeLeft = 11;
  static constexpr int32_t CodeDown = 12;
  static constexpr int32_t CodeRight = 13;
  // The stick counts as pushed only strictly past this, either way.
  static constexpr int32_t StickThreshold = 8192;

  // Opens joystick 0 when there is one and logs what it finds.
  TfwSDLInputStates();

  // Reads every code's button, then lays the stick over codes 10 to 13.
  void Update() override;
  // Reserved is not read.
  bool IsKeyDown(int32_t Code, int32_t Reserved) override;
  // A button's state (1 while pressed) or how far the stick is pushed that
  // way (1 to 4); 0 for codes outside 0 to CodeCount - 1.
  uint8_t GetState(int32_t Code) const;

  SDL_Joystick *Joystick() const { return FJoystick; }
  int32_t CodeCount() const { return FCodeCount; }

protected:
  // Never closed here: SDL_Quit closes it.
  SDL_Joystick *FJoystick = nullptr;
  int32_t FCodeCount = 0;
  uint8_t FCodeStates[MaxCodes] = {};
};

// The Caanoo engine: SDL with its joystick subsystem, an any-format software
// screen, and the quit request raised while buttons 9 and 5 are held together.
class TfwCaanooSDLEngine : public TfwCustomSDLEngine {
public:
  using TfwCustomSDLEngine::TfwCustomSDLEngine;

  static constexpr int32_t QuitCode1 = 9;
  static constexpr int32_t QuitCode2 = 5;

  // A new joystick TfwSDLInputStates, owned by the caller.
  TfwCEInputStates *CreateInputStates() override;
  // The screen, or none. The third argument is not read: the depth is 16.
  TfwCESurface *Init(int32_t Width, int32_t Height, int32_t Bpp) override;
  // Refreshes the input states, then asks code 5 only while code 9 is down.
  void UpdateInput() override;
  // Reads no input: the request as the last UpdateInput left it, or raised
  // by a quit signal.
  bool QuitRequested() override;
};

// Registered at exit by Init: shuts SDL down before the engine is released.
void QuitSDL();
// SDL_mixer's music-finished callback: MusicFinished of the global engine.
void MusicFinishedHook();
