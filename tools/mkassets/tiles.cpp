// The floor tile and the two border blocks.
#include "assets.h"
#include "detmath.h"

#include <algorithm>

namespace mk {
namespace {

// Value noise that is periodic over the floor's cell lattice. A pixel centre
// (x, y) of the tile has lattice coordinates a = x/32 + y/16, b = y/16 - x/32;
// the steps (16, 8) and (-16, 8) between neighbouring cells add 1 to a or b,
// so noise with period 1 in a and b is continuous from one tile to the next.
double latticeNoise(double A, double B, int N, uint32_t Seed) {
  const double FA = A * N, FB = B * N;
  const double IA = std::floor(FA), IB = std::floor(FB);
  const double TA = dm::smoothstep(0, 1, FA - IA), TB = dm::smoothstep(0, 1, FB - IB);
  auto Wrap = [N](double V) {
    int I = int(V) % N;
    return I < 0 ? I + N : I;
  };
  const int A0 = Wrap(IA), A1 = Wrap(IA + 1), B0 = Wrap(IB), B1 = Wrap(IB + 1);
  const double V00 = dm::hash01(A0, B0, Seed), V10 = dm::hash01(A1, B0, Seed);
  const double V01 = dm::hash01(A0, B1, Seed), V11 = dm::hash01(A1, B1, Seed);
  const double Top = V00 + (V10 - V00) * TA, Bottom = V01 + (V11 - V01) * TA;
  return Top + (Bottom - Top) * TB;
}

double floorNoise(int X, int Y, uint32_t Seed) {
  const double A = (X + 0.5) / 32.0 + (Y + 0.5) / 16.0;
  const double B = (Y + 0.5) / 16.0 - (X + 0.5) / 32.0;
  return 0.5 * latticeNoise(A, B, 2, Seed) + 0.3 * latticeNoise(A, B, 4, Seed + 1) +
         0.2 * latticeNoise(A, B, 8, Seed + 2);
}

// A little stamp (a pebble, a tuft) drawn on the floor tile with wrap-around
// over the cell lattice: a stamp pixel that falls outside the diamond lands
// on the pixel of the same lattice class inside it, exactly where the
// neighbouring tile would show it.
struct StampPixel {
  int DX, DY;
  uint32_t C;
};

void stampPeriodic(Image &Tile, int CX, int CY, const std::vector<StampPixel> &Stamp) {
  for (const StampPixel &P : Stamp) {
    const int X = CX + P.DX, Y = CY + P.DY;
    for (int I = -2; I <= 2; ++I)
      for (int J = -2; J <= 2; ++J) {
        const int TX = X + 16 * I - 16 * J, TY = Y + 8 * I + 8 * J;
        if (inTileDiamond(TX, TY))
          Tile.set(TX, TY, P.C);
      }
  }
}

} // namespace

Image makeFloorTile() {
  Image Tile(32, 16);
  // Earth tones, dark to light, and a mossy variant.
  const uint32_t Earth[5] = {0x654A2C, 0x735535, 0x82613C, 0x906C43, 0x9E784B};
  const uint32_t Moss[4] = {0x4F5A2A, 0x5F6B31, 0x6F7C39, 0x7F8C42};
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 32; ++X) {
      if (!inTileDiamond(X, Y))
        continue;
      const double N = floorNoise(X, Y, 11);
      const double M = floorNoise(X, Y, 47);
      // Ordered dither between the levels keeps it pixel-art rather than smooth.
      static const double Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      const double D = (Bayer[Y & 3][X & 3] + 0.5) / 16.0 - 0.5;
      if (M > 0.64) {
        const int L = std::clamp(int((N - 0.2) * 6.0 + D * 0.8), 0, 3);
        Tile.set(X, Y, Moss[L]);
      } else {
        const int L = std::clamp(int((N - 0.18) * 8.0 + D * 0.9), 0, 4);
        Tile.set(X, Y, Earth[L]);
      }
    }
  // A pebble, a smaller one and a tuft of grass, kept quiet so the repeat
  // of the tile does not show as a grid of dots.
  const std::vector<StampPixel> Pebble = {{0, 0, 0xA39884}, {1, 0, 0x8F8572}, {-1, 1, 0x8A806D},
                                          {0, 1, 0x7C7260}, {1, 1, 0x695F4E}, {0, 2, 0x5A442C},
                                          {1, 2, 0x5A442C}};
  const std::vector<StampPixel> SmallPebble = {{0, 0, 0x8E8470}, {1, 0, 0x786E5B}, {0, 1, 0x5E472E}};
  const std::vector<StampPixel> Tuft = {{0, 0, 0x7E8E40}, {-2, 1, 0x6A7A36}, {2, 0, 0x76863C},
                                        {-1, 1, 0x5C6A2E}, {1, 1, 0x5C6A2E}, {0, 1, 0x6A7A36}};
  stampPeriodic(Tile, 9, 6, Pebble);
  stampPeriodic(Tile, 24, 10, SmallPebble);
  stampPeriodic(Tile, 17, 3, Tuft);
  return Tile;
}

