/*
 * Checks how input states turn raw sensor activity into a hold count, a press time and a latch
 * that remembers a press until it is read or reset. A test sets the fake sensor and the engine's
 * ticks, calls Update and looks at the state. The fixture makes its engine the global one, since
 * the press time comes from that engine's clock.
 */
#include <gtest/gtest.h>

#include "TestEngine.h"
#include "fwCustomEngine.h"

namespace {
// A sensor whose activity the test sets; it counts how it was asked.
class TFakeSensor : public TfwCESensorInput {
public:
  bool Active = false;
  int Asked = 0;
  bool Open() override { return true; }
  void Close() override {}
  bool IsActive() override {
    ++Asked;
    return Active;
  }
};

class InputStates : public ::testing::Test {
protected:
  TTestEngine Engine;
  void SetUp() override { SetEngine(&Engine); }
  // The global must be cleared before the Engine member is destroyed, or it would point at a dead
  // engine.
  void TearDown() override { SetEngine(nullptr); }
};
}  // namespace

TEST_F(InputStates, AnEmptyObjectAnswersNothing) {
  TfwCEInputStates States;
  States.Update();
  States.Reset();
  EXPECT_FALSE(States.AnyPressed());
  for (int32_t Code : {-1, 0, 27, 101, 273, 100000})
    for (int32_t Reserved : {0, 1, -7}) EXPECT_FALSE(States.IsKeyDown(Code, Reserved));
}

TEST_F(InputStates, AddStateTakesOwnershipAndNullChangesNothing) {
  TfwCEInputStates States;
  EXPECT_EQ(States.AddState(nullptr), nullptr);
  EXPECT_EQ(States.StateCount(), 0);
  auto *S = new TfwCEInputState();
  EXPECT_EQ(States.AddState(S), S);
  EXPECT_EQ(S->Owner(), &States);
  EXPECT_EQ(States.StateCount(), 1);
}

TEST_F(InputStates, UpdateFollowsTheEdgeAndHoldTable) {
  TfwCEInputStates States;
  auto *S = States.AddState(new TfwCEInputState());
  auto *Sensor = new TFakeSensor();
  S->AddSensor(Sensor);
  // Going active sets the press time and starts the hold count at 0; further active updates count
  // 1 and 2. The first inactive update, at 160, still counts to 3 and keeps press time 100. Only
  // the second, at 180, clears the press time, and the count stays 3. The new press at 200 starts
  // again from 0.
  struct Step {
    bool Active;
    uint32_t Ticks;
    int32_t Hold;
    uint32_t Press;
  } Steps[] = {
      {true, 100, 0, 100}, {true, 120, 1, 100}, {true, 140, 2, 100},
      {false, 160, 3, 100}, {false, 180, 3, 0},  {true, 200, 0, 200},
  };
  for (const auto &St : Steps) {
    Sensor->Active = St.Active;
    Engine.Ticks = St.Ticks;
    States.Update();
    EXPECT_EQ(S->HoldCount(), St.Hold) << "at " << St.Ticks;
    EXPECT_EQ(S->PressTicks(), St.Press) << "at " << St.Ticks;
    EXPECT_EQ(S->Active(), St.Active) << "at " << St.Ticks;
    EXPECT_TRUE(S->Pressed()) << "the latch stays set from the first active update";
  }
}

TEST_F(InputStates, WasPressedAnswersOncePerActiveUpdateAndResetClearsTheLatch) {
  TfwCEInputStates States;
  auto *S = States.AddState(new TfwCEInputState());
  auto *Sensor = new TFakeSensor();
  S->AddSensor(Sensor);
  Sensor->Active = true;
  Engine.Ticks = 50;
  States.Update();
  // Reading the latch clears it, so the second call says false although the sensor is still
  // active.
  EXPECT_TRUE(S->WasPressed());
  EXPECT_FALSE(S->WasPressed());

  // Reset while held: the next active update counts on but keeps press time 0.
  States.Reset();
  EXPECT_EQ(S->PressTicks(), 0u);
  EXPECT_FALSE(S->Pressed());
  Engine.Ticks = 70;
  States.Update();
  // Reset does not make the held sensor look newly pressed: the count goes on from 0 to 1, and the
  // press time, set only when a press begins, stays 0 although the clock says 70.
  EXPECT_EQ(S->HoldCount(), 1);
  EXPECT_TRUE(S->Pressed());
  EXPECT_EQ(S->PressTicks(), 0u);
}

TEST_F(InputStates, AnyPressedClearsEveryLatch) {
  TfwCEInputStates States;
  auto *A = States.AddState(new TfwCEInputState());
  auto *B = States.AddState(new TfwCEInputState());
  auto *SA = new TFakeSensor(), *SB = new TFakeSensor();
  A->AddSensor(SA);
  B->AddSensor(SB);
  SA->Active = SB->Active = true;
  States.Update();
  // One call must clear the latches of both states, so the search may not stop at the first one
  // that is set.
  EXPECT_TRUE(States.AnyPressed());
  EXPECT_FALSE(A->Pressed());
  EXPECT_FALSE(B->Pressed());
  EXPECT_FALSE(States.AnyPressed());
}

TEST_F(InputStates, OnlySensorsUpToTheFirstActiveOneAreAsked) {
  TfwCEInputState S;
  auto *First = new TFakeSensor(), *Second = new TFakeSensor();
  First->Active = true;
  S.AddSensor(First);
  S.AddSensor(Second);
  EXPECT_TRUE(S.AnySensorActive());
  // Sensors are asked in the order they were added, and the first active one settles the answer.
  EXPECT_EQ(First->Asked, 1);
  EXPECT_EQ(Second->Asked, 0);
}

TEST_F(InputStates, AStateWithoutOwnerIgnoresUpdate) {
  TfwCEInputState S;
  auto *Sensor = new TFakeSensor();
  Sensor->Active = true;
  S.AddSensor(Sensor);
  for (int I = 0; I < 3; ++I) S.Update();
  EXPECT_FALSE(S.Active());
  EXPECT_FALSE(S.Pressed());
  EXPECT_EQ(S.HoldCount(), 0);
  // Without an owner, Update returns before it polls, so even an active sensor is not asked.
  EXPECT_EQ(Sensor->Asked, 0);
}
