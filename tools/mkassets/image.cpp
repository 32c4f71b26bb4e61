/*
 * Copies, enlarges and recolours colour-keyed images, packs them into BMP bytes and tests pixels
 * against the floor diamonds. Colours are 0xRRGGBB words: the channel readers split them, the
 * arithmetic runs per channel, and rgb clamps and rejoins the results. Copies are clipped at both
 * source and destination, so a sprite may hang over an edge.
 */
#include "image.h"

#include <algorithm>

namespace mk {

void Image::blit(const Image &Src, int X, int Y) { blitPart(Src, 0, 0, Src.W, Src.H, X, Y); }

void Image::blitPart(const Image &Src, int SX, int SY, int PW, int PH, int X, int Y) {
  for (int J = 0; J < PH; ++J)
    for (int I = 0; I < PW; ++I) {
      // get does no bounds check, so the source is tested first; set clips the destination itself.
      if (!Src.inside(SX + I, SY + J))
        continue;
      const uint32_t C = Src.get(SX + I, SY + J);
      if (C != Magenta)
        set(X + I, Y + J, C);
    }
}

Image Image::scaled(int Factor) const {
  Image Out(W * Factor, H * Factor);
  for (int Y = 0; Y < Out.H; ++Y)
    for (int X = 0; X < Out.W; ++X)
      Out.Px[size_t(Y) * Out.W + X] = get(X / Factor, Y / Factor);
  return Out;
}

static void put16(std::vector<uint8_t> &B, uint32_t V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}
static void put32(std::vector<uint8_t> &B, uint32_t V) {
  put16(B, V & 0xFFFF);
  put16(B, V >> 16);
}

std::vector<uint8_t> encodeBmp(const Image &Img) {
  // Rows are padded to a multiple of 4 bytes: a width of 33 gives 99 + 3 = 102, rounded down to
  // 100, so one zero byte ends each row.
  const uint32_t RowBytes = (uint32_t(Img.W) * 3 + 3) & ~3u;
  const uint32_t DataBytes = RowBytes * uint32_t(Img.H);
  std::vector<uint8_t> B;
  B.reserve(54 + DataBytes);
  // BITMAPFILEHEADER
  B.push_back('B');
  B.push_back('M');
  put32(B, 54 + DataBytes);
  put32(B, 0);
  put32(B, 54);
  // BITMAPINFOHEADER
  put32(B, 40);
  put32(B, uint32_t(Img.W));
  put32(B, uint32_t(Img.H)); // positive: rows bottom-up
  put16(B, 1);               // planes
  put16(B, 24);              // bits per pixel
  put32(B, 0);               // BI_RGB
  put32(B, DataBytes);
  put32(B, 2835); // 72 dpi
  put32(B, 2835);
  put32(B, 0);
  put32(B, 0);
  for (int Y = Img.H - 1; Y >= 0; --Y) {
    uint32_t N = 0;
    for (int X = 0; X < Img.W; ++X, N += 3) {
      const uint32_t C = Img.get(X, Y);
      B.push_back(uint8_t(C));       // blue
      B.push_back(uint8_t(C >> 8));  // green
      B.push_back(uint8_t(C >> 16)); // red
    }
    for (; N < RowBytes; ++N)
      B.push_back(0);
  }
  return B;
}

uint32_t rgb(int R, int G, int B) {
  R = std::clamp(R, 0, 255);
  G = std::clamp(G, 0, 255);
  B = std::clamp(B, 0, 255);
  return (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
}
int red(uint32_t C) { return int((C >> 16) & 0xFF); }
int green(uint32_t C) { return int((C >> 8) & 0xFF); }
int blue(uint32_t C) { return int(C & 0xFF); }

// Adding 0.5 before the cast rounds to nearest: from 10 to 20 at T = 0.25 gives 12.5, then 13.
static int lerpChannel(int A, int B, double T) {
  const double V = A + (B - A) * T;
  return int(V + 0.5);
}

uint32_t mix(uint32_t A, uint32_t B, double T) {
  return rgb(lerpChannel(red(A), red(B), T), lerpChannel(green(A), green(B), T), lerpChannel(blue(A), blue(B), T));
}

// An F above 1 brightens until a channel saturates: 200 * 1.5 = 300 is clamped to 255.
uint32_t scale(uint32_t C, double F) {
  return rgb(int(red(C) * F + 0.5), int(green(C) * F + 0.5), int(blue(C) * F + 0.5));
}

bool inTileDiamond(int X, int Y) {
  if (Y < 0 || Y > 15)
    return false;
  const int K = std::min(Y, 15 - Y);
  return X >= 15 - 2 * K && X <= 16 + 2 * K;
}

// Rows 7 and 8 have k = 7 and cover x 0 to 31, the full tile width.
bool inFatDiamond(int X, int Y) {
  if (Y < 0 || Y > 15)
    return false;
  const int K = std::min(Y, 15 - Y);
  return X >= 14 - 2 * K && X <= 17 + 2 * K;
}

} // namespace mk
