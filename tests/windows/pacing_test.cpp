// Frame pacing of the Windows build: ShowFrame sleeps off the rest of 18 ms
// since the previous frame, in one Delay, before it flips.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestEngine.h"

namespace {

// The test engine, with a Flip that takes time and notes the frame count and
// the clock at the moment it runs.
class TPacedEngine : public TTestEngine {
public:
  uint32_t FlipCost = 0;
  std::vector<uint32_t> FrameCountAtFlip;
  std::vector<uint32_t> TicksAtFlip;

  void Flip(TfwCESurface *Surface) override {
    FrameCountAtFlip.push_back(FrameCount());
    TicksAtFlip.push_back(Ticks);
    TTestEngine::Flip(Surface);
    Ticks = static_cast<uint32_t>(Ticks + FlipCost);
  }
};

// Shows one frame at clock reading Start so that the previous frame is
// recorded at Start, then moves the clock to Start + Elapsed (modulo 2^32) and
// clears the journal, ready for the frame under test.
void PrepareFrame(TPacedEngine &Engine, uint32_t Start, uint32_t Elapsed) {
  // At least 18 ms since the clock's zero, so this first frame does not wait.
  Engine.Ticks = Start;
  Engine.ShowFrame(Engine.ScreenSurface, true);
  ASSERT_EQ(Engine.LastFrameTicks(), Start);
  Engine.Ticks = static_cast<uint32_t>(Start + Elapsed);
  Engine.Calls.clear();
  Engine.FrameCountAtFlip.clear();
  Engine.TicksAtFlip.clear();
}

struct TPacingCase {
  const char *Name;
  uint32_t Start;    // clock reading left by the previous frame's Flip
  uint32_t Elapsed;  // time since then when ShowFrame is called
  std::vector<std::string> Calls;
};

void PrintTo(const TPacingCase &C, std::ostream *Out) { *Out << C.Name; }

class PacingCases : public ::testing::TestWithParam<TPacingCase> {};

TEST_P(PacingCases, WaitsOffTheRestOf18MsInOneDelayThenFlips) {
  const TPacingCase &C = GetParam();
  TTestSurface Screen(320, 240);
  TPacedEngine Engine;
  Engine.ScreenSurface = &Screen;
  PrepareFrame(Engine, C.Start, C.Elapsed);
  EXPECT_EQ(Engine.ElapsedSinceLastFrame(), C.Elapsed);
  Engine.Calls.clear();

  Engine.ShowFrame(&Screen, true);

  EXPECT_EQ(Engine.Calls, C.Calls);
  EXPECT_EQ(Engine.FrameCount(), 2u);
  // The wait, if any, brings the flip to 18 ms after the previous frame.
  ASSERT_EQ(Engine.TicksAtFlip.size(), 1u);
  uint32_t AtFlip = static_cast<uint32_t>(Engine.TicksAtFlip[0] - C.Start);
  EXPECT_EQ(AtFlip, C.Elapsed < 18 ? 18u : C.Elapsed);
}

const std::vector<std::string> Waits(uint32_t Ms) {
  return {"GetTicks", "Delay " + std::to_string(Ms), "Flip screen", "GetTicks"};
}
const std::vector<std::string> NoWait = {"GetTicks", "Flip screen", "GetTicks"};

INSTANTIATE_TEST_SUITE_P(
    Elapsed, PacingCases,
    ::testing::Values(
        TPacingCase{"e0", 1000, 0, Waits(18)}, TPacingCase{"e1", 1000, 1, Waits(17)},
        TPacingCase{"e17", 1000, 17, Waits(1)}, TPacingCase{"e18", 1000, 18, NoWait},
        TPacingCase{"e19", 1000, 19, NoWait}, TPacingCase{"e1000", 1000, 1000, NoWait},
        // The previous frame just before the 32-bit clock wraps, this one after it.
        TPacingCase{"wrap_e0_at_top", 0xFFFFFFFFu, 0, Waits(18)},
        TPacingCase{"wrap_e5", 0xFFFFFFFEu, 5, Waits(13)},
        TPacingCase{"wrap_e17", 0xFFFFFFF8u, 17, Waits(1)},
        TPacingCase{"wrap_e18", 0xFFFFFFF8u, 18, NoWait},
        TPacingCase{"wrap_e1000", 0xFFFFFF00u, 1000, NoWait},
        // A clock reading below the previous one is a distance of nearly
        // 2^32 ms, not a negative one: no wait.
        TPacingCase{"clock_behind", 1000, 0xFFFFFFFFu, NoWait}),
    [](const ::testing::TestParamInfo<TPacingCase> &I) { return std::string(I.param.Name); });

TEST(Pacing, FirstFrameIsMeasuredFromTheClocksZero) {
  struct {
    uint32_t Ticks;
    std::vector<std::string> Calls;
  } Cases[] = {{0, Waits(18)}, {5, Waits(13)}, {17, Waits(1)}, {18, NoWait}, {400, NoWait}};
  for (const auto &C : Cases) {
    SCOPED_TRACE("first frame at " + std::to_string(C.Ticks));
    TTestSurface Screen(320, 240);
    TPacedEngine Engine;
    Engine.ScreenSurface = &Screen;
    Engine.Ticks = C.Ticks;
    EXPECT_EQ(Engine.LastFrameTicks(), 0u);
    Engine.ShowFrame(&Screen, true);
    EXPECT_EQ(Engine.Calls, C.Calls);
  }
}

TEST(Pacing, RecordsTheFrameBeforeFlipAndTheClockAfterIt) {
  TTestSurface Screen(320, 240);
  TTestSurface Other(8, 8);
  TPacedEngine Engine;
  Engine.ScreenSurface = &Screen;
  Engine.FlipCost = 3;  // the clock moves while the frame is presented
  Engine.Ticks = 100;

  Engine.ShowFrame(&Screen, true);
  EXPECT_EQ(Engine.FrameCount(), 1u);
  EXPECT_EQ(Engine.LastFrameTicks(), 103u);

  Engine.Ticks = 110;  // 7 ms after the reading taken after the flip
  Engine.ShowFrame(&Other, true);
  EXPECT_EQ(Engine.FrameCount(), 2u);
  // 18 - 7 = 11 ms of wait, flip at 121, which then takes 3 ms.
  EXPECT_EQ(Engine.LastFrameTicks(), 124u);
  EXPECT_EQ(Engine.FrameCountAtFlip, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Engine.TicksAtFlip, (std::vector<uint32_t>{100, 121}));
  // The surface argument goes to Flip unchanged.
  EXPECT_EQ(Engine.Calls, (std::vector<std::string>{"GetTicks", "Flip screen", "GetTicks", "GetTicks",
                                                    "Delay 11", "Flip other", "GetTicks"}));
}

TEST(Pacing, ReadsTheClockOnceToDecideTheWait) {
  // A clock that moves 2 ms at every read: a second reading before the wait
  // would shorten or drop it.
  TTestSurface Screen(320, 240);
  TPacedEngine Engine;
  Engine.ScreenSurface = &Screen;
  Engine.TicksPerRead = 2;
  Engine.Ticks = 1000;
  Engine.ShowFrame(&Screen, true);  // reads 1000, flips, reads 1002
  ASSERT_EQ(Engine.LastFrameTicks(), 1002u);
  Engine.Calls.clear();
  Engine.Ticks = 1012;  // 10 ms later
  Engine.ShowFrame(&Screen, true);
  EXPECT_EQ(Engine.Calls, Waits(8));
}

TEST(Pacing, BooleanArgumentChangesNothing) {
  // The same frames with true and with false leave the same journal and state.
  auto Run = [](bool Wait) {
    TTestSurface Screen(320, 240);
    TPacedEngine Engine;
    Engine.ScreenSurface = &Screen;
    Engine.FlipCost = 1;
    const uint32_t DrawTimes[] = {0, 5, 17, 18, 40, 2};
    Engine.Ticks = 3;
    for (uint32_t Draw : DrawTimes) {
      Engine.ShowFrame(&Screen, Wait);
      Engine.Ticks = static_cast<uint32_t>(Engine.Ticks + Draw);
    }
    return std::make_tuple(Engine.Calls, Engine.TicksAtFlip, Engine.FrameCount(), Engine.LastFrameTicks());
  };
  auto WithTrue = Run(true);
  auto WithFalse = Run(false);
  EXPECT_EQ(std::get<0>(WithTrue), std::get<0>(WithFalse));
  EXPECT_EQ(std::get<1>(WithTrue), std::get<1>(WithFalse));
  EXPECT_EQ(std::get<2>(WithTrue), 6u);
  EXPECT_EQ(std::get<2>(WithFalse), 6u);
  EXPECT_EQ(std::get<3>(WithTrue), std::get<3>(WithFalse));
}

TEST(Pacing, FlipsAreAtLeast18MsAfterThePreviousFrameAndSlowFramesDoNotCatchUp) {
  // A run of frames with varied drawing times: every flip comes at least 18 ms
  // after the clock reading of the previous one, exactly 18 when the drawing
  // was quicker, and a slow frame is followed by an ordinary wait.
  TTestSurface Screen(320, 240);
  TPacedEngine Engine;
  Engine.ScreenSurface = &Screen;
  Engine.FlipCost = 2;
  Engine.Ticks = 0xFFFFFF80u;  // runs across the clock's wrap
  const uint32_t DrawTimes[] = {0, 1, 10, 16, 17, 18, 19, 50, 3, 250, 0, 12};
  uint32_t Previous = 0;
  for (size_t I = 0; I < sizeof DrawTimes / sizeof DrawTimes[0]; ++I) {
    SCOPED_TRACE("frame " + std::to_string(I));
    Engine.ShowFrame(&Screen, true);
    if (I > 0) {
      uint32_t Gap = static_cast<uint32_t>(Engine.TicksAtFlip.back() - Previous);
      EXPECT_EQ(Gap, DrawTimes[I - 1] < 18 ? 18u : DrawTimes[I - 1]);
    }
    EXPECT_EQ(Engine.LastFrameTicks(), static_cast<uint32_t>(Engine.TicksAtFlip.back() + 2));
    Previous = Engine.LastFrameTicks();
    Engine.Ticks = static_cast<uint32_t>(Engine.Ticks + DrawTimes[I]);
  }
  EXPECT_EQ(Engine.FrameCount(), 12u);
  EXPECT_EQ(Engine.Count("Flip screen"), 12u);
  // One Delay at most per frame, never longer than 18 ms.
  size_t Delays = 0;
  for (const auto &Call : Engine.Calls)
    if (Call.rfind("Delay ", 0) == 0) {
      ++Delays;
      int Ms = std::stoi(Call.substr(6));
      EXPECT_GE(Ms, 1);
      EXPECT_LE(Ms, 18);
    }
  EXPECT_LE(Delays, 12u);
}

}  // namespace
