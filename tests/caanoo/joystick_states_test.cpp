// The joystick input states against the scripted joystick, which this test
// program carries in place of libSDL's joystick calls.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestProcess.h"
#include "caanoo/fwCaanooSDLEngine.h"
#include "fwLogging.h"
#include "scripted_joystick.h"

using States = TfwSDLInputStates;

namespace {

// Every code a test looks at: the buttons, the stick, the codes between and
// past them, and the edges of the table.
std::vector<int32_t> CodesOfInterest() {
  // The list ascends and DownCodes keeps its order, so expected lists must ascend too. 0 to 25
  // goes past the last code of a joystick with 12 buttons (21), and 510 to 513 straddle the limit
  // of 512 codes.
  std::vector<int32_t> Codes = {INT_MIN, -1000, -1};
  for (int32_t C = 0; C <= 25; ++C) Codes.push_back(C);
  for (int32_t C : {100, 510, 511, 512, 513, 1000, INT_MAX}) Codes.push_back(C);
  return Codes;
}

struct Stick {
  int Buttons;
  // Configuring releases the buttons, centres the axes and marks the joystick closed, so a Stick
  // must be made before the States that opens it; made afterwards, it would leave that States
  // reading zeros.
  explicit Stick(int AButtons, int Joysticks = 1) : Buttons(AButtons) {
    ScriptedJoystickConfigure(Joysticks, AButtons, 0);
  }
  void Press(int B) { ScriptedJoystickSetButton(B, 1); }
  void Release(int B) { ScriptedJoystickSetButton(B, 0); }
  // X goes to axis 0 and Y to axis 1. Both are set on each call, so passing 0 centres an axis left
  // over from an earlier push.
  void Axes(int X, int Y) {
    ScriptedJoystickSetAxis(0, X);
    ScriptedJoystickSetAxis(1, Y);
  }
};

// The codes that read as down.
std::vector<int32_t> DownCodes(States &S) {
  std::vector<int32_t> Down;
  for (int32_t C : CodesOfInterest())
    if (S.IsKeyDown(C, 0)) Down.push_back(C);
  return Down;
}

}  // namespace

// --- what the constructor finds and logs ---------------------------------

struct OpenCase {
  const char *Name;
  int Joysticks, Buttons, OpenFails;
  std::vector<std::string> Lines;
  // Buttons plus ten, at most 512, and 0 when no joystick is open.
  int32_t CodeCount;
  bool Opened;
};

class JoystickOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(JoystickOpen, LogsWhatItFindsAndSizesTheCodes) {
  const OpenCase &C = GetParam();
  TTempDir Dir;
  TChangeDir Cd(Dir.Path());
  ScriptedJoystickConfigure(C.Joysticks, C.Buttons, C.OpenFails);
  // Started only after the change of directory, so that output.log lands in the scratch folder.
  // The inner block destroys the states before the log is closed and read.
  fwLoggingStartup();
  {
    States S;
    EXPECT_EQ(S.CodeCount(), C.CodeCount);
    EXPECT_EQ(S.Joystick() != nullptr, C.Opened);
    // Joystick events are switched on exactly when a joystick opened.
    EXPECT_EQ(ScriptedJoystickEventsEnabled(), C.Opened ? 1 : 0);
  }
  fwLoggingShutdown();
  EXPECT_EQ(SplitLines(ReadFile("output.log")), C.Lines);
}

// Worked counts: 10 + 10 = 20 and 0 + 10 = 10; 502 + 10 = 512 just fits, while 600 + 10 = 610 is
// cut to 512. With two joysticks only joystick 0 is opened. A failed open ends with the same count
// as no joystick, 0, but with different lines in the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickOpen,
    ::testing::Values(
        OpenCase{"NoJoystick", 0, 10, 0, {"open joystick", "no joystick found"}, 0, false},
        OpenCase{"TenButtons",
                 1,
                 10,
                 0,
                 {"open joystick", "1 joystick(s) found", "joystick 0 has 20 buttons"},
                 20,
                 true},
        OpenCase{"NoButtonsOnTheSecondOfTwo",
                 2,
                 0,
                 0,
                 {"open joystick", "2 joystick(s) found", "joystick 0 has 10 buttons"},
                 10,
                 true},
        OpenCase{"CodeCountCapped",
                 1,
                 600,
                 0,
                 {"open joystick", "1 joystick(s) found", "joystick 0 has 512 buttons"},
                 512,
                 true},
        OpenCase{"JustUnderTheCap",
                 1,
                 502,
                 0,
                 {"open joystick", "1 joystick(s) found", "joystick 0 has 512 buttons"},
                 512,
                 true},
        OpenCase{"OpenFails",
                 1,
                 10,
                 1,
                 {"open joystick", "1 joystick(s) found",
                  std::string("SDL_JoystickOpen failed, error code ") + SCRIPTED_JOYSTICK_OPEN_ERROR},
                 0,
                 false}),
    [](const ::testing::TestParamInfo<OpenCase> &I) { return std::string(I.param.Name); });

