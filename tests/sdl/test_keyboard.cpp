// The keyboard TfwSDLInputStates of the Pandora and Windows builds. On the
// dummy driver SDL_GetKeyState hands out SDL's own writable array, so a test
// holds keys down by writing into it.
#include "SdlTestSupport.h"

#if !defined(FW_TARGET_CAANOO)

namespace {

// Key state is tested by writing into SDL's key array, calling Update and asking IsKeyDown by
// number. A code is an index into that array, so writing at SDLK_UP and asking for 273 concern the
// same key. The fixture leaves audio closed because nothing here plays sound.
class Keyboard : public TSdlTest {
protected:
  Keyboard() { FOpenAudio = false; }
  Uint8 *Keys() { return SDL_GetKeyState(nullptr); }
};

}  // namespace

TEST_F(Keyboard, TheKeyCountIsSDLsAndNoKeyIsDownAtFirst) {
  TfwSDLInputStates S;
  EXPECT_EQ(S.NumKeys(), static_cast<int32_t>(SDLK_LAST));
  for (int32_t Code = 0; Code < S.NumKeys(); ++Code) ASSERT_FALSE(S.IsKeyDown(Code, 0)) << Code;
}

TEST_F(Keyboard, AHeldKeyIsDownUntilItIsReleased) {
  TfwSDLInputStates S;
  Keys()[SDLK_UP] = 1;
  S.Update();
  EXPECT_TRUE(S.IsKeyDown(273, 0));
  EXPECT_FALSE(S.IsKeyDown(274, 0));
  // Pumping the event queue must not clear an entry that was written by hand.
  SDL_PumpEvents();
  S.Update();
  EXPECT_TRUE(S.IsKeyDown(273, 0));
  Keys()[SDLK_UP] = 0;
  S.Update();
  EXPECT_FALSE(S.IsKeyDown(273, 0));
}

TEST_F(Keyboard, TwoKeysHeldTogetherAreBothDown) {
  TfwSDLInputStates S;
  Keys()[SDLK_RIGHT] = 1;
  Keys()[SDLK_DOWN] = 1;
  S.Update();
  EXPECT_TRUE(S.IsKeyDown(275, 0));
  EXPECT_TRUE(S.IsKeyDown(274, 0));
  // 276 is the neighbour of 275, so an answer read one entry off would show here.
  EXPECT_FALSE(S.IsKeyDown(276, 0));
}

TEST_F(Keyboard, CodesOutsideTheArrayAreNeverDown) {
  TfwSDLInputStates S;
  // With the whole array held down, both ends, 0 and SDLK_LAST - 1, answer true, and the codes
  // around and far beyond them must still answer false.
  for (int I = 0; I < SDLK_LAST; ++I) Keys()[I] = 1;
  S.Update();
  EXPECT_TRUE(S.IsKeyDown(0, 0));
  EXPECT_TRUE(S.IsKeyDown(SDLK_LAST - 1, 0));
  EXPECT_FALSE(S.IsKeyDown(-1, 0));
  EXPECT_FALSE(S.IsKeyDown(SDLK_LAST, 0));
  EXPECT_FALSE(S.IsKeyDown(SDLK_LAST + 1, 0));
  EXPECT_FALSE(S.IsKeyDown(1 << 20, 0));
  EXPECT_FALSE(S.IsKeyDown(INT32_MIN, 0));
  EXPECT_FALSE(S.IsKeyDown(INT32_MAX, 0));
  // The array belongs to SDL and not to S, so the keys are let go by hand.
  for (int I = 0; I < SDLK_LAST; ++I) Keys()[I] = 0;
}

TEST_F(Keyboard, TheAnswerDoesNotDependOnReserved) {
  TfwSDLInputStates S;
  Keys()[SDLK_ESCAPE] = 1;
  S.Update();
  EXPECT_TRUE(S.IsKeyDown(27, 0));
  EXPECT_TRUE(S.IsKeyDown(27, -1));
  EXPECT_TRUE(S.IsKeyDown(27, 12345));
  // 101 is SDLK_e, which is not held; a nonzero second argument does not make it count as down.
  EXPECT_FALSE(S.IsKeyDown(101, 7));
}

TEST_F(Keyboard, ResetAndAnyPressedLeaveTheKeysAlone) {
  TfwSDLInputStates S;
  Keys()[SDLK_e] = 1;
  S.Update();
  S.Reset();
  // The answer is false although a key is held, and Reset before it did not release that key.
  EXPECT_FALSE(S.AnyPressed());
  EXPECT_TRUE(S.IsKeyDown(101, 0));
  EXPECT_EQ(S.StateCount(), 0);
}

#endif
