/*
 * Places, animates and scripts the game's figures. Sequences are added first, SetSequence picks
 * one, and then NextFrame or a script's Apply moves the frame on; both ask FrameDue and restart
 * the same timer, so whichever runs first takes the tick. Draw and GetScreenRect both go through
 * CurrentFrame, which turns down an index out of range, and then project the position with the
 * world view. A script's progress is kept in the sprite, so one script can drive several sprites,
 * each at its own step.
 */
#include "uSprites.h"

#include <limits>

#include "fwRuntime.h"

// ---------------------------------------------------------------------------
// TCustomSprite

TCustomSprite::TCustomSprite(TfwCESurface *Surface)
    : FSurface(Surface), FWidth(Surface ? Surface->GetWidth() : 0), FHeight(Surface ? Surface->GetHeight() : 0) {}

TCustomSprite::~TCustomSprite() {}

void TCustomSprite::SetPosition(int32_t AX, int32_t AY, int32_t AZ) {
  X = AX;
  Y = AY;
  Z = AZ;
}

void TCustomSprite::MoveBy(int32_t DX, int32_t DY, int32_t DZ) {
  X = WrapAdd(X, DX);
  Y = WrapAdd(Y, DY);
  Z = WrapAdd(Z, DZ);
}

void TCustomSprite::Draw(const TWorldView &, TfwCESurface *Target, int32_t, int32_t) {
  if (!FSurface) return;
  FSurface->DrawPart(Target, WrapAdd(X, 160), WrapAdd(Y, 80), 0, 0, FWidth, FHeight);
}

// ---------------------------------------------------------------------------
// TAnimSprite

static uint32_t ClockNow() {
  TfwCEEngineLayer *Engine = GetEngine();
  return Engine ? Engine->GetTicks() : 0;
}

TAnimSprite::TAnimSprite(TfwCESurface *Surface) : TCustomSprite(Surface), FSequences(new TfwAnimSequences()) {
  FLastFrameTicks = ClockNow();
}

TAnimSprite::~TAnimSprite() {
  FSequence = nullptr;
  FSequences.reset();
}

void TAnimSprite::AddSequence(uint8_t Id, int32_t SX, int32_t SY, int32_t W, int32_t H, int32_t Count,
                              int32_t StepX, int32_t StepY) {
  AddDirSequence(Id, 0, SX, SY, W, H, Count, StepX, StepY);
}

void TAnimSprite::AddDirSequence(uint8_t Id, uint8_t ADirection, int32_t SX, int32_t SY, int32_t W, int32_t H,
                                 int32_t Count, int32_t StepX, int32_t StepY) {
  TfwAnimSequence *Seq = FSequences->AddSequence(Id, ADirection, 0);
  if (Seq) Seq->AddFrames(SX, SY, W, H, Count, StepX, StepY);
}

bool TAnimSprite::SetSequence(uint8_t Id) {
  if (Id == 0) return false;
  // Selecting the running sequence again must not restart it.
  if (FSequence && FSequence->FId == Id) return false;
  const int32_t N = FSequences->Count();
  for (int32_t I = 0; I < N; ++I) {
    TfwAnimSequence *Seq = FSequences->GetSequence(I);
    if (!Seq || Seq->FId != Id) continue;
    Direction = Seq->FDirection;
    if (Seq->GetFrameCount() > 0) {
      FSequence = Seq;
      // The old index may not exist in the new sequence, such as frame 7 when a walking cycle
      // gives way to a one-frame pose. The timer runs on untouched.
      FFrame = 0;
      return true;
    }
  }
  return false;
}

void TAnimSprite::SetFrameDelay(uint32_t Delay) {
  if (Delay != 0) FFrameDelay = Delay;
}

bool TAnimSprite::FrameDue() const {
  if (!FSequence) return false;
  TfwCEEngineLayer *Engine = GetEngine();
  if (!Engine) return false;
  // Widened so that a clock below the last step reads as negative, not as a
  // huge unsigned gap.
  const int64_t Elapsed = static_cast<int64_t>(Engine->GetTicks()) - static_cast<int64_t>(FLastFrameTicks);
  // With the last step at 1000 and a delay of 100, 1099 is too early and 1100 is due; a clock of
  // 900 gives -100 and waits.
  return Elapsed >= static_cast<int64_t>(FFrameDelay);
}

void TAnimSprite::NextFrame(bool Forward) {
  if (!FSequence || !FrameDue()) return;
  // Restarted from now, not advanced by the delay, so lost time is not caught up: 130 ms after a
  // step with a delay of 50 this takes one step, not two.
  FLastFrameTicks = GetEngine()->GetTicks();
  const int32_t N = FSequence->GetFrameCount();
  if (N <= 0) return;
  if (Forward) {
    FFrame = WrapAdd(FFrame, 1);
    if (FFrame >= N) FFrame = 0;
  } else {
    FFrame = WrapSub(FFrame, 1);
    if (FFrame < 0) FFrame = N - 1;
  }
}

