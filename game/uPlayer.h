// The caveman's movement: four directional inputs turned into a step of two
// world units per axis, the walking or standing animation of its direction,
// the footstep sound and the scrolling of the view against the step.
#pragma once

#include <cstdint>

// This frame's step along world X and world Y: -2, 0 or +2, and 0 on an axis
// whose step was dropped.
extern int32_t MoveX;
extern int32_t MoveY;

// The input codes of the four directions, fixed per build.
#if defined(FW_TARGET_CAANOO)
// The stick's codes of the joystick input states.
constexpr int32_t InputLeft = 11;
constexpr int32_t InputUp = 10;
constexpr int32_t InputRight = 13;
constexpr int32_t InputDown = 12;
#else
// SDL key symbols of the cursor keys.
constexpr int32_t InputLeft = 276;
constexpr int32_t InputUp = 273;
constexpr int32_t InputRight = 275;
constexpr int32_t InputDown = 274;
#endif

// Limits in world units: a step to LowerBound or less, or past UpperBound, is
// dropped; the view follows only while the coordinate lies in the scroll band.
constexpr int32_t LowerBound = 20;
constexpr int32_t UpperBound = 4096;
constexpr int32_t ScrollBandLow = 80;
constexpr int32_t ScrollBandHigh = 4016;

// Direction code 0 to 8 of a step: 0 no step, then clockwise from up-left on
// the screen (1: X-, 2: X- Y-, 3: Y-, 4: X+ Y-, 5: X+, 6: X+ Y+, 7: Y+, 8: X- Y+).
uint8_t DirectionOf(int32_t DX, int32_t DY);

// The caveman's sequence ids for a direction code 1 to 8.
inline uint8_t WalkingSequenceOf(uint8_t Direction) {
  return Direction == 8 ? 9 : static_cast<uint8_t>(Direction + 9);
}
inline uint8_t StandingSequenceOf(uint8_t Direction) {
  return Direction == 8 ? 1 : static_cast<uint8_t>(Direction + 1);
}

// One movement step; run once per frame, last.
void MovePlayer();
