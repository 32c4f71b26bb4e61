// TfwSDLTTFont on real SDL_ttf.
#include "SdlTestSupport.h"

namespace {

// Exercises a TrueType font wrapper through loading, measuring, rendering and drawing, and judges
// it by return values, log lines and the pixels that come out. Tests take a loaded font from Open,
// own what it renders through a unique_ptr, and pass the SDL surface inside to the pixel helpers.
// Where the log matters, a first TakeLog empties it just before the call under test, so the second
// one reports that call alone. The drawing tests fill the screen first and then read it back.
class Font : public TSdlTest {
protected:
  std::unique_ptr<TfwSDLTTFont> Open(int32_t Size = 14) {
    auto F = std::make_unique<TfwSDLTTFont>();
    EXPECT_TRUE(F->LoadFromFile(GoodFont, Size));
    return F;
  }
};

// The colour of the most opaque pixel of a blended rendering, as 0xRRGGBB.
uint32_t StrongestColour(SDL_Surface *S) {
  // The comparison with 0 is strict, so fully transparent pixels are passed over and a surface
  // without visible pixels gives 0. Among equally opaque pixels the first one found wins.
  uint8_t BestA = 0;
  uint32_t Best = 0;
  for (int Y = 0; Y < S->h; ++Y)
    for (int X = 0; X < S->w; ++X) {
      Uint8 R, G, B, A;
      SDL_GetRGBA(GetSurfacePixel(S, X, Y), S->format, &R, &G, &B, &A);
      if (A > BestA) {
        BestA = A;
        Best = (uint32_t(R) << 16) | (uint32_t(G) << 8) | B;
      }
    }
  return Best;
}

bool SamePixels(SDL_Surface *A, SDL_Surface *B) {
  // Equal sizes are settled first, so the loops cannot ask B for a pixel it lacks. The raw values
  // are compared, which says something about colour just when both surfaces share a format.
  if (A->w != B->w || A->h != B->h) return false;
  for (int Y = 0; Y < A->h; ++Y)
    for (int X = 0; X < A->w; ++X)
      if (GetSurfacePixel(A, X, Y) != GetSurfacePixel(B, X, Y)) return false;
  return true;
}

}  // namespace

