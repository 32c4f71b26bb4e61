// A plain RGB image with magenta as the transparent colour, and its BMP file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mk {

constexpr uint32_t Magenta = 0xFF00FF;

struct Image {
  int W = 0, H = 0;
  std::vector<uint32_t> Px; // 0xRRGGBB, row-major, top row first

  Image() = default;
  Image(int Width, int Height, uint32_t Fill = Magenta) : W(Width), H(Height), Px(size_t(Width) * Height, Fill) {}

  bool inside(int X, int Y) const { return X >= 0 && Y >= 0 && X < W && Y < H; }
  uint32_t get(int X, int Y) const { return Px[size_t(Y) * W + X]; }
  void set(int X, int Y, uint32_t C) {
    if (inside(X, Y))
      Px[size_t(Y) * W + X] = C;
  }
  bool opaque(int X, int Y) const { return inside(X, Y) && get(X, Y) != Magenta; }

  // Copies Src with its top-left corner at (X, Y), skipping magenta (a colour-keyed blit).
  void blit(const Image &Src, int X, int Y);
  // Copies the W x H part of Src at (SX, SY) to (X, Y), skipping magenta.
  void blitPart(const Image &Src, int SX, int SY, int PW, int PH, int X, int Y);
  // Integer upscale, for previews.
  Image scaled(int Factor) const;
};

// The bytes of a 24-bit uncompressed BMP file of the image.
std::vector<uint8_t> encodeBmp(const Image &Img);

// Colour helpers.
uint32_t rgb(int R, int G, int B);
int red(uint32_t C);
int green(uint32_t C);
int blue(uint32_t C);
uint32_t mix(uint32_t A, uint32_t B, double T); // T = 0 gives A
uint32_t scale(uint32_t C, double F);

// The 32 x 16 diamond that tiles the plane exactly when copies are placed at
// (16, 8) steps: row y covers x in [15 - 2k, 16 + 2k] with k = min(y, 15 - y).
bool inTileDiamond(int X, int Y);
// The same diamond one pixel wider on each side of every row ([14 - 2k, 17 + 2k]);
// neighbours overlap by a pixel, so no gap can open between them.
bool inFatDiamond(int X, int Y);

} // namespace mk
