/*
 * Supplies the platform-independent part of the engine: resource base classes, latched input, the
 * global engine pointer and the program runner. An input update passes from the engine through the
 * states to their sensors, and a press stays latched in its state until it is read or reset. The
 * runner starts logging first, then runs the body, the exit procedures, the engine's destruction
 * and the end of logging in that order, so exit procedures still find the engine and its
 * destructor can still log.
 */
#include "fwCustomEngine.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "fwLogging.h"
#include "fwRuntime.h"

// ---------------------------------------------------------------------------
// Resources

TfwCELoadable::TfwCELoadable() : FLoaded(false), FReserved(0) {}

TfwCELoadable::~TfwCELoadable() {
  // A base destructor cannot reach the derived Unload; each concrete class
  // releases its own handle in its own destructor.
  TfwCELoadable::Unload();
  FReservedText.clear();
}

void TfwCELoadable::Unload() { FLoaded = false; }

TfwCEDrawable::~TfwCEDrawable() { TfwCEDrawable::Unload(); }

void TfwCEDrawable::Unload() {}

bool TfwCESurface::SetAlpha(uint8_t) { return false; }

void TfwCEFont::DrawText(TfwCESurface *Target, int32_t X, int32_t Y, const std::string &Text,
                         uint32_t Color) {
  // The rendered surface belongs to this call: it is deleted after drawing and also when DrawAt
  // throws, before the error travels on.
  TfwCESurface *Rendered = RenderText(Text, Color);
  if (!Rendered) return;
  try {
    Rendered->DrawAt(Target, X, Y);
  } catch (...) {
    delete Rendered;
    throw;
  }
  delete Rendered;
}

// ---------------------------------------------------------------------------
// Input

TfwCEInputState::TfwCEInputState() : FSensors(new TfwObjectList()) {}

TfwCEInputState::~TfwCEInputState() {
  delete FSensors;
  FSensors = nullptr;
}

void TfwCEInputState::AddSensor(TfwCESensorInput *Sensor) {
  if (Sensor) FSensors->Add(Sensor);
}

bool TfwCEInputState::AnySensorActive() {
  bool Result = false;
  for (int32_t I = 0; I < FSensors->Count(); ++I) {
    auto *Sensor = fwCheckedCast<TfwCESensorInput>(FSensors->GetItem(I));
    if (!Sensor) continue;
    // Polled even when an earlier sensor was active; only the IsActive call is skipped then.
    Sensor->Poll();
    if (!Result) Result = Sensor->IsActive();
  }
  return Result;
}

// Reading consumes the latch, but while a sensor stays active the next Update sets it again.
bool TfwCEInputState::WasPressed() {
  bool Result = FPressed;
  FPressed = false;
  return Result;
}

// FActive and FHoldCount stay as they are, so an input held across a reset goes on counting as the
// same press, with FPressTicks left at 0.
void TfwCEInputState::Reset() {
  FPressTicks = 0;
  FPressed = false;
}

void TfwCEInputState::Update() {
  // The owner is set by AddState; a state not yet added polls nothing.
  if (!FOwner) return;
  bool A = AnySensorActive();
  // FActive still holds the previous update's result here. Active for three updates and then
  // released, FHoldCount runs 0, 1, 2 and reaches 3 on the release; FPressTicks is cleared one
  // inactive update later.
  if (!FActive) {
    if (A) {
      FHoldCount = 0;
      FPressTicks = GetEngine()->GetTicks();
    } else {
      FPressTicks = 0;
    }
  } else {
    FHoldCount = WrapAdd(FHoldCount, 1);
  }
  FActive = A;
  // Accumulated rather than assigned, so a press released before anyone reads it is not lost.
  FPressed = FPressed || A;
}

TfwCEInputStates::TfwCEInputStates() : FStates(new TfwObjectList()) {}

TfwCEInputStates::~TfwCEInputStates() {
  delete FStates;
  FStates = nullptr;
}

TfwCEInputState *TfwCEInputStates::AddState(TfwCEInputState *State) {
  if (!State) return nullptr;
  State->FOwner = this;
  FStates->Add(State);
  return State;
}

void TfwCEInputStates::Reset() {
  for (int32_t I = 0; I < FStates->Count(); ++I)
    if (auto *S = fwCheckedCast<TfwCEInputState>(FStates->GetItem(I))) S->Reset();
}

void TfwCEInputStates::Update() {
  if (!FStates) return;
  for (int32_t I = 0; I < FStates->Count(); ++I)
    if (auto *S = fwCheckedCast<TfwCEInputState>(FStates->GetItem(I))) S->Update();
}

