#include "uPlayer.h"

#include "fwCustomEngine.h"
#include "fwRuntime.h"
#include "uScene.h"
#include "uSprites.h"
#include "uWorldData.h"

int32_t MoveX = 0;
int32_t MoveY = 0;

uint8_t DirectionOf(int32_t DX, int32_t DY) {
  if (DX < 0 && DY == 0) return 1;
  if (DX < 0 && DY < 0) return 2;
  if (DX == 0 && DY < 0) return 3;
  if (DX > 0 && DY < 0) return 4;
  if (DX > 0 && DY == 0) return 5;
  if (DX > 0 && DY > 0) return 6;
  if (DX == 0 && DY > 0) return 7;
  if (DX < 0 && DY > 0) return 8;
  return 0;
}

static bool Held(int32_t Code) { return GetEngine()->InputStates->IsKeyDown(Code, 0); }

static bool OutOfBounds(int32_t Coordinate) {
  return Coordinate <= LowerBound || Coordinate > UpperBound;
}

static bool OutsideScrollBand(int32_t Coordinate) {
  return Coordinate < ScrollBandLow || Coordinate > ScrollBandHigh;
}

void MovePlayer() {
  MoveX = 0;
  MoveY = 0;
  if (Held(InputLeft)) MoveX -= 2;
  if (Held(InputUp)) MoveY -= 2;
  if (Held(InputRight)) MoveX += 2;
  if (Held(InputDown)) MoveY += 2;

  if (MoveX == 0 && MoveY == 0) {
    // Standing sequences carry direction 0, so this turns him once per stop.
    if (Player->Direction >= 1 && Player->Direction <= 8)
      Player->SetSequence(StandingSequenceOf(Player->Direction));
    return;
  }

  if (OutOfBounds(WrapAdd(Player->X, MoveX))) MoveX = 0;
  if (OutOfBounds(WrapAdd(Player->Y, MoveY))) MoveY = 0;
  // Wholly dropped: whatever he was doing goes on, on the spot.
  if (MoveX == 0 && MoveY == 0) return;

  Player->SetSequence(WalkingSequenceOf(DirectionOf(MoveX, MoveY)));
  Player->MoveBy(MoveX, MoveY, 0);

  if (StepsSound && !StepsSound->IsPlaying()) StepsSound->Play(60);

  // The view follows only inside the band, so he keeps his place on the
  // screen there and walks over a still floor near the edges.
  if (OutsideScrollBand(Player->X)) MoveX = 0;
  if (OutsideScrollBand(Player->Y)) MoveY = 0;
  if (MoveX != 0 || MoveY != 0) ScrollView(World, -MoveX, -MoveY);
}
