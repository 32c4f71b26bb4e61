/*
 * Checks which draws DrawBorder issues, in what order and where, for a diamond-shaped frame built
 * from two images. Each test calls DrawBorder with test surfaces, whose draws land in the shared
 * DrawJournal, and then compares the journal with a table of offsets from the anchor. Because the
 * journal outlives a single call, it must be empty before each DrawBorder call that is checked:
 * the fixture clears it once per test, and the tests that loop over cases clear it again for each
 * case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TestEngine.h"
#include "uBorder.h"

namespace {

// DX and DY are added to the anchor, so one table serves each anchor: with the anchor (160, -16)
// the first entry {2, -64, 0} is expected at (96, -16).
struct BorderDraw {
  int Image;  // 1 or 2
  int32_t DX, DY;
};

// Every draw relative to the anchor, in drawing order.
const BorderDraw Frame[82] = {
    {2, -64, 0},    {1, -32, 0},    {1, 0, 0},     {2, 32, 0},     // upper 0
    {2, -80, 8},    {1, -48, 8},    {1, 16, 8},    {2, 48, 8},     // upper 1
    {2, -96, 16},   {1, -64, 16},   {1, 32, 16},   {2, 64, 16},    // upper 2
    {2, -112, 24},  {1, -80, 24},   {1, 48, 24},   {2, 80, 24},    // upper 3
    {2, -128, 32},  {1, -96, 32},   {1, 64, 32},   {2, 96, 32},    // upper 4
    {2, -144, 40},  {1, -112, 40},  {1, 80, 40},   {2, 112, 40},   // upper 5
    {2, -160, 48},  {1, -128, 48},  {1, 96, 48},   {2, 128, 48},   // upper 6
    {2, -176, 56},  {1, -144, 56},  {1, 112, 56},  {2, 144, 56},   // upper 7
    {2, -192, 64},  {1, -160, 64},  {1, 128, 64},  {2, 160, 64},   // upper 8
    {2, -208, 72},  {1, -176, 72},  {1, 144, 72},  {2, 176, 72},   // upper 9
    {2, -192, 89},  {1, -160, 80},  {1, 128, 80},  {2, 160, 89},   // lower 0
    {2, -176, 97},  {1, -144, 88},  {1, 112, 88},  {2, 144, 97},   // lower 1
    {2, -160, 105}, {1, -128, 96},  {1, 96, 96},   {2, 128, 105},  // lower 2
    {2, -144, 113}, {1, -112, 104}, {1, 80, 104},  {2, 112, 113},  // lower 3
    {2, -128, 121}, {1, -96, 112},  {1, 64, 112},  {2, 96, 121},   // lower 4
    {2, -112, 129}, {1, -80, 120},  {1, 48, 120},  {2, 80, 129},   // lower 5
    {2, -96, 137},  {1, -64, 128},  {1, 32, 128},  {2, 64, 137},   // lower 6
    {2, -80, 145},  {1, -48, 136},  {1, 16, 136},  {2, 48, 145},   // lower 7
    {2, -64, 153},  {1, -32, 144},  {1, 0, 144},   {2, 32, 153},   // lower 8
    {2, -48, 161},  {1, -16, 152},  {2, 16, 161},                  // closing
    {2, -32, 169},  {2, 0, 169},    {2, -16, 177},
};

class BorderTest : public ::testing::Test {
protected:
  void SetUp() override { DrawJournal().clear(); }

  // The journal must be the frame's draws of the non-empty images, in order.
  void ExpectFrame(int32_t AX, int32_t AY, bool With1, bool With2) {
    // Filtering the table keeps its order, so the draws of the remaining image must follow each
    // other exactly as they do in the full frame.
    std::vector<BorderDraw> Expected;
    for (const BorderDraw &D : Frame)
      if ((D.Image == 1 && With1) || (D.Image == 2 && With2)) Expected.push_back(D);
    const auto &Got = DrawJournal();
    // This has to be an ASSERT: the loop below runs to the size of Got and indexes Expected with
    // the same I.
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t I = 0; I < Got.size(); ++I) {
      SCOPED_TRACE("draw " + std::to_string(I + 1));
      EXPECT_EQ(Got[I].Kind, "DrawAt");
      EXPECT_EQ(Got[I].Source, Expected[I].Image == 1 ? &Border1 : &Border2);
      EXPECT_EQ(Got[I].Target, &Target);
      EXPECT_EQ(Got[I].X, AX + Expected[I].DX);
      EXPECT_EQ(Got[I].Y, AY + Expected[I].DY);
    }
  }

  TTestSurface Target{320, 240}, Border1{32, 16}, Border2{32, 16}, Empty{0, 0};
};

TEST_F(BorderTest, FirstAndLastDrawAtTheAnchors) {
  struct Case {
    int32_t AX, AY, FirstX, FirstY, LastX, LastY;
  };
  // The end points are written out by hand, independent of the Frame table: the last draw for
  // (160, -16) is 160 - 16 = 144 and -16 + 177 = 161.
  const Case Cases[] = {{0, 0, -64, 0, -16, 177}, {160, -16, 96, -16, 144, 161}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.AX) + "," + std::to_string(C.AY));
    DrawJournal().clear();
    DrawBorder(&Target, &Border1, &Border2, C.AX, C.AY);
    ASSERT_EQ(DrawJournal().size(), 82u);
    EXPECT_EQ(DrawJournal().front().Source, &Border2);
    EXPECT_EQ(DrawJournal().front().X, C.FirstX);
    EXPECT_EQ(DrawJournal().front().Y, C.FirstY);
    EXPECT_EQ(DrawJournal().back().Source, &Border2);
    EXPECT_EQ(DrawJournal().back().X, C.LastX);
    EXPECT_EQ(DrawJournal().back().Y, C.LastY);
  }
}

TEST_F(BorderTest, EveryDrawInOrderFollowsTheAnchor) {
  const int32_t Anchors[][2] = {{0, 0}, {160, -16}, {-7, 300}};
  for (const auto &A : Anchors) {
    SCOPED_TRACE(std::to_string(A[0]) + "," + std::to_string(A[1]));
    DrawJournal().clear();
    DrawBorder(&Target, &Border1, &Border2, A[0], A[1]);
    ExpectFrame(A[0], A[1], true, true);
  }
}

TEST_F(BorderTest, RingCountsAndExtent) {
  DrawBorder(&Target, &Border1, &Border2, 160, -16);
  int Inner = 0, Outer = 0;
  // The start values lie far outside any expected coordinate, so the first draw replaces all four.
  int32_t MinX = 1 << 30, MaxX = -(1 << 30), MinY = 1 << 30, MaxY = -(1 << 30);
  for (const TDrawCall &D : DrawJournal()) {
    Inner += D.Source == &Border1;
    Outer += D.Source == &Border2;
    MinX = std::min(MinX, D.X);
    MaxX = std::max(MaxX, D.X);
    MinY = std::min(MinY, D.Y);
    MaxY = std::max(MaxY, D.Y);
  }
  // 39 is two draws in each of the 10 upper and 9 lower rows plus one closing draw; 43 is the same
  // 38 plus five closing draws.
  EXPECT_EQ(Inner, 39);
  EXPECT_EQ(Outer, 43);
  EXPECT_EQ(MinX, 160 - 208);
  EXPECT_EQ(MaxX, 160 + 176);
  EXPECT_EQ(MinY, -16);
  EXPECT_EQ(MaxY, -16 + 177);
}

TEST_F(BorderTest, AnEmptyImageLeavesOnlyTheOtherRing) {
  struct Case {
    bool Empty1, Empty2;
  };
  // With both images empty the filtered table is empty too, so the journal must stay empty.
  const Case Cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Empty1) + std::to_string(C.Empty2));
    DrawJournal().clear();
    DrawBorder(&Target, C.Empty1 ? &Empty : &Border1, C.Empty2 ? &Empty : &Border2, 160, -16);
    ExpectFrame(160, -16, !C.Empty1, !C.Empty2);
  }
}

}  // namespace