// --- codes ------------------------------------------------------------------

TEST(JoystickCodes, WithoutAJoystickNoCodeIsEverDown) {
  // Two ways to end up without a joystick: none is present, or one is present and refuses to open.
  for (bool OpenFails : {false, true}) {
    ScriptedJoystickConfigure(OpenFails ? 1 : 0, 12, OpenFails);
    States S;
    // Whatever the controls say, nothing reaches a joystick that is not open.
    for (int B = 0; B < 12; ++B) ScriptedJoystickSetButton(B, 1);
    ScriptedJoystickSetAxis(0, -32768);
    ScriptedJoystickSetAxis(1, -32768);
    for (int I = 0; I < 3; ++I) {
      S.Update();
      EXPECT_EQ(DownCodes(S), std::vector<int32_t>{}) << "open fails " << OpenFails;
      for (int32_t C : CodesOfInterest()) EXPECT_EQ(S.GetState(C), 0) << C;
    }
  }
}

TEST(JoystickCodes, TenButtonsAreCodesZeroToNineAndTheStickHasTenToThirteenAlone) {
  // Ten buttons give 20 codes. The stick's four come right after the buttons: 10 for Y negative,
  // 11 for X negative, 12 for Y positive, 13 for X positive.
  Stick J(10);
  States S;
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{});
  // Each button is released before the next one is pressed, so the list must hold exactly that one
  // code.
  for (int B = 0; B < 10; ++B) {
    J.Press(B);
    S.Update();
    EXPECT_EQ(DownCodes(S), std::vector<int32_t>{B});
    EXPECT_EQ(S.GetState(B), 1);
    J.Release(B);
  }
  // Everything at once: the stick sets two of its codes, 14 to 19 stay 0.
  for (int B = 0; B < 10; ++B) J.Press(B);
  // X fully positive sets 13 and Y fully negative sets 10; the opposite push below sets 11 and 12
  // and must also clear the first two.
  J.Axes(32767, -32768);
  S.Update();
  EXPECT_EQ(DownCodes(S), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}));
  J.Axes(-32768, 32767);
  S.Update();
  EXPECT_EQ(DownCodes(S), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
  for (int32_t C = 14; C < 20; ++C) EXPECT_EQ(S.GetState(C), 0) << C;
  // 20 is the code count itself, the first code out of range.
  EXPECT_EQ(S.GetState(20), 0);
}

// A stick code is reported only if it is below Buttons + 10: two buttons give 12 codes, 0 to 11,
// so 10 and 11 work while 12 and 13 do not.
struct FewButtonsCase {
  int Buttons;
  std::vector<int32_t> Directions;  // the stick codes that can be reported
};

class FewButtons : public ::testing::TestWithParam<FewButtonsCase> {};

