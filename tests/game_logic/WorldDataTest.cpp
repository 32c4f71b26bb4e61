/*
 * Tests the tile map and its view: the set-up of metrics and cells, the projection from world to
 * screen, scrolling, and the window of cells that DrawMap draws. InitWorldView comes first, as it
 * derives the ratios that projection uses and creates and fills the map; tiles and scroll belong
 * to the caller and may be set before or after it. Some tests build a map by hand instead, to
 * reach sizes that InitWorldView does not make. Expected errors are compared by their message
 * through ErrorOf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "LogicFixture.h"
#include "TestEngine.h"
#include "uWorldData.h"

namespace {

// Owns the maps that InitWorldView creates (the game never frees its own).
class WorldTest : public ::testing::Test {
protected:
  void SetUp() override { DrawJournal().clear(); }
  void TearDown() override {
    delete View.Map;
    for (TWorldMap *M : OldMaps) delete M;
  }
  void Init(int32_t TileW, int32_t TileH) {
    // InitWorldView puts a new map in View.Map without freeing the old one, so the old pointer is
    // saved first, which also holds if the call raises. Keeping the old map alive until TearDown
    // means that a new map cannot get the same address, which TileHeightZeroFailsBeforeTheRatios
    // relies on when it compares pointers.
    if (View.Map) OldMaps.push_back(View.Map);
    InitWorldView(View, 320, 240, TileW, TileH);
  }

  TWorldView View;
  std::vector<TWorldMap *> OldMaps;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(WorldTest, InitWorldViewMetricsAndRatios) {
  struct Case {
    int32_t W, H, HalfW, HalfH;
    float Ratio;
    int32_t IntRatio;
    bool Fractional;
  };
  // Ratio is width over height and IntRatio its whole part: 48 / 32 gives 1.5 and 1, 16 / 32 gives
  // 0.5 and 0. Fractional marks a ratio with a remainder. Halves are integer divisions, so 3
  // becomes 1.
  const Case Cases[] = {
      {64, 32, 32, 16, 2.0f, 2, false},
      {48, 32, 24, 16, 1.5f, 1, true},
      {16, 32, 8, 16, 0.5f, 0, true},
      {32, 16, 16, 8, 2.0f, 2, false},
      // The quotient is worked out in double and then rounded once to single.
      {10, 3, 5, 1, static_cast<float>(10.0 / 3.0), 3, true},
  };
  TTestSurface Floor(1, 1);
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.W) + "x" + std::to_string(C.H));
    View.Tiles[1] = &Floor;
    View.ScrollX = -6;
    View.ScrollY = 4;
    Init(C.W, C.H);
    EXPECT_EQ(View.ScreenWidth, 320);
    EXPECT_EQ(View.ScreenHeight, 240);
    EXPECT_EQ(View.HalfScreenWidth, 160);
    EXPECT_EQ(View.HalfScreenHeight, 120);
    EXPECT_EQ(View.TileWidth, C.W);
    EXPECT_EQ(View.TileHeight, C.H);
    EXPECT_EQ(View.HalfTileWidth, C.HalfW);
    EXPECT_EQ(View.HalfTileHeight, C.HalfH);
    EXPECT_EQ(View.Ratio, C.Ratio);
    EXPECT_EQ(View.IntRatio, C.IntRatio);
    EXPECT_EQ(View.FractionalRatio, C.Fractional);
    // Tiles and scroll are the caller's and survive.
    EXPECT_EQ(View.Tiles[1], &Floor);
    EXPECT_EQ(View.ScrollX, -6);
    EXPECT_EQ(View.ScrollY, 4);
    ASSERT_NE(View.Map, nullptr);
    EXPECT_EQ(View.Map->FRows, 256);
    EXPECT_EQ(View.Map->FColumns, 256);
  }
}

TEST_F(WorldTest, InitWorldViewFillsEveryCell) {
  Init(64, 32);
  struct Case {
    int32_t A, B, X, Y;
  };
  // A cell lies at X = (B - A) * 32 and Y = (A + B) * 16, so (255, 0) is at -8160 and 4080.
  const Case Cases[] = {{0, 0, 0, 0}, {1, 0, -32, 16}, {0, 1, 32, 16}, {255, 255, 0, 510 * 16}, {255, 0, -8160, 4080},
                        {0, 255, 8160, 4080}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.A) + "," + std::to_string(C.B));
    EXPECT_EQ(View.Map->GetCell(C.A, C.B).X, C.X);
    EXPECT_EQ(View.Map->GetCell(C.A, C.B).Y, C.Y);
  }
  // Counting mismatches gives one failure instead of up to 65536.
  int32_t NotFloor = 0;
  for (int32_t A = 0; A < 256; ++A)
    for (int32_t B = 0; B < 256; ++B) NotFloor += View.Map->GetCell(A, B).Tile != 1;
  EXPECT_EQ(NotFloor, 0);
}

TEST_F(WorldTest, BuildMapCellsKeepsToTheCountsAndOverwritesTiles) {
  // 3 columns (B, world X) by 2 rows (A, world Y): swapping the counts shows.
  View.Map = new TWorldMap(3, 2);
  // The half sizes are set by hand, since InitWorldView would replace the small map with one of
  // 256 by 256.
  View.HalfTileWidth = 32;
  View.HalfTileHeight = 16;
  // The last cell inside the counts gets another tile beforehand, to show that filling overwrites
  // it.
  View.Map->GetCell(1, 2).Tile = 7;
  BuildMapCells(View);
  // The loops go past the counts on purpose: GetCell is bounded by the storage and not by the
  // counts, so outside cells can be read and must still be zero.
  for (int32_t A = 0; A < 4; ++A)
    for (int32_t B = 0; B < 4; ++B) {
      SCOPED_TRACE(std::to_string(A) + "," + std::to_string(B));
      const TMapCell &C = View.Map->GetCell(A, B);
      const bool Inside = A < 2 && B < 3;
      EXPECT_EQ(C.Tile, Inside ? 1 : 0);
      EXPECT_EQ(C.X, Inside ? (B - A) * 32 : 0);
      EXPECT_EQ(C.Y, Inside ? (A + B) * 16 : 0);
    }
}

TEST_F(WorldTest, CellsAreDistinctAndStartEmpty) {
  std::unique_ptr<TWorldMap> Map(new TWorldMap(256, 256));
  EXPECT_EQ(Map->GetCell(255, 0).Tile, 0);
  // (1, 0) and (0, 1) would be the same cell if the two indices were mixed up.
  Map->GetCell(1, 0).Tile = 5;
  Map->GetCell(0, 1).X = 9;
  EXPECT_EQ(Map->GetCell(1, 0).Tile, 5);
  EXPECT_EQ(Map->GetCell(1, 0).X, 0);
  EXPECT_EQ(Map->GetCell(0, 1).Tile, 0);
  EXPECT_EQ(Map->GetCell(0, 1).X, 9);
}

TEST_F(WorldTest, GetCellOutsideTheStorageRaisesRangeError) {
  std::unique_ptr<TWorldMap> Map(new TWorldMap(256, 256));
  const int32_t Min = std::numeric_limits<int32_t>::min();
  // Each index is checked by itself. In a flat row-by-row layout {0, 256} would fall on the valid
  // cell (1, 0), and 65536 cut to 16 bits would become 0.
  const int32_t Bad[][2] = {{-1, 0}, {0, -1}, {256, 0}, {0, 256}, {Min, 0}, {0, 65536}};
  for (const auto &P : Bad) {
    SCOPED_TRACE(std::to_string(P[0]) + "," + std::to_string(P[1]));
    EXPECT_EQ(ErrorOf([&] { Map->GetCell(P[0], P[1]); }), "Range check error");
    const TWorldMap &Const = *Map;
    EXPECT_THROW(Const.GetCell(P[0], P[1]), ERangeError);
  }
}

TEST_F(WorldTest, CountsAbove256RaiseRangeErrorInBuildMapCells) {
  // The constructor accepts 257 columns; the error comes only when the fill reaches column 256,
  // beyond the storage.
  View.Map = new TWorldMap(257, 256);
  View.HalfTileWidth = 32;
  View.HalfTileHeight = 16;
  EXPECT_EQ(ErrorOf([&] { BuildMapCells(View); }), "Range check error");
}

TEST_F(WorldTest, TileHeightZeroFailsBeforeTheRatios) {
  struct Case {
    int32_t W;
    const char *Message;
  };
  // 0 / 0 is an invalid operation, while 10 / 0 is a division by zero, hence the two messages.
  const Case Cases[] = {{0, "Invalid floating point operation"}, {10, "Division by zero"}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.W);
    // The values 7 and true are markers: if they survive, the failed call never got as far as
    // storing the ratios.
    View.Ratio = 7.0f;
    View.IntRatio = 7;
    View.FractionalRatio = true;
    TWorldMap *Before = View.Map;
    EXPECT_EQ(ErrorOf([&] { Init(C.W, 0); }), C.Message);
    // Screen, map and tile metrics are stored; the ratios and the cells are not.
    EXPECT_EQ(View.ScreenWidth, 320);
    EXPECT_EQ(View.HalfScreenHeight, 120);
    EXPECT_EQ(View.TileWidth, C.W);
    EXPECT_EQ(View.TileHeight, 0);
    EXPECT_EQ(View.HalfTileWidth, C.W / 2);
    ASSERT_NE(View.Map, nullptr);
    EXPECT_NE(View.Map, Before);
    // A filled cell would hold tile 1, so 0 shows that the new map exists but was not filled.
    EXPECT_EQ(View.Map->GetCell(0, 1).Tile, 0);
    EXPECT_EQ(View.Map->GetCell(0, 1).X, 0);
    EXPECT_EQ(View.Ratio, 7.0f);
    EXPECT_EQ(View.IntRatio, 7);
    EXPECT_TRUE(View.FractionalRatio);
  }
}

TEST_F(WorldTest, TileWidthZeroCompletesButEveryProjectionDividesByZero) {
  Init(0, 32);
  // The ratio 0 counts as whole, so projection takes the integer form and divides by IntRatio 0. A
  // ratio of 0.5 also has IntRatio 0 but is fractional and avoids this.
  EXPECT_EQ(View.Ratio, 0.0f);
  EXPECT_EQ(View.IntRatio, 0);
  EXPECT_FALSE(View.FractionalRatio);
  int32_t SX = 0, SY = 0;
  EXPECT_EQ(ErrorOf([&] { ProjectDelta(View, 1, 1, SX, SY); }), "Division by zero");
  EXPECT_EQ(ErrorOf([&] { MapToScreen(View, 1, 1, SX, SY); }), "Division by zero");
  TTestSurface Target(320, 240);
  EXPECT_EQ(ErrorOf([&] { DrawMap(&Target, View, 9, 9, 0, 0); }), "Division by zero");
}

TEST_F(WorldTest, TileOfOnePixelMakesDrawMapDivideByZero) {
  TTestSurface Target(320, 240);
  // Half of 1 is 0 in integer division, so each pair has at least one half size of 0. Setting up
  // the view still succeeds; DrawMap is the call that fails.
  const int32_t Sizes[][2] = {{1, 1}, {1, 32}, {64, 1}};
  for (const auto &S : Sizes) {
    SCOPED_TRACE(std::to_string(S[0]) + "x" + std::to_string(S[1]));
    Init(S[0], S[1]);
    EXPECT_EQ(ErrorOf([&] { DrawMap(&Target, View, 9, 9, 0, 0); }), "Division by zero");
  }
}

// ---------------------------------------------------------------------------
// Projection and scrolling

TEST_F(WorldTest, MapToScreenTruncatesTowardZeroInBothForms) {
  struct Case {
    int32_t TileW, TileH, ScrollX, ScrollY, X, Y, SX, SY;
  };
  // SX is X - Y and SY is (X + Y) / ratio, after the scroll is added. The sum -3 at ratio 2 gives
  // -1, where rounding down would give -2. With the scroll (-200, -100), (80, 80) becomes (-120,
  // -20), so SX is -100 and SY is -140 / 2 = -70.
  const Case Cases[] = {
      {64, 32, 0, 0, 80, 80, 0, 80},
      {64, 32, 0, 0, -1, -2, 1, -1},
      {64, 32, 0, 0, -1, 0, -1, 0},
      {64, 32, 0, 0, 3, 0, 3, 1},
      {64, 32, -200, -100, 80, 80, -100, -70},
      {48, 32, 0, 0, 80, 80, 0, 106},
      {48, 32, 0, 0, -1, -2, 1, -2},
      {48, 32, 0, 0, -1, 0, -1, 0},
      {48, 32, -200, -100, 80, 80, -100, -93},
      // 8388608.67 in double, but single precision rounds the quotient up first.
      {48, 32, 0, 0, 12582913, 0, 12582913, 8388609},
      // IntRatio is 0 here: only the floating-point form can answer.
      {16, 32, 0, 0, 80, 80, 0, 320},
      {16, 32, 0, 0, -1, -2, 1, -6},
      {16, 32, 0, 0, 1, 0, 1, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.TileW) + "x" + std::to_string(C.TileH) + " (" + std::to_string(C.X) + "," +
                 std::to_string(C.Y) + ")");
    Init(C.TileW, C.TileH);
    View.ScrollX = C.ScrollX;
    View.ScrollY = C.ScrollY;
    int32_t SX = 0, SY = 0;
    MapToScreen(View, C.X, C.Y, SX, SY);
    EXPECT_EQ(SX, C.SX);
    EXPECT_EQ(SY, C.SY);
    // The same as projecting the scrolled offset.
    int32_t PX = 0, PY = 0;
    // Ties the two functions together, so a change to the rounding in one alone is caught here.
    ProjectDelta(View, C.X + C.ScrollX, C.Y + C.ScrollY, PX, PY);
    EXPECT_EQ(PX, C.SX);
    EXPECT_EQ(PY, C.SY);
  }
}

TEST_F(WorldTest, ProjectDeltaIgnoresTheScroll) {
  Init(64, 32);
  View.ScrollX = -200;
  View.ScrollY = -100;
  int32_t SX = 0, SY = 0;
  ProjectDelta(View, 80, 80, SX, SY);
  // With the scroll added, as MapToScreen does, the result would be (-100, -70).
  EXPECT_EQ(SX, 0);
  EXPECT_EQ(SY, 80);
}

TEST_F(WorldTest, ScrollViewAddsAndWraps) {
  ScrollView(View, 0, 0);
  EXPECT_EQ(View.ScrollX, 0);
  EXPECT_EQ(View.ScrollY, 0);
  ScrollView(View, -2, 0);
  EXPECT_EQ(View.ScrollX, -2);
  EXPECT_EQ(View.ScrollY, 0);
  ScrollView(View, 0, 5);
  EXPECT_EQ(View.ScrollY, 5);
  View.ScrollX = std::numeric_limits<int32_t>::max();
  // Signed overflow is undefined in C++, so the addition must be done in a way that wraps to the
  // minimum.
  ScrollView(View, 1, 0);
  EXPECT_EQ(View.ScrollX, std::numeric_limits<int32_t>::min());
}

// ---------------------------------------------------------------------------
// Drawing the window

struct DrawCase {
  const char *Name;
  int32_t TileW, TileH, ScrollX, ScrollY, RangeB, RangeA;
  int32_t OX, OY;                  // the scroll's screen offset
  int32_t A0, A1, B0, B1;          // the window; A1 < A0 draws nothing
  int32_t FirstX, FirstY;          // the first cell's draw with offsets (OffsetX, 5)
};

TEST_F(WorldTest, DrawMapWindows) {
  // At 64x32 a cell spans 32 world units on each axis, so the scroll (-200, -100) starts at column
  // 200 / 32 = 6 and row 100 / 32 = 3 and runs 9 further. A start below 0 is raised to 0 before
  // the range is added, which is why the window is still 0 to 9. At -8000 the start is 250 and the
  // end is cut from 259 to 255; at -8192 the start is 256 and nothing is left.
  const DrawCase Cases[] = {
      {"64x32 at rest", 64, 32, 0, 0, 9, 9, 0, 0, 0, 9, 0, 9, 128, 5},
      {"64x32 walked", 64, 32, -200, -100, 9, 9, 100, 150, 3, 12, 6, 15, 124, -1},
      {"48x32 at rest", 48, 32, 0, 0, 9, 9, 0, 0, 0, 9, 0, 9, 136, 5},
      // The row start is 2: without the factor 0.5 in V it would be 5.
      {"48x32 walked", 48, 32, -200, -100, 9, 9, 100, 200, 2, 11, 10, 19, 228, -3},
      {"16x32 walked", 16, 32, -200, -100, 9, 9, 100, 600, 25, 34, 98, 107, 636, 1373},
      {"negative start", 64, 32, 200, 100, 9, 9, -100, -150, 0, 9, 0, 9, 228, 155},
      {"ends at 255", 64, 32, -8000, 0, 9, 9, 8000, 4000, 0, 9, 250, 255, 128, 5},
      {"past 255", 64, 32, -8192, 0, 9, 9, 8192, 4096, 0, -1, 0, 0, 0, 0},
      {"negative RangeB", 64, 32, 0, 0, -1, 9, 0, 0, 0, -1, 0, 0, 0, 0},
      {"negative RangeA", 64, 32, 0, 0, 9, -1, 0, 0, 0, -1, 0, 0, 0, 0},
      {"single cell", 64, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 5},
  };
  TTestSurface Target(320, 240);
  for (const DrawCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestSurface Floor(C.TileW, C.TileH);
    Init(C.TileW, C.TileH);
    View.Tiles[1] = &Floor;
    View.ScrollX = C.ScrollX;
    View.ScrollY = C.ScrollY;
    // Centres a tile on column 160; for a width of 64 this is 128.
    const int32_t OffsetX = 160 - View.HalfTileWidth;
    DrawJournal().clear();
    DrawMap(&Target, View, C.RangeB, C.RangeA, OffsetX, 5);

    std::vector<TDrawCall> Expected;
    // Rows are the outer loop and columns the inner one, and the journal must show the same order.
    // Both ends are inclusive.
    for (int32_t A = C.A0; A <= C.A1; ++A)
      for (int32_t B = C.B0; B <= C.B1; ++B) {
        TDrawCall D;
        D.Kind = "DrawAt";
        D.Source = &Floor;
        D.Target = &Target;
        D.X = OffsetX + (B - A) * View.HalfTileWidth - C.OX;
        D.Y = 5 + (A + B) * View.HalfTileHeight - C.OY;
        Expected.push_back(D);
      }
    const auto &Got = DrawJournal();
    ASSERT_EQ(Got.size(), Expected.size());
    // Calling front() on an empty journal is undefined, and three of the cases draw nothing.
    if (!Got.empty()) {
      EXPECT_EQ(Got.front().X, C.FirstX);
      EXPECT_EQ(Got.front().Y, C.FirstY);
    }
    for (size_t I = 0; I < Got.size(); ++I) {
      SCOPED_TRACE(I);
      EXPECT_EQ(Got[I].Kind, Expected[I].Kind);
      EXPECT_EQ(Got[I].Source, Expected[I].Source);
      EXPECT_EQ(Got[I].Target, Expected[I].Target);
      EXPECT_EQ(Got[I].X, Expected[I].X);
      EXPECT_EQ(Got[I].Y, Expected[I].Y);
    }
  }
}

TEST_F(WorldTest, DrawMapSkipsEmptyCellsAndUnsetTiles) {
  TTestSurface Floor(64, 32), Other(64, 32), Target(320, 240);
  Init(64, 32);
  View.Tiles[0] = &Other;  // never consulted
  View.Tiles[1] = &Floor;
  // The game's hole, and one cell with a number past the table.
  View.Map->GetCell(4, 4).Tile = 0;
  View.Map->GetCell(4, 5).Tile = 0;
  View.Map->GetCell(5, 5).Tile = 0;
  View.Map->GetCell(5, 4).Tile = 0;
  View.Map->GetCell(0, 0).Tile = 2;
  DrawMap(&Target, View, 9, 9, 128, 0);
  // The window has 10 x 10 cells; the four of the hole and cell (0, 0) drop out, leaving 95.
  ASSERT_EQ(DrawJournal().size(), 95u);
  for (const TDrawCall &D : DrawJournal()) {
    EXPECT_EQ(D.Source, &Floor);
    // These are the screen positions of the four emptied cells: (4, 5), for example, is at 128 + 1
    // * 32 = 160 and 9 * 16 = 144. No other cell shares a position with them.
    const bool Hole = (D.X == 128 && D.Y == 128) || (D.X == 160 && D.Y == 144) || (D.X == 128 && D.Y == 160) ||
                      (D.X == 96 && D.Y == 144);
    EXPECT_FALSE(Hole) << D.X << "," << D.Y;
    EXPECT_FALSE(D.X == 128 && D.Y == 0);
  }

  // No tile surface at all: nothing is drawn.
  View.Tiles[1] = nullptr;
  DrawJournal().clear();
  DrawMap(&Target, View, 9, 9, 128, 0);
  EXPECT_TRUE(DrawJournal().empty());
}

TEST_F(WorldTest, DrawMapOnCountsAbove256RaisesRangeError) {
  TTestSurface Target(320, 240);
  Init(64, 32);
  // The same window that stops at column 255 on the real grid runs on here.
  delete View.Map;
  View.Map = new TWorldMap(300, 300);
  // The window starts at column 250 and may now run to 259, as the count is 300, so the lookup of
  // column 256 raises the error.
  View.ScrollX = -8000;
  EXPECT_EQ(ErrorOf([&] { DrawMap(&Target, View, 9, 9, 0, 0); }), "Range check error");
}

}  // namespace
