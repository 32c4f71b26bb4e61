#include "caanoo/fwCaanooSDLEngine.h"

#include <algorithm>
#include <string>

#include "fwLogging.h"

// ---------------------------------------------------------------------------
// Joystick input states

// How far the stick is pushed, 1 to 3, and 4 for the one value -32768, whose
// magnitude only fits once widened.
static uint8_t StickAmount(int32_t Value) {
  int32_t Magnitude = Value < 0 ? -Value : Value;
  return static_cast<uint8_t>(Magnitude >> 13);
}

TfwSDLInputStates::TfwSDLInputStates() {
  Log("open joystick");
  if (SDL_NumJoysticks() > 0) {
    Log(std::to_string(SDL_NumJoysticks()) + " joystick(s) found");
    FJoystick = SDL_JoystickOpen(0);
    if (FJoystick) {
      // Widened first: a nonsensical button count must not overflow.
      int64_t Count = static_cast<int64_t>(SDL_JoystickNumButtons(FJoystick)) + 10;
      FCodeCount = static_cast<int32_t>(std::min<int64_t>(Count, MaxCodes));
      // The line shows the code count, not SDL's button count.
      Log("joystick 0 has " + std::to_string(FCodeCount) + " buttons");
      // SDL then refreshes the joystick whenever the engine pumps events.
      SDL_JoystickEventState(SDL_ENABLE);
    } else {
      Log(std::string("SDL_JoystickOpen failed, error code ") + SDL_GetError());
    }
  } else {
    Log("no joystick found");
  }
}

void TfwSDLInputStates::Update() {
  // SDL answers 0 past the last button, which clears the stick codes of
  // joysticks with ten buttons or fewer on every update.
  for (int32_t I = 0; I < FCodeCount; ++I) FCodeStates[I] = SDL_JoystickGetButton(FJoystick, I);

  // Asked even without a joystick; SDL answers 0 then.
  int32_t X = SDL_JoystickGetAxis(FJoystick, 0);
  int32_t Y = SDL_JoystickGetAxis(FJoystick, 1);
  // Only ever sets: a shared button code reads down while either is active.
  if (X < -StickThreshold) FCodeStates[CodeLeft] = StickAmount(X);
  if (X > StickThreshold) FCodeStates[CodeRight] = StickAmount(X);
  if (Y < -StickThreshold) FCodeStates[CodeUp] = StickAmount(Y);
  if (Y > StickThreshold) FCodeStates[CodeDown] = StickAmount(Y);

  TfwCEInputStates::Update();
}

bool TfwSDLInputStates::IsKeyDown(int32_t Code, int32_t) { return GetState(Code) != 0; }

uint8_t TfwSDLInputStates::GetState(int32_t Code) const {
  if (Code < 0 || Code >= FCodeCount) return 0;
  return FCodeStates[Code];
}

// ---------------------------------------------------------------------------
// The Caanoo engine

void QuitSDL() { SDL_Quit(); }

void MusicFinishedHook() { fwForwardMusicFinished(); }

TfwCEInputStates *TfwCaanooSDLEngine::CreateInputStates() { return new TfwSDLInputStates(); }

TfwCESurface *TfwCaanooSDLEngine::Init(int32_t Width, int32_t Height, int32_t) {
  TfwSDLInitSteps Steps;
  Steps.SDLInitFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
  // A software screen in whatever pixel format SDL offers.
  Steps.VideoFlags = SDL_ANYFORMAT;
  Steps.QuitProc = QuitSDL;
  Steps.MusicFinishedHook = MusicFinishedHook;
  Steps.Lines.SDLStarted = "sdl initialized";
  Steps.Lines.BeforeInputStates = "adding input events";
  Steps.Lines.AfterInputStates = "input events created";
  Steps.Lines.AudioOpened = "audio initialized";
  Steps.Lines.VideoInfoRead = "SDL_GetVideoInfo called";
  Steps.Lines.VideoModeSet = "SDL_SetVideoMode called";
  return InitSDL(Width, Height, Steps);
}

void TfwCaanooSDLEngine::UpdateInput() {
  TfwCustomSDLEngine::UpdateInput();
  if (InputStates && InputStates->IsKeyDown(QuitCode1, 0) && InputStates->IsKeyDown(QuitCode2, 0))
    FQuitRequested = true;
}

bool TfwCaanooSDLEngine::QuitRequested() {
  TakeQuitSignal();
  return FQuitRequested;
}