// With fewer than four buttons the code count stops short of some stick codes.
TEST_P(FewButtons, OnlyStickCodesBelowTheCodeCountAreReported) {
  const FewButtonsCase &C = GetParam();
  Stick J(C.Buttons);
  States S;
  std::vector<int32_t> Seen;
  // The pushes go in the order of their codes, 10, 11, 12, 13, so Seen comes out ascending. No
  // button is pressed, so what turns up can only come from the stick.
  for (auto [X, Y] : {std::pair{0, -32768}, {-32768, 0}, {0, 32767}, {32767, 0}}) {
    J.Axes(X, Y);
    S.Update();
    for (int32_t Code : DownCodes(S)) Seen.push_back(Code);
  }
  EXPECT_EQ(Seen, C.Directions) << C.Buttons << " buttons";
  // The direction past the code count is not reported even when pushed all the way.
  for (int32_t Code = C.Buttons + 10; Code <= 13; ++Code) EXPECT_EQ(S.GetState(Code), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FewButtons,
                         ::testing::Values(FewButtonsCase{0, {}}, FewButtonsCase{1, {10}},
                                           FewButtonsCase{2, {10, 11}}, FewButtonsCase{3, {10, 11, 12}},
                                           FewButtonsCase{4, {10, 11, 12, 13}}));

TEST(JoystickCodes, TwelveButtonsShareTenAndElevenWithTheStick) {
  // Codes 10 and 11 have two sources here. After an Update such a code must be down if either
  // source is active, and up once both are idle.
  Stick J(12);
  States S;
  // Button alone, stick alone, both, neither.
  J.Press(10);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{10});
  EXPECT_EQ(S.GetState(10), 1);
  J.Axes(0, -32768);
  S.Update();
  EXPECT_EQ(S.GetState(10), 4) << "the stick's value replaces the button's";
  J.Release(10);
  // The button is up again but the stick is still pushed, so the release must not clear the code.
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{10});
  J.Axes(0, 0);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{});

  J.Press(11);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{11});
  J.Release(11);
  J.Axes(-20000, 0);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{11});
  // 20000 / 8192 is about 2.4, cut to 2; a 1 here would be the value of a button.
  EXPECT_EQ(S.GetState(11), 2);
  J.Axes(0, 0);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{});

  // Codes 12 and 13 are the stick's alone: the joystick has no such buttons.
  J.Axes(32767, 32767);
  S.Update();
  EXPECT_EQ(DownCodes(S), (std::vector<int32_t>{12, 13}));
  // With 22 codes, 21 is the last one in range and belongs to neither a button nor the stick; 22
  // is the first one past the end.
  EXPECT_EQ(S.GetState(21), 0);
  EXPECT_EQ(S.GetState(22), 0);
}

TEST(JoystickCodes, ButtonsAtAndPastFiveHundredTwelveAreNeverReported) {
  // 600 + 10 codes are cut to 512, so 511 is the last button that can be seen. 599 is not among
  // the codes that DownCodes tries and is therefore checked by itself.
  Stick J(600);
  States S;
  J.Press(511);
  J.Press(512);
  J.Press(599);
  S.Update();
  EXPECT_EQ(DownCodes(S), std::vector<int32_t>{511});
  EXPECT_EQ(S.GetState(512), 0);
  EXPECT_EQ(S.GetState(599), 0);
}

// --- the stick --------------------------------------------------------------

struct AxisCase {
  int Value;
  uint8_t Stored;  // what the direction's code holds; 0: not touched
};

class StickAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(StickAxis, ThresholdAndAmountOnEitherAxis) {
  const AxisCase &C = GetParam();
  // The value is tried on one axis while the other rests at 0, then the other way round, since
  // both must follow the same rule.
  for (int Axis : {0, 1}) {
    Stick J(10);
    States S;
    if (Axis == 0)
      J.Axes(C.Value, 0);
    else
      J.Axes(0, C.Value);
    S.Update();
    // The sign picks the code: negative gives 11 on axis 0 and 10 on axis 1, positive gives 13 and
    // 12. A value of 0 goes with the positive side, which makes no difference because 0 is
    // expected on both.
    int32_t Code = Axis == 0 ? (C.Value < 0 ? 11 : 13) : (C.Value < 0 ? 10 : 12);
    EXPECT_EQ(S.GetState(Code), C.Stored) << "axis " << Axis << " value " << C.Value;
    EXPECT_EQ(S.IsKeyDown(Code, 0), C.Stored != 0);
    for (int32_t Other = 10; Other <= 13; ++Other) {
      if (Other == Code) continue;
      EXPECT_EQ(S.GetState(Other), 0) << "axis " << Axis << " code " << Other;
    }
  }
}

// The values sit on both sides of each step. A push must exceed 8192 in size to count; beyond that
// the code holds the size divided by 8192, rounded down: 24575 gives 2 and 24576 gives 3. Only
// -32768 reaches 4, because the positive side ends at 32767, which gives 3.
INSTANTIATE_TEST_SUITE_P(
    Values, StickAxis,
    ::testing::Values(AxisCase{-32768, 4}, AxisCase{-32767, 3}, AxisCase{-24576, 3},
                      AxisCase{-24575, 2}, AxisCase{-16384, 2}, AxisCase{-16383, 1},
                      AxisCase{-8193, 1}, AxisCase{-8192, 0}, AxisCase{-1, 0}, AxisCase{0, 0},
                      AxisCase{8192, 0}, AxisCase{8193, 1}, AxisCase{16383, 1}, AxisCase{16384, 2},
                      AxisCase{24575, 2}, AxisCase{24576, 3}, AxisCase{32767, 3}),
    [](const ::testing::TestParamInfo<AxisCase> &I) {
      // Test names may not contain a minus sign, so -8193 becomes minus8193 and 8193 becomes
      // plus8193.
      return (I.param.Value < 0 ? "minus" : "plus") + std::to_string(I.param.Value < 0 ? -I.param.Value : I.param.Value);
    });

