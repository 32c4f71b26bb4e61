// The isometric floor: a fixed 256 by 256 grid of diamond cells, the view that
// projects world positions to the screen, scrolling and drawing the visible
// window of cells.
#pragma once

#include <cstdint>

#include "fwCustomEngine.h"

struct TMapCell {
  int32_t X = 0;      // (B - A) * HalfTileWidth
  int32_t Y = 0;      // (A + B) * HalfTileHeight
  uint16_t Tile = 0;  // index into TWorldView::Tiles; 0 = empty, drawn as nothing
};

class TWorldMap {
public:
  static const int32_t MaxCells = 256;

  TWorldMap(int32_t Columns, int32_t Rows);
  virtual ~TWorldMap();

  TWorldMap(const TWorldMap &) = delete;
  TWorldMap &operator=(const TWorldMap &) = delete;

  // Cell (A, B), A along world Y and B along world X. Both must lie in 0..255
  // whatever the counts: anything else raises ERangeError ("Range check error").
  TMapCell &GetCell(int32_t A, int32_t B);
  const TMapCell &GetCell(int32_t A, int32_t B) const;

private:
  // Cell (A, B) is element B * 256 + A, independent of the counts.
  TMapCell FCells[MaxCells * MaxCells];

public:
  const int32_t FRows;     // cells along A (world Y)
  const int32_t FColumns;  // cells along B (world X)
};

struct TWorldView {
  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  int32_t HalfScreenWidth = 0;
  int32_t HalfScreenHeight = 0;
  int32_t TileWidth = 0;
  int32_t TileHeight = 0;
  int32_t HalfTileWidth = 0;
  int32_t HalfTileHeight = 0;
  // Set when TileWidth / TileHeight is not whole: the projection then runs in
  // single precision instead of integer division.
  bool FractionalRatio = false;
  float Ratio = 0.0f;
  int32_t IntRatio = 0;
  TfwCESurface *Tiles[2] = {nullptr, nullptr};  // not owned; entry 0 is never drawn
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  TWorldMap *Map = nullptr;  // created by InitWorldView; never released
};

int32_t IntMin(int32_t A, int32_t B);
int32_t IntMax(int32_t A, int32_t B);

// Fills the metrics, creates a new 256 by 256 map (an earlier one is left alone),
// works out the ratios and fills the cells. TileHeight 0 raises "Division by
// zero", or "Invalid floating point operation" with TileWidth 0 as well.
void InitWorldView(TWorldView &View, int32_t ScreenWidth, int32_t ScreenHeight, int32_t TileWidth,
                   int32_t TileHeight);
// Every cell within the map's counts gets its pixel offsets and tile 1.
void BuildMapCells(TWorldView &View);
// Screen offset of a world offset, without scroll.
void ProjectDelta(const TWorldView &View, int32_t DX, int32_t DY, int32_t &SX, int32_t &SY);
// Screen position of a world position under the view's scroll, before any
// drawing offset.
void MapToScreen(const TWorldView &View, int32_t X, int32_t Y, int32_t &SX, int32_t &SY);
void ScrollView(TWorldView &View, int32_t DX, int32_t DY);
// Draws at most (RangeA + 1) x (RangeB + 1) cells, starting from the cell the
// scroll points at, row by row; each tile's top-left corner at
// (OffsetX + cell X - OX, OffsetY + cell Y - OY), (OX, OY) being the scroll's
// screen offset.
void DrawMap(TfwCESurface *Target, const TWorldView &View, int32_t RangeB, int32_t RangeA, int32_t OffsetX,
             int32_t OffsetY);
