/*
 * Checks how an animation sequence builds frames from a first rectangle, a count and a step, and
 * how it maps an index to a frame. The last test covers the list that holds sequences, which finds
 * them by position and not by id.
 */
#include <gtest/gtest.h>

#include "fwAnimation.h"

TEST(AnimSequence, AddFramesStepsFromTheFirstFrame) {
  TfwAnimSequence S(10, 1, 0);
  EXPECT_EQ(S.GetFrameCount(), 0);
  // Each frame lies one step after the previous one, so these three start at x 0, 32 and 64; the
  // single frame added next gets index 3.
  S.AddFrames(0, 100, 32, 48, 3, 32, 0);
  S.AddFrame(5, 6, 7, 8);
  ASSERT_EQ(S.GetFrameCount(), 4);
  EXPECT_EQ(S.GetFrame(0), (TCERect{0, 100, 32, 48}));
  EXPECT_EQ(S.GetFrame(2), (TCERect{64, 100, 32, 48}));
  EXPECT_EQ(S.GetFrame(3), (TCERect{5, 6, 7, 8}));
}

TEST(AnimSequence, CountsOfZeroOrLessAddNothingAndZeroStepsRepeat) {
  TfwAnimSequence S(1, 0, 0);
  S.AddFrames(1, 2, 3, 4, 0, 1, 1);
  S.AddFrames(1, 2, 3, 4, -5, 1, 1);
  EXPECT_EQ(S.GetFrameCount(), 0);
  S.AddFrames(9, 9, 2, 2, 3, 0, 0);
  ASSERT_EQ(S.GetFrameCount(), 3);
  EXPECT_EQ(S.GetFrame(2), (TCERect{9, 9, 2, 2}));
  // The list already holds three frames, so these become 3 and 4; frame 4 is one step on: -4 - 3 =
  // -7 and 7 + 5 = 12.
  S.AddFrames(-4, 7, 1, 1, 2, -3, 5);
  EXPECT_EQ(S.GetFrame(4), (TCERect{-7, 12, 1, 1}));
}

TEST(AnimSequence, GetFrameTakesTheIndexModuloTheCount) {
  TfwAnimSequence S(1, 0, 0);
  S.AddFrames(0, 0, 1, 1, 4, 10, 0);
  // Negative indexes wrap upwards, so -1 means frame 3, and INT32_MAX modulo 4 is also 3.
  struct {
    int32_t Index, X;
  } Cases[] = {{0, 0}, {3, 30}, {4, 0}, {6, 20}, {-4, 0}, {-1, 30}, {INT32_MAX, 30}};
  for (const auto &C : Cases) EXPECT_EQ(S.GetFrame(C.Index).X, C.X) << "index " << C.Index;
}

TEST(AnimSequence, AnEmptySequenceHasNoFrameToGive) {
  TfwAnimSequence S(1, 0, 0);
  try {
    S.GetFrame(0);
    FAIL() << "no error";
  } catch (const EDivByZero &E) {
    EXPECT_STREQ(E.what(), "Division by zero");
  }
}

TEST(AnimSequences, KeepsSequencesWithTheSameIdInOrder) {
  TfwAnimSequences List;
  auto *A = List.AddSequence(7, 3, 0);
  auto *B = List.AddSequence(7, 5, 42);
  ASSERT_EQ(List.Count(), 2);
  EXPECT_EQ(List.GetSequence(0), A);
  EXPECT_EQ(List.GetSequence(1), B);
  EXPECT_EQ(B->FId, 7);
  EXPECT_EQ(B->FDirection, 5);
  EXPECT_EQ(B->FValue, 42);
  EXPECT_THROW(List.GetSequence(2), EListError);
  List.Add(new TfwObject());
  EXPECT_THROW(List.GetSequence(2), EInvalidCast);
}