TEST(JoystickStick, CentringClearsTheDirectionOnTheNextUpdate) {
  struct Move {
    int PushX, PushY, BackX, BackY;
    int32_t Code;
  };
  // Back at the threshold counts as centred.
  const Move Moves[] = {{-32768, 0, 0, 0, 11}, {32767, 0, 8192, 0, 13}, {0, -9000, 0, -8192, 10},
                        {0, 9000, 0, 0, 12}};
  // With 4 buttons code 13 is the last one in range; with 10 the stick has its codes to itself;
  // with 12 the codes 10 and 11 are buttons as well, and clearing must still work.
  for (int Buttons : {4, 10, 12}) {
    Stick J(Buttons);
    States S;
    for (const Move &M : Moves) {
      J.Axes(M.PushX, M.PushY);
      S.Update();
      EXPECT_TRUE(S.IsKeyDown(M.Code, 0)) << Buttons << " buttons, code " << M.Code;
      // A second update with the stick unmoved: clearing old directions must not lose one that is
      // still held.
      S.Update();
      EXPECT_TRUE(S.IsKeyDown(M.Code, 0)) << "still pushed";
      J.Axes(M.BackX, M.BackY);
      S.Update();
      EXPECT_FALSE(S.IsKeyDown(M.Code, 0)) << Buttons << " buttons, code " << M.Code;
    }
  }
}

TEST(JoystickStick, DiagonalsSetBothDirections) {
  Stick J(10);
  States S;
  // X alone decides between 11 and 13, Y alone between 10 and 12, so {20000, -32768} gives 13 and
  // 10. One States serves the whole list, so a direction left over from the row before would show
  // up.
  for (auto [X, Y, Codes] :
       {std::tuple{-20000, -20000, std::vector<int32_t>{10, 11}}, {20000, -32768, std::vector<int32_t>{10, 13}},
        {32767, 32767, std::vector<int32_t>{12, 13}}, {-32768, 8193, std::vector<int32_t>{11, 12}},
        // One axis past its threshold, the other not: one direction.
        {-32768, 8192, std::vector<int32_t>{11}}}) {
    J.Axes(X, Y);
    S.Update();
    EXPECT_EQ(DownCodes(S), Codes) << X << ", " << Y;
  }
}

// --- the rest of the interface ----------------------------------------------

TEST(JoystickCodes, OutOfRangeCodesReadZeroAndReservedIsIgnored) {
  Stick J(10);
  States S;
  // Everything is pressed and the stick pushed into a corner, so that a lookup straying back into
  // the table could find something other than 0.
  for (int B = 0; B < 10; ++B) J.Press(B);
  J.Axes(-32768, -32768);
  S.Update();
  EXPECT_EQ(S.GetState(-1), 0);
  EXPECT_EQ(S.GetState(S.CodeCount()), 0);
  EXPECT_EQ(S.GetState(INT_MIN), 0);
  EXPECT_EQ(S.GetState(INT_MAX), 0);
  // The second argument of IsKeyDown must make no difference, so its answer is compared with
  // GetState, which does not take one.
  for (int32_t Reserved : {0, 1, -1, 12345, INT_MIN})
    for (int32_t C : CodesOfInterest()) EXPECT_EQ(S.IsKeyDown(C, Reserved), S.GetState(C) != 0) << C;
}

namespace {
// Active from the start, so the state it belongs to becomes active at the first update without any
// real input.
class TAlwaysActive : public TfwCESensorInput {
public:
  bool Open() override { return true; }
  void Close() override {}
  bool IsActive() override { return true; }
};
}  // namespace

TEST(JoystickCodes, UpdateAlsoUpdatesTheListOfStates) {
  TTestEngine Engine;
  // The press time comes from the global engine's ticks, so both the value and SetEngine must
  // precede the update.
  Engine.Ticks = 1234;
  SetEngine(&Engine);
  Stick J(10);
  {
    // The inner block ends the life of the states while the global engine is still set.
    States S;
    auto *State = new TfwCEInputState();
    State->AddSensor(new TAlwaysActive());
    S.AddState(State);
    S.Update();
    EXPECT_TRUE(State->Active());
    EXPECT_EQ(State->PressTicks(), 1234u);
  }
  SetEngine(nullptr);
}
