#include "uBorder.h"

#include "fwRuntime.h"

static void Put(TfwCESurface *Image, TfwCESurface *Target, int32_t X, int32_t Y) {
  if (Image) Image->DrawAt(Target, X, Y);
}

void DrawBorder(TfwCESurface *Target, TfwCESurface *Border1, TfwCESurface *Border2, int32_t AX, int32_t AY) {
  // Upper half: the rings widen by 16 pixels to each side per 8 pixels down.
  for (int32_t K = 0; K <= 9; ++K) {
    const int32_t Y = WrapAdd(AY, 8 * K);
    Put(Border2, Target, WrapSub(AX, 64 + 16 * K), Y);
    Put(Border1, Target, WrapSub(AX, 32 + 16 * K), Y);
    Put(Border1, Target, WrapAdd(AX, 16 * K), Y);
    Put(Border2, Target, WrapAdd(AX, 32 + 16 * K), Y);
  }
  // Lower half: narrowing again; the outer ring sits 9 pixels below the inner.
  for (int32_t K = 0; K <= 8; ++K) {
    const int32_t Inner = WrapAdd(AY, 80 + 8 * K);
    const int32_t Outer = WrapAdd(AY, 89 + 8 * K);
    Put(Border2, Target, WrapAdd(AX, -192 + 16 * K), Outer);
    Put(Border1, Target, WrapAdd(AX, -160 + 16 * K), Inner);
    Put(Border1, Target, WrapAdd(AX, 128 - 16 * K), Inner);
    Put(Border2, Target, WrapAdd(AX, 160 - 16 * K), Outer);
  }
  // The bottom corner.
  Put(Border2, Target, WrapSub(AX, 48), WrapAdd(AY, 161));
  Put(Border1, Target, WrapSub(AX, 16), WrapAdd(AY, 152));
  Put(Border2, Target, WrapAdd(AX, 16), WrapAdd(AY, 161));
  Put(Border2, Target, WrapSub(AX, 32), WrapAdd(AY, 169));
  Put(Border2, Target, AX, WrapAdd(AY, 169));
  Put(Border2, Target, WrapSub(AX, 16), WrapAdd(AY, 177));
}
