/*
 * Tests TSpriteMovement, a list of steps (sequence id, frame, move) that is first built and then
 * applied to animated sprites. The build tests look only at the stored steps; the others set
 * Engine.Ticks by hand and call Apply, which takes at most one step once the sprite's frame delay
 * has passed. The script is shared, while the step index and the timer are read back from the
 * sprite. A sprite takes its starting time from the clock when it is created, so Engine.Ticks must
 * be set before MakeSprite wherever the first step's time matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "TestEngine.h"
#include "uSprites.h"
#include "uWorldData.h"

namespace {

// A plain, unpacked mirror of TModifierData that the expected lists can be written in.
struct Step {
  uint8_t Id;
  int32_t Frame, DX, DY;
};

// The count is asserted first because M.Step raises ERangeError for an index outside the script.
void ExpectSteps(const TSpriteMovement &M, const std::vector<Step> &Want) {
  ASSERT_EQ(M.Count(), static_cast<int32_t>(Want.size()));
  for (size_t I = 0; I < Want.size(); ++I) {
    SCOPED_TRACE("step " + std::to_string(I));
    // Copied out: the record is packed, its fields cannot bind to references.
    const TModifierData S = M.Step(static_cast<int32_t>(I));
    const uint8_t Id = S.SequenceId;
    const int32_t Frame = S.Frame, DX = S.DX, DY = S.DY;
    EXPECT_EQ(Id, Want[I].Id);
    EXPECT_EQ(Frame, Want[I].Frame);
    EXPECT_EQ(DX, Want[I].DX);
    EXPECT_EQ(DY, Want[I].DY);
  }
}

// ---------------------------------------------------------------------------
// Building a script

TEST(SpriteMovementBuild, StepRecordIsPacked) { EXPECT_EQ(sizeof(TModifierData), 13u); }

// AddSteps changes the count by Last - First + 1, which may be zero or negative. From five steps,
// 6..3 gives 5 - 2 = 3, so two steps are lost and none is added; 0..-6 gives 5 - 5 = 0.
TEST(SpriteMovementBuild, AddStepsOverItsRange) {
  const std::vector<Step> Five = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}};
  struct Case {
    const char *Name;
    size_t Before;  // leading steps of Five already in the script
    int32_t First, Last;
    std::vector<Step> After;
  };
  const Case Cases[] = {
      {"eight frames", 0, 0, 7,
       {{10, 0, -2, 0}, {10, 1, -2, 0}, {10, 2, -2, 0}, {10, 3, -2, 0}, {10, 4, -2, 0}, {10, 5, -2, 0},
        {10, 6, -2, 0}, {10, 7, -2, 0}}},
      {"appended after existing", 2, 3, 4, {Five[0], Five[1], {10, 3, -2, 0}, {10, 4, -2, 0}}},
      {"last = first", 5, 6, 6, {Five[0], Five[1], Five[2], Five[3], Five[4], {10, 6, -2, 0}}},
      {"last = first - 1", 5, 6, 5, Five},
      // The script is resized before anything is written: the tail is dropped.
      {"last = first - 3", 5, 6, 3, {Five[0], Five[1], Five[2]}},
      {"shrink to empty", 5, 0, -6, {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSpriteMovement M;
    for (size_t I = 0; I < C.Before; ++I) M.AddStep(Five[I].Id, Five[I].Frame, Five[I].DX, Five[I].DY);
    M.AddSteps(10, C.First, C.Last, -2, 0);
    ExpectSteps(M, C.After);
  }
}

TEST(SpriteMovementBuild, AddStepsToANegativeCountRaisesAndChangesNothing) {
  struct Case {
    int32_t Before, First, Last;
  };
  // The first two cases end at -1 steps: 0 + (2 - 4 + 1) and 3 + (-5 - 0 + 1). In the third,
  // 32-bit arithmetic would wrap Last - First + 1 round to 2 and look like a valid count, yet the
  // range error is still required.
  const Case Cases[] = {{0, 4, 2}, {3, 0, -5}, {0, 2147483647, -2147483647 - 1}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Before) + ": " + std::to_string(C.First) + ".." + std::to_string(C.Last));
    TSpriteMovement M;
    std::vector<Step> Kept;
    for (int32_t I = 0; I < C.Before; ++I) {
      M.AddStep(1, I, 1, 1);
      Kept.push_back({1, I, 1, 1});
    }
    EXPECT_EQ(ErrorOf([&] { M.AddSteps(10, C.First, C.Last, -2, 0); }), "Range check error");
    ExpectSteps(M, Kept);
  }
}

TEST(SpriteMovementBuild, AddStepAfterAShrinkAppendsAtTheNewEnd) {
  TSpriteMovement M;
  M.AddSteps(10, 0, 4, 1, 0);
  // 2 - 5 + 1 = -2 leaves three of the five steps and stores nothing with id 11, so the next
  // AddStep lands at index 3.
  M.AddSteps(11, 5, 2, 0, 0);
  M.AddStep(12, 9, 0, 3);
  ExpectSteps(M, {{10, 0, 1, 0}, {10, 1, 1, 0}, {10, 2, 1, 0}, {12, 9, 0, 3}});
  EXPECT_THROW(M.Step(4), ERangeError);
  EXPECT_THROW(M.Step(-1), ERangeError);
}

// ---------------------------------------------------------------------------
// Applying a script

class MovementTest : public EngineTest {
protected:
  // Sequences: 10 (direction 1, 8 frames), 14 (direction 5, 8 frames),
  // 20 (direction 6, no frames).
  std::unique_ptr<TAnimSprite> MakeSprite(uint32_t Delay = 100) {
    std::unique_ptr<TAnimSprite> S(new TAnimSprite(&Sheet));
    // Frames lie side by side, 36 pixels apart, so frame 2 of this sequence starts at source X 72.
    S->AddDirSequence(10, 1, 0, 1296, 36, 36, 8, 36, 0);
    S->AddDirSequence(14, 5, 0, 1368, 36, 36, 8, 36, 0);
    S->AddDirSequence(20, 6, 0, 0, 36, 36, 0, 36, 0);
    S->SetFrameDelay(Delay);
    return S;
  }
  // 0 stands for no current sequence; MakeSprite gives no sequence that id.
  uint8_t CurrentId(const TAnimSprite &S) { return S.CurrentSequence() ? S.CurrentSequence()->FId : 0; }

  TTestSurface Sheet{320, 1500};
};

TEST_F(MovementTest, EmptyScriptLeavesTheSpriteAlone) {
  std::unique_ptr<TAnimSprite> S = MakeSprite();
  S->SetSequence(10);
  TSpriteMovement M;
  // The delay is long over, so an unchanged LastFrameTicks shows that an empty script does not use
  // up the timer.
  Engine.Ticks = 1000;
  M.Apply(S.get());
  EXPECT_EQ(S->LastFrameTicks(), 0u);
  EXPECT_EQ(S->MovementStep(), -1);
  EXPECT_EQ(S->Frame(), 0);
  EXPECT_EQ(S->X, 0);
}

TEST_F(MovementTest, NoCurrentSequenceMeansNoStart) {
  std::unique_ptr<TAnimSprite> S = MakeSprite();
  TSpriteMovement M;
  M.AddStep(10, 3, 2, 0);
  Engine.Ticks = 1000;
  M.Apply(S.get());
  EXPECT_EQ(S->MovementStep(), -1);
  EXPECT_EQ(S->CurrentSequence(), nullptr);
  EXPECT_EQ(S->X, 0);
  // A null sprite must simply be ignored; the test passes if this call returns.
  M.Apply(nullptr);

  // Once a sequence is selected the script runs from step 0.
  S->SetSequence(14);
  // The clock still reads 1000, so this step is possible only because the refused call above left
  // the timer alone.
  M.Apply(S.get());
  EXPECT_EQ(S->MovementStep(), 0);
  EXPECT_EQ(CurrentId(*S), 10);
  EXPECT_EQ(S->Frame(), 3);
  EXPECT_EQ(S->X, 2);
}

TEST_F(MovementTest, OneStepPerDelayAndLoopingAfterTheLast) {
  TSpriteMovement M;
  for (int32_t I = 0; I < 22; ++I) M.AddStep(10, I % 8, 1, 0);
  // Set before the sprite is made, which puts the first step at 500 + 100 = 600.
  Engine.Ticks = 500;
  std::unique_ptr<TAnimSprite> S = MakeSprite(100);
  S->SetSequence(10);

  std::vector<uint32_t> StepTicks;
  std::vector<int32_t> StepIndex;
  for (uint32_t T = 500; T <= 500 + 2300; T += 25) {
    Engine.Ticks = T;
    const int32_t Before = S->MovementStep();
    M.Apply(S.get());
    M.Apply(S.get());  // a second call in the same millisecond takes nothing
    // The second condition holds only if the recorded steps and the sprite disagree on whether the
    // script has started; it would add an entry and fail the size check below.
    if (S->MovementStep() != Before || StepTicks.empty() != (Before == -1)) {
      StepTicks.push_back(T);
      StepIndex.push_back(S->MovementStep());
    }
  }
  // Steps fall at 600, 700 and so on up to 2800, which is 23 steps for a script of 22.
  ASSERT_EQ(StepTicks.size(), 23u);
  for (size_t K = 0; K < StepTicks.size(); ++K) {
    SCOPED_TRACE(K);
    EXPECT_EQ(StepTicks[K], 600u + 100u * K);
    EXPECT_EQ(StepIndex[K], static_cast<int32_t>(K % 22));
  }
  // The 23rd step is step 0 again, 2.2 s after the first.
  EXPECT_EQ(StepTicks[22] - StepTicks[0], 2200u);
  EXPECT_EQ(S->X, 23);
  EXPECT_EQ(S->LastFrameTicks(), 2800u);
}

TEST_F(MovementTest, ScriptAndNextFrameShareOneTimer) {
  TSpriteMovement M;
  M.AddStep(10, 5, 0, 0);
  std::unique_ptr<TAnimSprite> S = MakeSprite(100);
  S->SetSequence(10);
  // Whichever call comes first at a due tick takes the step and restarts the timer, so the other
  // does nothing.
  Engine.Ticks = 100;
  M.Apply(S.get());
  S->NextFrame(true);
  EXPECT_EQ(S->Frame(), 5);
  Engine.Ticks = 200;
  S->NextFrame(true);
  M.Apply(S.get());
  // The script has one step, so its index reads 0 either way; frame 6 instead of 5 is what shows
  // that Apply was held back.
  EXPECT_EQ(S->Frame(), 6);
  EXPECT_EQ(S->MovementStep(), 0);
}

TEST_F(MovementTest, StepWithTheCurrentIdKeepsDirection) {
  std::unique_ptr<TAnimSprite> S = MakeSprite();
  ASSERT_TRUE(S->SetSequence(10));
  // A refused switch to the frameless 20 leaves Direction 6 on sequence 10.
  ASSERT_FALSE(S->SetSequence(20));
  // The step below names the sequence that is already current, so no switch happens and Direction
  // is not set back to 1.
  ASSERT_EQ(S->Direction, 6);
  TSpriteMovement M;
  M.AddStep(10, 3, 2, -1);
  Engine.Ticks = 100;
  M.Apply(S.get());
  EXPECT_EQ(CurrentId(*S), 10);
  EXPECT_EQ(S->Direction, 6);
  EXPECT_EQ(S->Frame(), 3);
  EXPECT_EQ(S->X, 2);
  EXPECT_EQ(S->Y, -1);
  EXPECT_EQ(S->Z, 0);
}

TEST_F(MovementTest, StepSwitchesSequenceOrKeepsItWhenItCannot) {
  struct Case {
    const char *Name;
    uint8_t Id;
    uint8_t Current, Direction;
  };
  const Case Cases[] = {
      {"switch", 14, 14, 5},
      {"id 0", 0, 10, 1},
      {"unknown id", 99, 10, 1},
      {"frameless", 20, 10, 6},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The clock must go back before the sprite is made: one created at 100 would not be due at
    // 100.
    Engine.Ticks = 0;
    std::unique_ptr<TAnimSprite> S = MakeSprite();
    S->SetSequence(10);
    TSpriteMovement M;
    M.AddStep(C.Id, 4, 2, 3);
    Engine.Ticks = 100;
    M.Apply(S.get());
    EXPECT_EQ(CurrentId(*S), C.Current);
    EXPECT_EQ(S->Direction, C.Direction);
    // The step's frame, not the 0 of a fresh switch; the move in any case.
    EXPECT_EQ(S->Frame(), 4);
    EXPECT_EQ(S->X, 2);
    EXPECT_EQ(S->Y, 3);
  }
}

TEST_F(MovementTest, StepFrameIsStoredUnchecked) {
  TWorldView View;
  InitWorldView(View, 320, 240, 32, 16);
  std::unique_ptr<TAnimSprite> S = MakeSprite();
  S->SetSequence(10);
  TSpriteMovement M;
  M.AddStep(10, 12, 0, 0);
  M.AddStep(10, 2, 0, 0);
  Engine.Ticks = 100;
  M.Apply(S.get());
  // The sequence has frames 0 to 7, so 12 is kept as the current frame but Draw finds nothing to
  // show.
  EXPECT_EQ(S->Frame(), 12);
  TTestSurface Target(320, 240);
  S->Draw(View, &Target, 160, 0);
  EXPECT_TRUE(DrawJournal().empty());
  Engine.Ticks = 200;
  M.Apply(S.get());
  S->Draw(View, &Target, 160, 0);
  ASSERT_EQ(DrawJournal().size(), 1u);
  EXPECT_EQ(DrawJournal()[0].SrcX, 72);
  // InitWorldView allocates the map and leaves it to the caller; this fixture has no TearDown that
  // frees it.
  delete View.Map;
}

TEST_F(MovementTest, StepPastTheScriptsEndStartsAgainAtZero) {
  std::unique_ptr<TAnimSprite> S = MakeSprite();
  S->SetSequence(10);
  TSpriteMovement Long, Short;
  Long.AddSteps(10, 0, 4, 0, 0);
  Short.AddStep(14, 1, 5, 0);
  Short.AddStep(14, 2, 5, 0);
  for (uint32_t T = 100; T <= 500; T += 100) {
    Engine.Ticks = T;
    Long.Apply(S.get());
  }
  // The next index would be 5, which Short with its two steps does not have, so Apply falls back
  // to step 0.
  ASSERT_EQ(S->MovementStep(), 4);
  Engine.Ticks = 600;
  Short.Apply(S.get());
  EXPECT_EQ(S->MovementStep(), 0);
  EXPECT_EQ(S->Frame(), 1);
}

TEST_F(MovementTest, OneScriptDrivesSeveralSprites) {
  TSpriteMovement M;
  M.AddSteps(10, 0, 7, -2, 0);
  std::unique_ptr<TAnimSprite> A = MakeSprite(100), B = MakeSprite(50);
  A->SetSequence(10);
  B->SetSequence(10);
  // A's delay lets it step at 100 and 200, B's at 50, 100, 150 and 200, which gives two moves of
  // -2 against four.
  for (uint32_t T = 50; T <= 200; T += 50) {
    Engine.Ticks = T;
    M.Apply(A.get());
    M.Apply(B.get());
  }
  EXPECT_EQ(A->MovementStep(), 1);
  EXPECT_EQ(A->X, -4);
  EXPECT_EQ(B->MovementStep(), 3);
  EXPECT_EQ(B->X, -8);
}

}  // namespace
