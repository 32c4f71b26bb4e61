// A program built like the game, on the test engine, whose behaviour is picked
// by its first argument. The core tests run it as a child process to see the
// real start-up and shut-down order, the log on disk and the exit status.
#include <cstring>
#include <stdexcept>
#include <string>

#include "TestEngine.h"
#include "fwLogging.h"
#include "fwRuntime.h"
#include "uGameLoop.h"

static std::string Mode;

class TSpineEngine : public TTestEngine {
public:
  TSpineEngine() { TicksPerRead = 1; }
  ~TSpineEngine() override { Log(GetEngine() == nullptr ? "engine destroyed, global cleared" : "engine destroyed"); }

  TfwCESurface *Init(int32_t W, int32_t H, int32_t Bpp) override {
    fwAddExitProc([] { Log("exit procedure 1"); });
    fwAddExitProc([] { Log("exit procedure 2"); });
    InitGivesScreen = Mode != "noscreen";
    QuitAfterFrames = 3;
    return TTestEngine::Init(W, H, Bpp);
  }
};

class TSpineScene : public TScenePoints {
public:
  void Setup() override {
    if (Mode == "error") throw EDivByZero();
    if (Mode == "unhandled") throw std::logic_error("not a system error");
    if (Mode == "blocks")
      for (int I = 0; I < 20; ++I) Log("line " + std::to_string(I) + " of a log that grows in blocks");
  }
  void Draw() override { Log("draw"); }
  bool HasOverlay() override { return Mode == "overlay"; }
  void Overlay() override { Log("overlay"); }
  void Update() override { Log("update"); }
  void Move() override { Log("move"); }
};

static TfwCEEngineLayer *CreateEngine() { return new TSpineEngine(); }

static int Body() {
  TSpineScene Scene;
  return RunGameBody(CreateEngine, Scene);
}

int main(int argc, char **argv) {
  Mode = argc > 1 ? argv[1] : "quit";
  return fwRunProgram(Body);
}
