// The program body: creates the engine, opens the screen, lets the scene set
// itself up and runs the frame loop until the engine reports a quit request.
#pragma once

#include <cstdint>

#include "fwCustomEngine.h"

// The five fixed places where the scene plugs into the body.
class TScenePoints {
public:
  virtual ~TScenePoints() = default;
  virtual void Setup() {}
  virtual void Draw() {}
  // The overlay point runs only while this answers true.
  virtual bool HasOverlay() { return false; }
  virtual void Overlay() {}
  virtual void Update() {}
  virtual void Move() {}
};

extern TfwCESurface *Screen;
extern uint32_t DrawTicks;
extern uint32_t FrameTicks;

using TEngineFactory = TfwCEEngineLayer *(*)();

// Exit status: 0 after a quit through the platform's quit input or a quit
// signal, 1 when the engine could not open its screen or an error ended the
// body, unless a quit request had come by then.
int RunGameBody(TEngineFactory CreateEngine, TScenePoints &Points);
