// The game's figures: a plain sprite, an animated sprite with numbered
// sequences and a frame timer, and the looping movement script that drives an
// animated sprite step by step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fwAnimation.h"
#include "fwCustomEngine.h"
#include "uWorldData.h"

class TCustomSprite {
public:
  // The surface is not owned; its size is read here once. A null surface gives
  // a sprite that never draws.
  explicit TCustomSprite(TfwCESurface *Surface);
  virtual ~TCustomSprite();

  TCustomSprite(const TCustomSprite &) = delete;
  TCustomSprite &operator=(const TCustomSprite &) = delete;

  void SetPosition(int32_t AX, int32_t AY, int32_t AZ);
  // Plain wrapping addition, no bounds.
  void MoveBy(int32_t DX, int32_t DY, int32_t DZ);
  // Draws the whole image at (X + 160, Y + 80); the view and offsets are unused.
  virtual void Draw(const TWorldView &View, TfwCESurface *Target, int32_t OffsetX, int32_t OffsetY);

  TfwCESurface *Surface() const { return FSurface; }

protected:
  TfwCESurface *FSurface;

public:
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;  // kept, never used for drawing

protected:
  int32_t FWidth;
  int32_t FHeight;
};

class TSpriteMovement;

class TAnimSprite : public TCustomSprite {
public:
  // Reads the global engine's clock, when there is one, to start the frame timer.
  explicit TAnimSprite(TfwCESurface *Surface);
  ~TAnimSprite() override;

  void AddSequence(uint8_t Id, int32_t SX, int32_t SY, int32_t W, int32_t H, int32_t Count, int32_t StepX,
                   int32_t StepY);
  void AddDirSequence(uint8_t Id, uint8_t ADirection, int32_t SX, int32_t SY, int32_t W, int32_t H,
                      int32_t Count, int32_t StepX, int32_t StepY);
  // Selects the first sequence with frames that carries Id; false when nothing
  // was switched (Id 0, Id already current, or no such sequence with frames).
  bool SetSequence(uint8_t Id);
  // A delay of 0 keeps the previous one.
  void SetFrameDelay(uint32_t Delay);
  // True once FFrameDelay ms have passed since FLastFrameTicks; a clock below
  // FLastFrameTicks is never due. Changes nothing.
  bool FrameDue() const;
  // One frame step, if due; restarts the timer from the current clock.
  void NextFrame(bool Forward);
  // The current frame's rectangle, its bottom centre at the projected position;
  // Rect is left alone when there is no drawable frame.
  void GetScreenRect(const TWorldView &View, TCERect &Rect) const;
  void Draw(const TWorldView &View, TfwCESurface *Target, int32_t OffsetX, int32_t OffsetY) override;

  const TfwAnimSequences &Sequences() const { return *FSequences; }
  const TfwAnimSequence *CurrentSequence() const { return FSequence; }
  int32_t Frame() const { return FFrame; }
  uint32_t FrameDelay() const { return FFrameDelay; }
  uint32_t LastFrameTicks() const { return FLastFrameTicks; }
  int32_t MovementStep() const { return FMovementStep; }

private:
  // The script keeps its progress in the sprite and sets its frame directly.
  friend class TSpriteMovement;

  // The current drawable frame, or false.
  bool CurrentFrame(TCERect &R) const;

  std::unique_ptr<TfwAnimSequences> FSequences;
  TfwAnimSequence *FSequence = nullptr;  // an entry of FSequences, not owned
  int32_t FFrame = -1;
  uint32_t FFrameDelay = 50;
  uint32_t FLastFrameTicks = 0;

public:
  // Direction code of the sequence SetSequence last matched.
  uint8_t Direction = 0;

private:
  int32_t FMovementStep = -1;  // last script step applied; -1 for none
};

#pragma pack(push, 1)
struct TModifierData {
  uint8_t SequenceId;
  int32_t Frame;
  int32_t DX;
  int32_t DY;
};
#pragma pack(pop)

class TSpriteMovement {
public:
  TSpriteMovement();
  virtual ~TSpriteMovement();

  void AddStep(uint8_t SequenceId, int32_t Frame, int32_t DX, int32_t DY);
  // One step per frame of First..Last. The script is resized to
  // Count + Last - First + 1 first, so Last < First - 1 drops steps from the end;
  // a negative size raises ERangeError and changes nothing.
  void AddSteps(uint8_t SequenceId, int32_t First, int32_t Last, int32_t DX, int32_t DY);
  // Takes the sprite's next step (looping) when its frame timer is due.
  void Apply(TAnimSprite *Sprite);

  int32_t Count() const { return FCount; }
  // Raises ERangeError outside 0..Count - 1.
  TModifierData Step(int32_t Index) const;

private:
  std::vector<TModifierData> FSteps;
  int32_t FCount = 0;
};
