// Numbered animation sequences cut from a sprite sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "fwCustomEngine.h"
#include "fwObjectlist.h"

class TfwAnimSequence : public TfwObject {
public:
  TfwAnimSequence(uint8_t Id, uint8_t Direction, int32_t Value);
  ~TfwAnimSequence() override;

  int32_t GetFrameCount() const { return static_cast<int32_t>(FFrames.size()); }
  // Frame Index modulo the frame count; an empty sequence raises "Division by zero".
  TCERect GetFrame(int32_t Index) const;
  void AddFrame(int32_t X, int32_t Y, int32_t W, int32_t H);
  void AddFrames(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t Count, int32_t StepX, int32_t StepY);

  const uint8_t FId;
  const uint8_t FDirection;
  const int32_t FValue;

private:
  std::vector<TCERect> FFrames;
};

class TfwAnimSequences : public TfwObjectList {
public:
  TfwAnimSequence *GetSequence(int32_t Index) const;
  TfwAnimSequence *AddSequence(uint8_t Id, uint8_t Direction, int32_t Value);
};