bool TAnimSprite::CurrentFrame(TCERect &R) const {
  // The script may leave any frame index; only one in range is drawn.
  if (!FSurface || !FSequence || FFrame < 0 || FFrame >= FSequence->GetFrameCount()) return false;
  R = FSequence->GetFrame(FFrame);
  return true;
}

void TAnimSprite::GetScreenRect(const TWorldView &View, TCERect &Rect) const {
  TCERect R;
  if (!CurrentFrame(R)) return;
  int32_t SX, SY;
  MapToScreen(View, X, Y, SX, SY);
  Rect = TCERect{WrapSub(SX, IntDiv(R.W, 2)), WrapSub(SY, R.H), R.W, R.H};
}

// For the spider at X 132, Y 100 without scroll, SX is 32, so its 36 pixel wide frame starts at 32
// - 18 + 160 = 174.
void TAnimSprite::Draw(const TWorldView &View, TfwCESurface *Target, int32_t OffsetX, int32_t OffsetY) {
  TCERect R;
  if (!CurrentFrame(R)) return;
  int32_t SX, SY;
  MapToScreen(View, X, Y, SX, SY);
  // The position is the frame's bottom centre: the figure's feet.
  FSurface->DrawPart(Target, WrapAdd(WrapSub(SX, IntDiv(R.W, 2)), OffsetX), WrapAdd(WrapSub(SY, R.H), OffsetY),
                     R.X, R.Y, R.W, R.H);
}

// ---------------------------------------------------------------------------
// TSpriteMovement

TSpriteMovement::TSpriteMovement() {}

TSpriteMovement::~TSpriteMovement() { FSteps.clear(); }

// FSteps.size() and FCount must stay equal, since Step and Apply check an index against FCount
// alone.
void TSpriteMovement::AddStep(uint8_t SequenceId, int32_t Frame, int32_t DX, int32_t DY) {
  FSteps.resize(static_cast<size_t>(FCount) + 1);
  FSteps[static_cast<size_t>(FCount)] = TModifierData{SequenceId, Frame, DX, DY};
  ++FCount;
}

void TSpriteMovement::AddSteps(uint8_t SequenceId, int32_t First, int32_t Last, int32_t DX, int32_t DY) {
  // Counted in 64 bits so that extreme ranges reach the check instead of overflowing. Adding
  // frames 0 to 7 to a script of 11 steps gives 11 + 7 - 0 + 1 = 19.
  const int64_t N = static_cast<int64_t>(FCount) + (static_cast<int64_t>(Last) - First) + 1;
  if (N < 0 || N > std::numeric_limits<int32_t>::max()) throw ERangeError();
  // Resized before writing: a range that ends before First - 1 drops steps.
  FSteps.resize(static_cast<size_t>(N));
  for (int64_t F = First; F <= Last; ++F)
    FSteps[static_cast<size_t>(FCount + (F - First))] = TModifierData{SequenceId, static_cast<int32_t>(F), DX, DY};
  FCount = static_cast<int32_t>(N);
}

TModifierData TSpriteMovement::Step(int32_t Index) const {
  if (Index < 0 || Index >= FCount) throw ERangeError();
  return FSteps[static_cast<size_t>(Index)];
}

void TSpriteMovement::Apply(TAnimSprite *Sprite) {
  if (!Sprite || FCount <= 0 || !Sprite->FrameDue()) return;
  // FrameDue was true, so the sprite has a sequence and the engine exists; neither is checked
  // again here.
  const uint8_t Current = Sprite->FSequence->FId;

  int32_t I = WrapAdd(Sprite->FMovementStep, 1);
  // A new sprite starts at -1 and so takes step 0 first. With 22 steps, 21 is followed by 0; an
  // index kept from a longer script also falls back to 0.
  if (I < 0 || I >= FCount) I = 0;
  Sprite->FMovementStep = I;
  Sprite->FLastFrameTicks = GetEngine()->GetTicks();

  const TModifierData S = FSteps[static_cast<size_t>(I)];
  // If the switch fails, the old sequence stays, but the frame and the move below still apply.
  if (S.SequenceId != Current) Sprite->SetSequence(S.SequenceId);
  // The step's frame wins over the 0 a switch has just set, unchecked.
  Sprite->FFrame = S.Frame;
  Sprite->MoveBy(S.DX, S.DY, 0);
}