namespace {

struct StonePalette {
  uint32_t Top[4];   // dark, mid, light, highlight
  uint32_t Left[3];  // dark, mid, light
  uint32_t Right[3]; // dark, mid, light
  uint32_t Rim;      // the lit front edge of the top face
  uint32_t Outline;
};

// A stone block on a 32 x 16 footprint at image rows 16 to 31, its top face
// Height pixels above it; the image is 32 x 32, magenta around the block.
Image makeStoneBlock(const StonePalette &P, int Height, uint32_t Seed) {
  Image Img(32, 32);
  const int TopRow = 16 - Height;
  auto ColumnSpan = [](int X, int &R0, int &R1) {
    R0 = 99;
    R1 = -1;
    for (int Y = 0; Y < 16; ++Y)
      if (inFatDiamond(X, Y)) {
        R0 = std::min(R0, Y);
        R1 = std::max(R1, Y);
      }
  };
  auto InSilhouette = [&](int X, int Y) {
    if (X < 0 || X > 31)
      return false;
    int R0, R1;
    ColumnSpan(X, R0, R1);
    return R1 >= 0 && Y >= TopRow + R0 && Y <= 16 + R1;
  };
  auto InTop = [&](int X, int Y) { return inFatDiamond(X, Y - TopRow); };

  dm::Rng R(Seed);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X) {
      if (!InSilhouette(X, Y))
        continue;
      const double Grain = dm::hash01(X, Y, Seed) * 0.6 + dm::hash01(X / 2, Y / 2, Seed + 7) * 0.4;
      uint32_t C;
      if (InTop(X, Y)) {
        // Lighter toward the upper left (the light comes from there).
        const double Lit = 0.55 + (16 - X) * 0.012 + (TopRow + 8 - Y) * 0.02 + (Grain - 0.5) * 0.55;
        const int L = std::clamp(int(Lit * 3.0), 0, 2);
        C = P.Top[L];
        if (!InTop(X, Y + 1))
          C = P.Rim; // front edges catch the light
      } else if (X < 16) {
        const double Depth = double(Y - TopRow - 8) / (Height + 8); // 0 at the rim, 1 at the foot
        const double Lit = 0.8 - Depth * 0.5 + (Grain - 0.5) * 0.6;
        C = P.Left[std::clamp(int(Lit * 3.0), 0, 2)];
        if (X == 15)
          C = P.Left[2];
      } else {
        const double Depth = double(Y - TopRow - 8) / (Height + 8);
        const double Lit = 0.75 - Depth * 0.5 + (Grain - 0.5) * 0.6;
        C = P.Right[std::clamp(int(Lit * 3.0), 0, 2)];
      }
      Img.set(X, Y, C);
    }
  // A crack or two on the top face and a chip on the side faces.
  for (int K = 0; K < 2; ++K) {
    int X = 8 + R.below(16), Y = TopRow + 5 + R.below(6);
    const int Len = 2 + R.below(3);
    for (int S = 0; S < Len; ++S) {
      if (InTop(X, Y) && InTop(X + 1, Y) && InTop(X, Y + 1) && InTop(X, Y - 1))
        Img.set(X, Y, P.Top[0]);
      X += (R.below(2) ? 1 : -1);
      Y += R.below(2);
    }
  }
  for (int K = 0; K < 3; ++K) {
    const int X = 2 + R.below(28);
    const int Y = TopRow + 12 + R.below(std::max(1, Height));
    if (InSilhouette(X, Y) && !InTop(X, Y))
      Img.set(X, Y, X < 16 ? P.Left[0] : P.Right[0]);
  }
  // Highlight specks on the top face.
  for (int K = 0; K < 4; ++K) {
    const int X = 6 + R.below(14), Y = TopRow + 3 + R.below(7);
    if (InTop(X, Y) && InTop(X, Y + 1))
      Img.set(X, Y, P.Top[3]);
  }
  // Dark outline all round the silhouette (inside it), so each stone reads on its own.
  Image Out = Img;
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X) {
      if (!InSilhouette(X, Y))
        continue;
      if (!InSilhouette(X - 1, Y) || !InSilhouette(X + 1, Y) || !InSilhouette(X, Y - 1) || !InSilhouette(X, Y + 1))
        Out.set(X, Y, P.Outline);
    }
  return Out;
}

} // namespace

Image makeInnerBorder() {
  const StonePalette Light = {{0x9C968A, 0xB8B2A4, 0xCFC9B9, 0xE9E3D3},
                              {0x8C8678, 0x9F998B, 0xB1AB9C},
                              {0x625D55, 0x6F6A61, 0x7D776D},
                              0xF2ECDD,
                              0x36322C};
  return makeStoneBlock(Light, InnerBorderHeight, 301);
}

Image makeOuterBorder() {
  const StonePalette Dark = {{0x3E424C, 0x4B505B, 0x5A5F6B, 0x767C88},
                             {0x3A3D46, 0x42464F, 0x4B4F59},
                             {0x25272D, 0x2B2E35, 0x32353D},
                             0x80868F,
                             0x111216};
  return makeStoneBlock(Dark, OuterBorderHeight, 733);
}

} // namespace mk
