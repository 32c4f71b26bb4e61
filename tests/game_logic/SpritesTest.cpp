/*
 * Tests how sprites pick a sequence, advance its frames by the clock and place the frame on the
 * screen. A sprite needs a sequence added and then selected before its timer or drawing does
 * anything; after that NextFrame moves on once the delay has passed, and Draw leaves one entry in
 * DrawJournal. Time is the fake Engine.Ticks, which the tests move by hand, and positions go
 * through the projection held in View, so InitView must run before a test checks where something
 * is drawn. Many cases fix what must stay unchanged when a call is refused.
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

// The override replaces the base TearDown, so it has to call it itself; otherwise the global
// engine pointer would outlive Engine.
class SpriteTest : public EngineTest {
protected:
  void TearDown() override {
    delete View.Map;
    EngineTest::TearDown();
  }
  // A 2:1 floor like the game's: the world point (80, 80) projects to (0, 80).
  void InitView() { InitWorldView(View, 320, 240, 32, 16); }

  // A sprite with one sequence of Count frames (id 1) made current, its frame
  // then set directly by a one-step script.
  std::unique_ptr<TAnimSprite> SpriteAtFrame(int32_t Count, int32_t Frame) {
    // A script step stores its frame unchecked, so this helper can also produce frames such as -1
    // or 12 that NextFrame would not reach directly.
    std::unique_ptr<TAnimSprite> S(new TAnimSprite(&Sheet));
    S->AddSequence(1, 0, 0, 10, 10, Count, 10, 0);
    EXPECT_TRUE(S->SetSequence(1));
    // Selecting the sequence already gives frame 0, so the clock is left alone in that case.
    if (Frame != 0) {
      TSpriteMovement M;
      M.AddStep(1, Frame, 0, 0);
      // The sprite was created at the current tick, so exactly one delay makes the step due.
      Engine.Ticks += S->FrameDelay();
      M.Apply(S.get());
    }
    EXPECT_EQ(S->Frame(), Frame);
    return S;
  }

  TTestSurface Sheet{320, 1500};
  TTestSurface Target{320, 240};
  TWorldView View;
};

// ---------------------------------------------------------------------------
// TCustomSprite

TEST_F(SpriteTest, CustomSpriteDrawsTheWholeImageBesideItsPosition) {
  TTestSurface Picture(30, 20);
  TCustomSprite S(&Picture);
  EXPECT_EQ(S.X, 0);
  EXPECT_EQ(S.Y, 0);
  EXPECT_EQ(S.Z, 0);
  S.SetPosition(10, 20, 5);
  InitView();
  View.ScrollX = -200;
  S.Draw(View, &Target, 33, 44);
  ASSERT_EQ(DrawJournal().size(), 1u);
  const TDrawCall &D = DrawJournal()[0];
  EXPECT_EQ(D.Kind, "DrawPart");
  EXPECT_EQ(D.Source, &Picture);
  EXPECT_EQ(D.Target, &Target);
  EXPECT_EQ(D.X, 170);
  EXPECT_EQ(D.Y, 100);
  // The source rectangle starts at (0, 0) with the picture's own 30x20 size, so the image is
  // copied whole.
  EXPECT_EQ(D.SrcX, 0);
  EXPECT_EQ(D.SrcY, 0);
  EXPECT_EQ(D.W, 30);
  EXPECT_EQ(D.H, 20);
}

TEST_F(SpriteTest, MoveByLeavesZOutOfDrawing) {
  InitView();
  TAnimSprite S(&Sheet);
  S.AddSequence(1, 0, 0, 40, 44, 1, 40, 0);
  S.SetSequence(1);
  S.SetPosition(78, 82, 7);
  S.MoveBy(2, -2, 0);
  EXPECT_EQ(S.X, 80);
  EXPECT_EQ(S.Y, 80);
  EXPECT_EQ(S.Z, 7);
  // A large Z makes any influence on the picture obvious: the draw stays at 160 + 0 - 20 = 140 and
  // 80 - 44 = 36, as (80, 80) gives on its own.
  S.MoveBy(0, 0, 1000);
  EXPECT_EQ(S.Z, 1007);
  S.Draw(View, &Target, 160, 0);
  ASSERT_EQ(DrawJournal().size(), 1u);
  EXPECT_EQ(DrawJournal()[0].X, 140);
  EXPECT_EQ(DrawJournal()[0].Y, 36);
}

// ---------------------------------------------------------------------------
// TAnimSprite: construction and sequences

TEST_F(SpriteTest, NewAnimSpriteIsInertUntilASequenceIsSelected) {
  Engine.Ticks = 1234;
  TAnimSprite S(&Sheet);
  EXPECT_EQ(S.LastFrameTicks(), 1234u);
  EXPECT_EQ(S.CurrentSequence(), nullptr);
  EXPECT_EQ(S.Frame(), -1);
  EXPECT_EQ(S.FrameDelay(), 50u);
  EXPECT_EQ(S.Direction, 0);
  EXPECT_EQ(S.MovementStep(), -1);
  EXPECT_EQ(S.Sequences().Count(), 0);

  // Adding a sequence does not select it, so even at tick 5000 no frame is due.
  S.AddSequence(3, 0, 0, 40, 44, 4, 40, 0);
  Engine.Ticks = 5000;
  EXPECT_FALSE(S.FrameDue());
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), -1);
  EXPECT_EQ(S.LastFrameTicks(), 1234u);
  InitView();
  // Filled with recognisable values, since GetScreenRect must leave the caller's rectangle
  // untouched when there is no frame to measure.
  TCERect R{1, 2, 3, 4};
  S.GetScreenRect(View, R);
  EXPECT_EQ(R, (TCERect{1, 2, 3, 4}));
  S.Draw(View, &Target, 160, 0);
  EXPECT_TRUE(DrawJournal().empty());
}

TEST_F(SpriteTest, AddDirSequenceAppendsInOrderWithItsFrames) {
  TAnimSprite S(&Sheet);
  S.AddSequence(7, 0, 748, 40, 44, 1, 40, 0);
  S.AddDirSequence(10, 1, 0, 1276, 40, 44, 8, 40, 0);
  // A repeated id and a count of zero are both accepted; the entry is kept in the list with no
  // frames.
  S.AddDirSequence(10, 2, 0, 0, 40, 44, 0, 40, 0);
  ASSERT_EQ(S.Sequences().Count(), 3);
  const TfwAnimSequence *A = S.Sequences().GetSequence(0);
  const TfwAnimSequence *B = S.Sequences().GetSequence(1);
  const TfwAnimSequence *C = S.Sequences().GetSequence(2);
  EXPECT_EQ(A->FId, 7);
  EXPECT_EQ(A->FDirection, 0);
  EXPECT_EQ(A->GetFrameCount(), 1);
  EXPECT_EQ(B->FId, 10);
  EXPECT_EQ(B->FDirection, 1);
  EXPECT_EQ(B->GetFrameCount(), 8);
  // Frame 7 starts at 0 + 7 * 40 = 280.
  EXPECT_EQ(B->GetFrame(7), (TCERect{280, 1276, 40, 44}));
  EXPECT_EQ(C->GetFrameCount(), 0);
}

TEST_F(SpriteTest, SetSequenceOverSharedIds) {
  struct Seq {
    uint8_t Id, Dir;
    int32_t Frames;
  };
  struct Case {
    const char *Name;
    std::vector<Seq> Seqs;
    uint8_t Before;  // selected first (0: none)
    uint8_t Id;
    bool Result;
    int32_t Current;  // index of the current sequence afterwards, -1 none
    int32_t Frame;
    uint8_t Direction;
  };
  // Sequences with the wanted id are tried in order until one has frames. Direction follows a
  // match even if it has none: with only frameless ones the result is false and sequence 0 stays
  // current, but Direction ends at the last match's 4. Id 0 selects nothing, although a sequence
  // carries it, and an unknown id changes nothing.
  const Case Cases[] = {
      {"frameless first", {{9, 3, 0}, {9, 5, 2}}, 0, 9, true, 1, 0, 5},
      {"frameless second", {{9, 5, 2}, {9, 3, 0}}, 0, 9, true, 0, 0, 5},
      {"only frameless", {{1, 0, 1}, {9, 2, 0}, {9, 4, 0}}, 1, 9, false, 0, 0, 4},
      {"id zero", {{0, 7, 3}}, 0, 0, false, -1, -1, 0},
      {"unknown id", {{1, 6, 1}}, 1, 2, false, 0, 0, 6},
      {"switch", {{1, 6, 1}, {2, 8, 3}}, 1, 2, true, 1, 0, 8},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TAnimSprite S(&Sheet);
    for (const Seq &Q : C.Seqs) S.AddDirSequence(Q.Id, Q.Dir, 0, 0, 10, 10, Q.Frames, 10, 0);
    if (C.Before) {
      ASSERT_TRUE(S.SetSequence(C.Before));
    }
    EXPECT_EQ(S.SetSequence(C.Id), C.Result);
    const TfwAnimSequence *Want = C.Current < 0 ? nullptr : S.Sequences().GetSequence(C.Current);
    EXPECT_EQ(S.CurrentSequence(), Want);
    EXPECT_EQ(S.Frame(), C.Frame);
    EXPECT_EQ(S.Direction, C.Direction);
  }
}

TEST_F(SpriteTest, SetSequenceOfTheRunningOneKeepsFrameAndTimer) {
  std::unique_ptr<TAnimSprite> S = SpriteAtFrame(4, 0);
  Engine.Ticks += 50;
  S->NextFrame(true);
  ASSERT_EQ(S->Frame(), 1);
  const uint32_t Last = S->LastFrameTicks();
  Engine.Ticks += 20;
  // False here means that no switch was needed, so repeating the call does not restart a running
  // animation.
  EXPECT_FALSE(S->SetSequence(1));
  EXPECT_EQ(S->Frame(), 1);
  EXPECT_EQ(S->LastFrameTicks(), Last);
}

TEST_F(SpriteTest, SwitchingRestartsAtFrameZeroButNotTheTimer) {
  TAnimSprite S(&Sheet);
  S.AddSequence(1, 0, 0, 10, 10, 4, 10, 0);
  S.AddSequence(2, 0, 0, 10, 10, 4, 10, 0);
  S.SetSequence(1);
  Engine.Ticks = 50;
  S.NextFrame(true);
  ASSERT_EQ(S.Frame(), 1);
  Engine.Ticks = 120;
  EXPECT_TRUE(S.SetSequence(2));
  EXPECT_EQ(S.Frame(), 0);
  // Switching at 120 keeps the step time of 50, and 120 - 50 = 70 already exceeds the default
  // delay of 50.
  EXPECT_EQ(S.LastFrameTicks(), 50u);
  // The delay has already passed since the last step: the switch steps at once.
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 1);
}

// ---------------------------------------------------------------------------
// The frame timer

TEST_F(SpriteTest, FrameDueAtTheDelayNotBeforeNorBelowTheLastStep) {
  struct Case {
    uint32_t Delay, Last, Now;
    bool Due;
  };
  // A bare unsigned Now - Last would be huge for 999 after 1000 and 0x70 (112) for the wrapped
  // pair, and both would pass a delay of 100. The expected false means that a clock behind the
  // last step is ruled out separately.
  const Case Cases[] = {
      {0, 1000, 1050, true},      // 0 keeps the default 50
      {0, 1000, 1049, false},
      {100, 1000, 1100, true},
      {100, 1000, 1099, false},
      {100, 1000, 5000, true},
      {100, 1000, 999, false},
      {100, 1000, 0, false},
      // After the clock wraps nothing is due until it passes the last step again.
      {100, 0xFFFFFFF0u, 0x60u, false},
      {100, 0xFFFFFF00u, 0xFFFFFF64u, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Delay) + " " + std::to_string(C.Last) + " " + std::to_string(C.Now));
    // The constructor copies the clock, which is how the test sets the time of the last step.
    Engine.Ticks = C.Last;
    TAnimSprite S(&Sheet);
    S.AddSequence(1, 0, 0, 10, 10, 2, 10, 0);
    S.SetSequence(1);
    S.SetFrameDelay(C.Delay);
    Engine.Ticks = C.Now;
    EXPECT_EQ(S.FrameDue(), C.Due);
    // Asking whether a frame is due neither takes the step nor restarts the timer.
    EXPECT_EQ(S.LastFrameTicks(), C.Last);
    EXPECT_EQ(S.Frame(), 0);
  }
}

TEST_F(SpriteTest, SetFrameDelayZeroKeepsThePreviousDelay) {
  TAnimSprite S(&Sheet);
  S.SetFrameDelay(100);
  S.SetFrameDelay(0);
  EXPECT_EQ(S.FrameDelay(), 100u);
}

TEST_F(SpriteTest, NextFrameAtTheEnds) {
  struct Case {
    int32_t Count, From;
    bool Forward;
    int32_t To;
  };
  // Forward from the last frame or beyond goes to 0, and backward from 0 or -1 goes to the last
  // frame. A single frame stays at 0, yet its timer restarts like the others.
  const Case Cases[] = {
      {4, 1, true, 2},  {4, 3, true, 0},  {4, 0, false, 3}, {4, 2, false, 1},
      {4, -1, true, 0}, {4, -1, false, 3},
      {4, 4, false, 3}, {4, 6, false, 5},  // steps down one at a time from past the end
      {4, 6, true, 0},
      {1, 0, true, 0},  {1, 0, false, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Count) + " frames, from " + std::to_string(C.From) +
                 (C.Forward ? " forward" : " backward"));
    std::unique_ptr<TAnimSprite> S = SpriteAtFrame(C.Count, C.From);
    Engine.Ticks += 50;
    const uint32_t Now = Engine.Ticks;
    S->NextFrame(C.Forward);
    EXPECT_EQ(S->Frame(), C.To);
    EXPECT_EQ(S->LastFrameTicks(), Now);
  }
}

TEST_F(SpriteTest, NextFrameTakesAtMostOneStepPerCall) {
  TAnimSprite S(&Sheet);
  S.AddSequence(1, 0, 0, 10, 10, 8, 10, 0);
  S.SetSequence(1);
  Engine.Ticks = 50;
  S.NextFrame(true);
  // 49 ticks after the step at 50, one short of the default delay.
  Engine.Ticks = 99;
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 1);
  EXPECT_EQ(S.LastFrameTicks(), 50u);
  // A pause of ten delays: one step, counted anew from now.
  Engine.Ticks = 550;
  S.NextFrame(true);
  // The second call at the same tick must not catch up on the missed delays.
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 2);
  EXPECT_EQ(S.LastFrameTicks(), 550u);
  Engine.Ticks = 599;
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 2);
  Engine.Ticks = 600;
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 3);
}

// ---------------------------------------------------------------------------
// Placing the frame

TEST_F(SpriteTest, FrameStandsOnTheProjectedPosition) {
  struct Case {
    int32_t W, H;
    TCERect Rect;
    int32_t DrawX, DrawY;
  };
  // (80, 80) projects to (0, 80), and the frame is centred on that point with its bottom edge
  // there: X is 0 - W / 2 with the half truncated (41 gives -20, like 40), and Y is 80 - H. The
  // draw adds the offset of 160 to X; the rectangle does not include it.
  const Case Cases[] = {
      {40, 44, {-20, 36, 40, 44}, 140, 36},
      {41, 44, {-20, 36, 41, 44}, 140, 36},
      {36, 36, {-18, 44, 36, 36}, 142, 44},
  };
  InitView();
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.W) + "x" + std::to_string(C.H));
    TAnimSprite S(&Sheet);
    S.AddSequence(6, 280, 748, C.W, C.H, 2, C.W, 0);
    S.SetSequence(6);
    S.SetPosition(80, 80, 0);
    TCERect R;
    S.GetScreenRect(View, R);
    EXPECT_EQ(R, C.Rect);
    DrawJournal().clear();
    S.Draw(View, &Target, 160, 0);
    ASSERT_EQ(DrawJournal().size(), 1u);
    const TDrawCall &D = DrawJournal()[0];
    EXPECT_EQ(D.Kind, "DrawPart");
    EXPECT_EQ(D.Source, &Sheet);
    EXPECT_EQ(D.Target, &Target);
    EXPECT_EQ(D.X, C.DrawX);
    EXPECT_EQ(D.Y, C.DrawY);
    EXPECT_EQ(D.SrcX, 280);
    EXPECT_EQ(D.SrcY, 748);
    EXPECT_EQ(D.W, C.W);
    EXPECT_EQ(D.H, C.H);
  }
}

TEST_F(SpriteTest, FrameFollowsTheScrollAndTheCurrentFrame) {
  InitView();
  TAnimSprite S(&Sheet);
  S.AddSequence(1, 0, 100, 40, 44, 3, 40, 0);
  S.SetSequence(1);
  S.SetPosition(80, 80, 0);
  ScrollView(View, -2, 0);
  Engine.Ticks = 50;
  S.NextFrame(true);
  TCERect R;
  // Half the width and the full height come off the projected point: -2 - 20 = -22 and 79 - 44 =
  // 35. The draw then adds 160 to X, giving 138.
  S.GetScreenRect(View, R);
  // (78, 80) projects to (-2, 79).
  EXPECT_EQ(R, (TCERect{-22, 35, 40, 44}));
  S.Draw(View, &Target, 160, 0);
  ASSERT_EQ(DrawJournal().size(), 1u);
  EXPECT_EQ(DrawJournal()[0].X, 138);
  EXPECT_EQ(DrawJournal()[0].Y, 35);
  EXPECT_EQ(DrawJournal()[0].SrcX, 40);
  EXPECT_EQ(DrawJournal()[0].SrcY, 100);
}

TEST_F(SpriteTest, FrameOutsideTheSequenceIsNeitherDrawnNorMeasured) {
  InitView();
  // Frames 0 to 3 exist: -1 lies just before them, 4 is the first one past the end and 12 is well
  // past it.
  const int32_t Frames[] = {-1, 4, 12};
  for (int32_t F : Frames) {
    SCOPED_TRACE(F);
    std::unique_ptr<TAnimSprite> S = SpriteAtFrame(4, F);
    TCERect R{1, 2, 3, 4};
    S->GetScreenRect(View, R);
    EXPECT_EQ(R, (TCERect{1, 2, 3, 4}));
    DrawJournal().clear();
    S->Draw(View, &Target, 160, 0);
    EXPECT_TRUE(DrawJournal().empty());
  }
}

TEST_F(SpriteTest, NullSurfaceGivesASpriteThatNeverDraws) {
  InitView();
  // A null surface is allowed in both classes; the sequence can still be selected, but nothing is
  // measured or drawn.
  TAnimSprite S(nullptr);
  S.AddSequence(1, 0, 0, 10, 10, 1, 10, 0);
  S.SetSequence(1);
  TCERect R{1, 2, 3, 4};
  S.GetScreenRect(View, R);
  EXPECT_EQ(R, (TCERect{1, 2, 3, 4}));
  S.Draw(View, &Target, 0, 0);
  TCustomSprite Plain(nullptr);
  Plain.Draw(View, &Target, 0, 0);
  EXPECT_TRUE(DrawJournal().empty());
}

// Uses no fixture, so it clears the engine itself. Without one the time reads 0 and no frame ever
// becomes due, so NextFrame leaves frame 0.
TEST(SpriteWithoutEngine, TimerStaysIdle) {
  SetEngine(nullptr);
  TTestSurface Sheet(10, 10);
  TAnimSprite S(&Sheet);
  S.AddSequence(1, 0, 0, 10, 10, 2, 10, 0);
  S.SetSequence(1);
  EXPECT_EQ(S.LastFrameTicks(), 0u);
  EXPECT_FALSE(S.FrameDue());
  S.NextFrame(true);
  EXPECT_EQ(S.Frame(), 0);
}

}  // namespace
