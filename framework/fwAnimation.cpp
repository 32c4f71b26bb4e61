/*
 * Keeps frame rectangles in the order they are added, singly or as evenly stepped runs, and looks
 * them up by an index that wraps round, so a running counter can serve as the index. The list
 * creates each sequence and returns it empty, for the caller to fill.
 */
#include "fwAnimation.h"

#include "fwRuntime.h"

TfwAnimSequence::TfwAnimSequence(uint8_t Id, uint8_t Direction, int32_t Value)
    : FId(Id), FDirection(Direction), FValue(Value) {}

TfwAnimSequence::~TfwAnimSequence() { FFrames.clear(); }

TCERect TfwAnimSequence::GetFrame(int32_t Index) const {
  // With 4 frames, index 6 gives 2; index -5 gives -1, which the fold below turns into 3.
  int32_t P = IntMod(Index, GetFrameCount());
  // A negative index with a remainder names no frame; fold it back into range
  // rather than read outside the frames.
  if (P < 0) P += GetFrameCount();
  return FFrames[static_cast<size_t>(P)];
}

void TfwAnimSequence::AddFrame(int32_t X, int32_t Y, int32_t W, int32_t H) {
  FFrames.push_back(TCERect{X, Y, W, H});
}

void TfwAnimSequence::AddFrames(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t Count, int32_t StepX,
                                int32_t StepY) {
  for (int32_t I = 0; I < Count; ++I) {
    AddFrame(X, Y, W, H);
    X = WrapAdd(X, StepX);
    Y = WrapAdd(Y, StepY);
  }
}

TfwAnimSequence *TfwAnimSequences::GetSequence(int32_t Index) const {
  return fwCheckedCast<TfwAnimSequence>(GetItem(Index));
}

TfwAnimSequence *TfwAnimSequences::AddSequence(uint8_t Id, uint8_t Direction, int32_t Value) {
  auto *Seq = new TfwAnimSequence(Id, Direction, Value);
  Add(Seq);
  return Seq;
}
