// A composite of the scene's first frame, drawn the way the game draws it
// (floor window, sprites, border), to look at the assets together.
#include "assets.h"

namespace mk {

Image composeScene(const Image &Floor, const Image &Border1, const Image &Border2, const Image &Caveman,
                   const Image &Spider, int Margin, bool WithHole, bool WithSprites) {
  Image Canvas(320 + 2 * Margin, 240 + 2 * Margin, 0x000000);
  const int OX = Margin, OY = Margin;
  // DrawMap(Screen, World, 9, 9, 160 - HalfTileWidth, 0) at scroll (0, 0):
  // cell (A, B) at (144 + (B - A) * 16, (A + B) * 8).
  const int HalfW = Floor.W / 2, HalfH = Floor.H / 2;
  for (int A = 0; A <= 9; ++A)
    for (int B = 0; B <= 9; ++B) {
      const bool Hole = (A == 4 || A == 5) && (B == 4 || B == 5);
      if (WithHole && Hole)
        continue;
      Canvas.blit(Floor, OX + 160 - HalfW + (B - A) * HalfW, OY + (A + B) * HalfH);
    }
  if (WithSprites) {
    // Caveman: standing sequence 6 (x 280, y 748) at (140, 36); spider:
    // sequence 10 frame 0 (x 0, y 1296) at (174, 80).
    Canvas.blitPart(Caveman, 280, 748, 40, 44, OX + 140, OY + 36);
    Canvas.blitPart(Spider, 0, 1296, 36, 36, OX + 174, OY + 80);
  }
  const int AX = OX + 160, AY = OY - 16;
  for (int K = 0; K <= 9; ++K) {
    Canvas.blit(Border2, AX - 64 - 16 * K, AY + 8 * K);
    Canvas.blit(Border1, AX - 32 - 16 * K, AY + 8 * K);
    Canvas.blit(Border1, AX + 16 * K, AY + 8 * K);
    Canvas.blit(Border2, AX + 32 + 16 * K, AY + 8 * K);
  }
  for (int K = 0; K <= 8; ++K) {
    Canvas.blit(Border2, AX - 192 + 16 * K, AY + 89 + 8 * K);
    Canvas.blit(Border1, AX - 160 + 16 * K, AY + 80 + 8 * K);
    Canvas.blit(Border1, AX + 128 - 16 * K, AY + 80 + 8 * K);
    Canvas.blit(Border2, AX + 160 - 16 * K, AY + 89 + 8 * K);
  }
  Canvas.blit(Border2, AX - 48, AY + 161);
  Canvas.blit(Border1, AX - 16, AY + 152);
  Canvas.blit(Border2, AX + 16, AY + 161);
  Canvas.blit(Border2, AX - 32, AY + 169);
  Canvas.blit(Border2, AX, AY + 169);
  Canvas.blit(Border2, AX - 16, AY + 177);
  if (Margin > 0) {
    // Mark the screen's edges on the canvas.
    for (int X = -1; X <= 320; ++X) {
      Canvas.set(OX + X, OY - 1, 0x00C0FF);
      Canvas.set(OX + X, OY + 240, 0x00C0FF);
    }
    for (int Y = -1; Y <= 240; ++Y) {
      Canvas.set(OX - 1, OY + Y, 0x00C0FF);
      Canvas.set(OX + 320, OY + Y, 0x00C0FF);
    }
  }
  return Canvas;
}

} // namespace mk