bool TfwCEInputStates::AnyPressed() {
  bool Result = false;
  // No short cut: every latch ends cleared.
  for (int32_t I = 0; I < FStates->Count(); ++I)
    if (auto *S = fwCheckedCast<TfwCEInputState>(FStates->GetItem(I)))
      if (S->WasPressed()) Result = true;
  return Result;
}

bool TfwCEInputStates::IsKeyDown(int32_t, int32_t) { return false; }

// ---------------------------------------------------------------------------
// The engine

TfwCEEngineLayer::TfwCEEngineLayer(bool Flag1, bool ShowCursor)
    : FReserved1(0), FFlag1(Flag1), FShowCursor(ShowCursor), FLastFrameTicks(0), FFrameCount(0),
      FReserved2(0) {}

TfwCEEngineLayer::~TfwCEEngineLayer() {
  TfwCEInputStates *States = InputStates;
  // Cleared before the delete, so that code running while the states are destroyed finds no input
  // states.
  InputStates = nullptr;
  delete States;
}

TfwCEInputState *TfwCEEngineLayer::AddInputState(TfwCEInputState *State) {
  if (InputStates && State) return InputStates->AddState(State);
  return nullptr;
}

void TfwCEEngineLayer::UpdateInput() {
  if (InputStates) InputStates->Update();
}

bool TfwCEEngineLayer::AnyInputPressed() { return InputStates ? InputStates->AnyPressed() : false; }

bool TfwCEEngineLayer::QuitRequested() { return false; }

void TfwCEEngineLayer::MusicFinished() {}

#if !defined(FW_TARGET_WINDOWS)
// The handhelds show every frame at once; the Windows build paces its frames
// in its own platform folder.
void TfwCEEngineLayer::ShowFrame(TfwCESurface *Surface, bool) {
  FFrameCount = static_cast<uint32_t>(FFrameCount + 1u);
  Flip(Surface);
  FLastFrameTicks = GetTicks();
}
#endif

// ---------------------------------------------------------------------------
// The global engine and the program's start-up and shut-down order

static TfwCEEngineLayer *EngineInstance = nullptr;
static std::vector<void (*)()> ExitProcs;

TfwCEEngineLayer *GetEngine() { return EngineInstance; }

// The former engine is not deleted here; fwCustomEngineShutdown deletes whichever one is set at
// that time.
void SetEngine(TfwCEEngineLayer *Engine) { EngineInstance = Engine; }

void fwCustomEngineStartup() { EngineInstance = nullptr; }

void fwCustomEngineShutdown() {
  // While the engine is being destroyed GetEngine already answers null.
  TfwCEEngineLayer *Engine = EngineInstance;
  EngineInstance = nullptr;
  delete Engine;
}

void fwAddExitProc(void (*Proc)()) { ExitProcs.push_back(Proc); }

void fwRunExitProcs() {
  while (!ExitProcs.empty()) {
    // Last registered runs first. Each is removed before its call, so one that throws is not run
    // twice, and one that registers another has that run next.
    void (*Proc)() = ExitProcs.back();
    ExitProcs.pop_back();
    Proc();
  }
}

// Exit status of a process ended by an error nothing handled.
static const int UnhandledErrorStatus = 2;

static void ReportUnhandled(const char *Msg) {
  std::fprintf(stdout, "An unhandled exception occurred: %s\n", Msg);
  std::fflush(stdout);
}

int fwRunProgram(int (*Body)()) {
  try {
    fwLoggingStartup();
  } catch (const std::exception &E) {
    // Without a log nothing else starts: no engine, no body.
    ReportUnhandled(E.what());
    return UnhandledErrorStatus;
  }
  fwCustomEngineStartup();

  int Status = 0;
  std::string Unhandled;
  bool HasUnhandled = false;
  // Runs one stage and keeps the text of the first std::exception only: later stages still run,
  // and an error during shut-down does not hide the earlier one.
  auto Step = [&](auto &&Fn) {
    try {
      Fn();
    } catch (const std::exception &E) {
      if (!HasUnhandled) {
        HasUnhandled = true;
        Unhandled = E.what();
      }
    }
  };

  Step([&] { Status = Body(); });
  Step([] { fwRunExitProcs(); });
  Step([] { fwCustomEngineShutdown(); });
  Step([] { fwLoggingShutdown(); });

  // An error outranks the body's own status: if Body returns 0 and an exit procedure throws, the
  // result is still 2.
  if (HasUnhandled) {
    ReportUnhandled(Unhandled.c_str());
    return UnhandledErrorStatus;
  }
  std::fflush(stdout);
  return Status;
}