TEST_F(Font, AGoodFontLoadsAndLogsNothing) {
  TakeLog();
  TfwSDLTTFont F;
  EXPECT_TRUE(F.LoadFromFile(GoodFont, 14));
  EXPECT_NE(F.SDLFont(), nullptr);
  EXPECT_NE(TTF_WasInit(), 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(Font, AMissingFontFailsLogsNothingAndEmptiesTheObject) {
  // The object starts with a loaded font, so the null checks below show that a failed load also
  // drops the earlier one.
  auto F = Open();
  TakeLog();
  EXPECT_FALSE(F->LoadFromFile(File("missing.ttf"), 14));
  EXPECT_EQ(F->SDLFont(), nullptr);
  EXPECT_EQ(F->RenderText("x", 0xFFFFFF), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(Font, ReloadingClosesTheFirstFont) {
  auto F = Open(10);
  int Small = F->TextWidth("Hello");
  ASSERT_TRUE(F->LoadFromFile(GoodFont, 40));
  // Going from 10 to 40 should widen the text about fourfold; asking for more than double leaves
  // room for rounding. A font still at size 10 would measure Small again.
  EXPECT_GT(F->TextWidth("Hello"), Small * 2);
}

TEST_F(Font, AFileNameOf300CharactersReachesSDLttfAsIts255First) {
  std::string Path255 = PathOfLength(Dir(), 255, ".ttf");
  // The font exists under the 255-character name, while the name asked for has 45 more. The load
  // can therefore succeed only if the name is cut.
  ASSERT_EQ(std::system(("cp '" + GoodFont + "' '" + Path255 + "'").c_str()), 0);
  TfwSDLTTFont F;
  EXPECT_TRUE(F.LoadFromFile(Path255 + std::string(45, 'x'), 14));
}

TEST_F(Font, RenderTextOfAnEmptyFontIsNoneAndTextWidthZero) {
  TfwSDLTTFont F;
  EXPECT_EQ(F.RenderText("Hello", 0xFFFFFF), nullptr);
  EXPECT_EQ(F.RenderTextShaded("Hello", 0xFFFFFF, 0), nullptr);
  EXPECT_EQ(F.TextWidth("Hello"), 0);
}

TEST_F(Font, RenderTextIsBlendedInTheColourAndItsTopByteTakesNoPart) {
  auto F = Open(20);
  std::unique_ptr<TfwCESurface> Red(F->RenderText("Hello", 0xFF0000));
  std::unique_ptr<TfwCESurface> RedTop(F->RenderText("Hello", 0xAAFF0000u));
  ASSERT_NE(Red, nullptr);
  ASSERT_NE(RedTop, nullptr);
  auto *R = dynamic_cast<TfwSDLSurface *>(Red.get());
  auto *RT = dynamic_cast<TfwSDLSurface *>(RedTop.get());
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->SDLSurface()->format->BytesPerPixel, 4);
  EXPECT_NE(R->SDLSurface()->format->Amask, 0u);
  EXPECT_EQ(StrongestColour(R->SDLSurface()), 0xFF0000u);
  EXPECT_TRUE(SamePixels(R->SDLSurface(), RT->SDLSurface()));
  EXPECT_EQ(R->GetWidth(), F->TextWidth("Hello"));
}

TEST_F(Font, RenderTextShadedFillsTheBackground) {
  auto F = Open(20);
  std::unique_ptr<TfwCESurface> S(F->RenderTextShaded("Hi", 0xFFFFFF, 0x0000FF));
  ASSERT_NE(S, nullptr);
  SDL_Surface *Raw = dynamic_cast<TfwSDLSurface *>(S.get())->SDLSurface();
  Uint8 R, G, B;
  // The corner pixel lies outside the glyphs, so it shows the background 0x0000FF, which splits
  // into 0, 0 and 255.
  SDL_GetRGB(GetSurfacePixel(Raw, 0, 0), Raw->format, &R, &G, &B);
  EXPECT_EQ(R, 0);
  EXPECT_EQ(G, 0);
  EXPECT_EQ(B, 255);
}

TEST_F(Font, TextsOf300CharactersAreRenderedAndMeasuredAsTheir255First) {
  auto F = Open(8);
  std::string Long(300, 'W');
  std::string First(255, 'W');
  EXPECT_EQ(F->TextWidth(Long), F->TextWidth(First));
  // Shows that the cut does not come too early: 200 letters still measure less than 255.
  EXPECT_LT(F->TextWidth(std::string(200, 'W')), F->TextWidth(First));
  std::unique_ptr<TfwCESurface> S(F->RenderText(Long, 0xFFFFFF));
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->GetWidth(), F->TextWidth(First));
}

TEST_F(Font, AnEmptyTextRendersNothingAndDrawTextDrawsNothing) {
  auto F = Open();
  // Either a null or a surface is accepted here, since delete takes both.
  TfwCESurface *S = F->RenderText("", 0xFFFFFF);
  delete S;
  FillVideo(0x123456);
  uint32_t Before = VideoPixel(0, 0);
  F->DrawText(Target(), 0, 0, "", 0xFFFFFF);
  EXPECT_EQ(VideoPixel(0, 0), Before);
  EXPECT_EQ(F->TextWidth(""), 0);
}

TEST_F(Font, DrawTextDrawsOntoTheTarget) {
  auto F = Open(20);
  FillVideo(0x000000);
  F->DrawText(Target(), 0, 0, "MMMM", 0xFFFFFF);
  bool Drawn = false;
  // Glyph edges are blended with the background, so the search wants one pixel of the full text
  // colour and stops at the first.
  for (int Y = 0; Y < 30 && !Drawn; ++Y)
    for (int X = 0; X < 60 && !Drawn; ++X) Drawn = VideoPixel(X, Y) == Mapped(0xFFFFFF);
  EXPECT_TRUE(Drawn);
}

TEST_F(Font, ARenderedSurfaceOutlivesItsFont) {
  auto F = Open(20);
  std::unique_ptr<TfwCESurface> S(F->RenderText("Hello", 0x00FF00));
  // The font goes first, so the surface has to hold pixels of its own.
  F.reset();
  ASSERT_TRUE(S->IsValid());
  EXPECT_EQ(StrongestColour(dynamic_cast<TfwSDLSurface *>(S.get())->SDLSurface()), 0x00FF00u);
}
