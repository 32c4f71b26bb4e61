/*
 * Stores the isometric floor and projects world positions to the screen. InitWorldView must run
 * first, since it creates the map and sets the ratios and half tile sizes the other functions
 * divide by. ProjectDelta holds the projection itself; MapToScreen uses it for figures and DrawMap
 * for the scroll, so both shift together. ScrollView changes two numbers and leaves the cells'
 * stored offsets as they are.
 */
#include "uWorldData.h"

#include <cmath>

#include "fwRuntime.h"

TWorldMap::TWorldMap(int32_t Columns, int32_t Rows) : FCells(), FRows(Rows), FColumns(Columns) {}

TWorldMap::~TWorldMap() {}

// The flat index alone would not catch a bad A: (256, 0) would give element 256, which is cell (0,
// 1).
static bool InGrid(int32_t A, int32_t B) {
  return A >= 0 && A < TWorldMap::MaxCells && B >= 0 && B < TWorldMap::MaxCells;
}

TMapCell &TWorldMap::GetCell(int32_t A, int32_t B) {
  if (!InGrid(A, B)) throw ERangeError();
  return FCells[B * MaxCells + A];
}

const TMapCell &TWorldMap::GetCell(int32_t A, int32_t B) const {
  if (!InGrid(A, B)) throw ERangeError();
  return FCells[B * MaxCells + A];
}

int32_t IntMin(int32_t A, int32_t B) { return A < B ? A : B; }
int32_t IntMax(int32_t A, int32_t B) { return A > B ? A : B; }

void InitWorldView(TWorldView &View, int32_t ScreenWidth, int32_t ScreenHeight, int32_t TileWidth,
                   int32_t TileHeight) {
  View.ScreenWidth = ScreenWidth;
  View.ScreenHeight = ScreenHeight;
  View.HalfScreenWidth = IntDiv(ScreenWidth, 2);
  View.HalfScreenHeight = IntDiv(ScreenHeight, 2);

  View.Map = new TWorldMap(256, 256);

  View.TileWidth = TileWidth;
  View.TileHeight = TileHeight;
  View.HalfTileWidth = IntDiv(TileWidth, 2);
  View.HalfTileHeight = IntDiv(TileHeight, 2);

  // Worked out in double, kept in single; a zero height raises here, before any
  // ratio field changes.
  View.Ratio = static_cast<float>(FloatDiv(static_cast<double>(TileWidth), static_cast<double>(TileHeight)));
  View.IntRatio = IntDiv(TileWidth, TileHeight);
  const float D = static_cast<float>(View.IntRatio) - View.Ratio;
  // A 64 by 32 tile has the whole ratio 2 and uses integers. A 32 by 64 tile has IntRatio 0 but
  // Ratio 0.5, so it counts as fractional and the 0 is not used as a divisor.
  View.FractionalRatio = std::fabs(static_cast<double>(D)) > 0.0001;

  BuildMapCells(View);
}

// Overwrites earlier tile choices. With 64 by 32 tiles, cell (1, 3) gets X (3 - 1) * 32 = 64 and Y
// (1 + 3) * 16 = 64.
void BuildMapCells(TWorldView &View) {
  TWorldMap &Map = *View.Map;
  for (int32_t A = 0; A < Map.FRows; ++A) {
    for (int32_t B = 0; B < Map.FColumns; ++B) {
      TMapCell &C = Map.GetCell(A, B);
      C.Tile = 1;
      C.X = WrapMul(WrapSub(B, A), View.HalfTileWidth);
      C.Y = WrapMul(WrapAdd(A, B), View.HalfTileHeight);
    }
  }
}

void ProjectDelta(const TWorldView &View, int32_t DX, int32_t DY, int32_t &SX, int32_t &SY) {
  SX = WrapSub(DX, DY);
  if (View.FractionalRatio) {
    const float S = static_cast<float>(WrapAdd(DX, DY));
    SY = TruncToInt(SingleDiv(S, View.Ratio));
  } else {
    SY = IntDiv(WrapAdd(DX, DY), View.IntRatio);
  }
}

// The scroll is added to the position, so scrolling by the opposite of a figure's step keeps it in
// place on the screen.
void MapToScreen(const TWorldView &View, int32_t X, int32_t Y, int32_t &SX, int32_t &SY) {
  ProjectDelta(View, WrapAdd(X, View.ScrollX), WrapAdd(Y, View.ScrollY), SX, SY);
}

void ScrollView(TWorldView &View, int32_t DX, int32_t DY) {
  View.ScrollX = WrapAdd(View.ScrollX, DX);
  View.ScrollY = WrapAdd(View.ScrollY, DY);
}

void DrawMap(TfwCESurface *Target, const TWorldView &View, int32_t RangeB, int32_t RangeA, int32_t OffsetX,
             int32_t OffsetY) {
  int32_t OX, OY;
  ProjectDelta(View, WrapNeg(View.ScrollX), WrapNeg(View.ScrollY), OX, OY);
  // With 64 by 32 tiles and a scroll of (-128, 0), the offset is (128, 64), HX and HY are both 4,
  // and the window starts at U = 8 / 2 = 4, V = 0.
  const int32_t HY = IntDiv(OY, View.HalfTileHeight);
  const int32_t HX = IntDiv(OX, View.HalfTileWidth);

  // The first cell: the inverse projection of the scroll's screen offset.
  int32_t U, V;
  if (View.FractionalRatio) {
    U = TruncToInt(SingleDiv(static_cast<float>(WrapAdd(HX, HY)), View.Ratio));
    V = TruncToInt(SingleDiv(0.5f * static_cast<float>(WrapSub(HY, HX)), View.Ratio));
  } else {
    U = IntDiv(WrapAdd(HX, HY), View.IntRatio);
    V = IntDiv(WrapSub(HY, HX), View.IntRatio);
  }

  const TWorldMap &Map = *View.Map;
  // Clamped before the range is added, so a start of -3 still gives a full window, 0 to 9 for a
  // range of 9. A start past the last cell leaves the loop empty.
  const int32_t B0 = IntMax(0, U);
  const int32_t A0 = IntMax(0, V);
  const int32_t B1 = IntMin(WrapSub(Map.FColumns, 1), WrapAdd(B0, RangeB));
  const int32_t A1 = IntMin(WrapSub(Map.FRows, 1), WrapAdd(A0, RangeA));

  for (int64_t A = A0; A <= A1; ++A) {
    for (int64_t B = B0; B <= B1; ++B) {
      const TMapCell &C = Map.GetCell(static_cast<int32_t>(A), static_cast<int32_t>(B));
      const uint16_t T = C.Tile;
      if (T == 0 || T >= sizeof(View.Tiles) / sizeof(View.Tiles[0]) || !View.Tiles[T]) continue;
      View.Tiles[T]->DrawAt(Target, WrapSub(WrapAdd(OffsetX, C.X), OX), WrapSub(WrapAdd(OffsetY, C.Y), OY));
    }
  }
}
