// The Windows build shows at most one frame per 18 ms: before presenting, the
// engine sleeps off whatever is left of the pause since the previous frame.
#include "fwCustomEngine.h"

static const uint32_t FramePause = 18;

uint32_t TfwCEEngineLayer::ElapsedSinceLastFrame() {
  // Unsigned, so a wrap of the millisecond clock still gives the true distance.
  return static_cast<uint32_t>(GetTicks() - FLastFrameTicks);
}

void TfwCEEngineLayer::ShowFrame(TfwCESurface *Surface, bool) {
  FFrameCount = static_cast<uint32_t>(FFrameCount + 1u);
  uint32_t Elapsed = ElapsedSinceLastFrame();
  if (Elapsed < FramePause) Delay(FramePause - Elapsed);
  Flip(Surface);
  FLastFrameTicks = GetTicks();
}
