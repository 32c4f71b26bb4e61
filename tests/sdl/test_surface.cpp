// TfwSDLSurface and the conversions on real SDL (dummy video).
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "SdlTestSupport.h"

namespace {

// Puts the colour and rectangle conversions and the SDL surface wrapper through loading, keying,
// blitting, clipping, pixel access and freeing. Small images with known colours are written to
// disk, loaded and drawn onto the screen, which was first filled with a colour that the image
// lacks, so untouched pixels stand out. Expected colours go through Mapped because the 16-bit
// screen holds raw values and not 0xRRGGBB. Two further fixtures leave out video or SDL
// altogether, and a surface over guarded memory catches stray pixel access.
const uint32_t Magenta = 0xFF00FF, Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00FF00,
               Blue = 0x0000FF, Grey = 0x808080;

// 32 by 32: top-left red, top-right green, bottom-left blue, bottom-right white.
uint32_t Quadrants(int X, int Y) {
  // Row and column 16 already belong to the second half, so each quarter is 16 by 16.
  if (Y < 16) return X < 16 ? Red : Green;
  return X < 16 ? Blue : White;
}

class Surface : public TSdlTest {
protected:
  std::string QuadImage() {
    std::string P = File("quad.bmp");
    WriteBMP(P, 32, 32, Quadrants);
    return P;
  }
  // 4 by 1: magenta, black, white, red.
  std::string KeyImage() {
    // One row with one pixel per colour, so the effect of a key can be read off by x alone.
    std::string P = File("key.bmp");
    const uint32_t Row[4] = {Magenta, Black, White, Red};
    WriteBMP(P, 4, 1, [&](int X, int) { return Row[X]; });
    return P;
  }
  std::unique_ptr<TfwSDLSurface> Load(const std::string &Path, int32_t Key = 0) {
    auto S = std::make_unique<TfwSDLSurface>();
    // EXPECT does not stop the test, so after a failed load the caller gets an empty object back.
    EXPECT_TRUE(S->LoadFromFile(Path, Key));
    return S;
  }
  // A 16-bit surface of the screen's format, owned by a TfwSDLSurface.
  std::unique_ptr<TfwSDLSurface> Make565(int W, int H) {
    // The masks come from the open screen, so raw values read here can be compared with Mapped
    // directly. The new TfwSDLSurface takes over the surface and frees it.
    SDL_PixelFormat *F = Video->format;
    return std::make_unique<TfwSDLSurface>(
        SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, F->Rmask, F->Gmask, F->Bmask, 0));
  }
};

// SDL runs without a video mode, so an image can be read but not converted to a screen format.
class SurfaceWithoutVideo : public TSdlTest {
protected:
  SurfaceWithoutVideo() { FOpenVideo = false; }
};

// SDL is not started at all, for the case where a surface exists without any video.
class SurfaceWithoutSDL : public TSdlTest {
protected:
  SurfaceWithoutSDL() { FStartSDL = false; }
};

// The calls of SDL_UpdateRect made while a test listens.
struct TUpdateRectCall {
  SDL_Surface *Surface;
  Sint32 X, Y;
  Uint32 W, H;
  // Lets EXPECT_EQ compare whole lists of calls.
  bool operator==(const TUpdateRectCall &O) const {
    return Surface == O.Surface && X == O.X && Y == O.Y && W == O.W && H == O.H;
  }
};
// Null while nobody listens. A test points it at a local list and must set it back to null before
// that list goes out of scope.
std::vector<TUpdateRectCall> *UpdateRectCalls = nullptr;

}  // namespace

// Takes the place of libSDL's SDL_UpdateRect in this program: notes the call,
// then hands it on, unless SDL has no video, where libSDL's would crash.
extern "C" void SDL_UpdateRect(SDL_Surface *Screen, Sint32 X, Sint32 Y, Uint32 W, Uint32 H) {
  // Noted before the check for video below, so a call made without video is recorded as well.
  if (UpdateRectCalls) UpdateRectCalls->push_back(TUpdateRectCall{Screen, X, Y, W, H});
  using TUpdateRect = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
  // RTLD_NEXT finds the next definition after this one, which is the library's; a plain lookup by
  // name could come back to this function and recurse. The static keeps the result, so the search
  // runs once.
  static auto Real = reinterpret_cast<TUpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
  if (Real && SDL_WasInit(SDL_INIT_VIDEO)) Real(Screen, X, Y, W, H);
}

// ---------------------------------------------------------------------------
// Conversions

TEST(Conversions, TextIsCutAfter255Characters) {
  std::string Long(300, 'a');
  // Index 254 holds the last character that is kept and 255 the first that is dropped, so the two
  // letters show exactly where the cut falls.
  Long[254] = 'b';
  Long[255] = 'c';
  TfwSDLText T(Long);
  EXPECT_EQ(std::strlen(T.c_str()), 255u);
  EXPECT_EQ(T.c_str()[254], 'b');
  EXPECT_EQ(std::string(TfwSDLText("short")), "short");
  // 255 characters are the longest text that passes uncut.
  EXPECT_EQ(std::strlen(TfwSDLText(std::string(255, 'x'))), 255u);
  EXPECT_EQ(std::strlen(TfwSDLText("")), 0u);
}

TEST(Conversions, ColourSplitIgnoresTheTopByte) {
  uint8_t R, G, B;
  fwSplitColor(0xAB123456u, R, G, B);
  EXPECT_EQ(R, 0x12);
  EXPECT_EQ(G, 0x34);
  EXPECT_EQ(B, 0x56);
  SDL_Color C = fwSDLColor(0xFFFF0000u);
  EXPECT_EQ(C.r, 255);
  EXPECT_EQ(C.g, 0);
  EXPECT_EQ(C.b, 0);
  EXPECT_EQ(C.unused, 255);
}

TEST(Conversions, RectangleFieldsKeepTheirLow16Bits) {
  // 65546 keeps its low 16 bits, 10. The position fields are signed, so -5 survives, while the
  // sizes are unsigned and -1 turns into 65535.
  SDL_Rect R = fwSDLRect(TCERect{65536 + 10, -5, -1, 65536 + 3});
  EXPECT_EQ(R.x, 10);
  EXPECT_EQ(R.y, -5);
  EXPECT_EQ(R.w, 65535);
  EXPECT_EQ(R.h, 3);
  // 32768 is one more than a signed 16-bit field holds and becomes -32768; 65535 becomes -1. As a
  // size, 65536 has no low bits left and gives 0, and 70000 gives 4464.
  R = fwSDLRect(TCERect{32768, 65535, 65536, 70000});
  EXPECT_EQ(R.x, -32768);
  EXPECT_EQ(R.y, -1);
  EXPECT_EQ(R.w, 0);
  EXPECT_EQ(R.h, 70000 - 65536);
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(Surface, AGoodFileLoadsInTheScreenFormatAndLogsOneLine) {
  std::string P = QuadImage();
  TakeLog();
  TfwSDLSurface S;
  ASSERT_TRUE(S.LoadFromFile(P, 0));
  EXPECT_TRUE(S.IsValid());
  EXPECT_EQ(S.GetWidth(), 32);
  EXPECT_EQ(S.GetHeight(), 32);
  EXPECT_EQ(S.SDLSurface()->format->BitsPerPixel, 16);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"TfwSDLSurface.LoadFromFile: \"" + P + "\" loaded"});
}

TEST_F(Surface, AMissingFileLogsSDLsErrorAndEmptiesTheObject) {
  // A loaded image comes first, so the zero sizes below show that the failed load emptied the
  // object.
  auto S = Load(QuadImage());
  TakeLog();
  std::string Missing = File("missing.bmp");
  EXPECT_FALSE(S->LoadFromFile(Missing, 0xFF00FF));
  EXPECT_FALSE(S->IsValid());
  EXPECT_EQ(S->GetWidth(), 0);
  EXPECT_EQ(S->GetHeight(), 0);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Couldn't open " + Missing});
}

TEST_F(Surface, AFileThatIsNoImageFails) {
  std::string P = File("not-an-image.bmp");
  // Sound data under an image's name: the file opens, but its content cannot be decoded.
  WriteWAV(P, 10);
  TfwSDLSurface S;
  TakeLog();
  EXPECT_FALSE(S.LoadFromFile(P, 0));
  EXPECT_FALSE(S.IsValid());
  // Only the number of lines is checked, since the wording comes from the library.
  EXPECT_EQ(TakeLog().size(), 1u);
}

TEST_F(Surface, AFileNameOf300CharactersReachesSDLAsIts255FirstAndIsLoggedWhole) {
  std::string Path255 = PathOfLength(Dir(), 255, ".bmp");
  ASSERT_EQ(Path255.size(), 255u);
  WriteBMP(Path255, 2, 2, Quadrants);
  std::string Name300 = Path255 + std::string(45, 'x');
  TakeLog();
  TfwSDLSurface S;
  ASSERT_TRUE(S.LoadFromFile(Name300, 0));
  EXPECT_EQ(S.GetWidth(), 2);
  // SDL sees 255 characters of the name, but the log line carries all 300.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"TfwSDLSurface.LoadFromFile: \"" + Name300 + "\" loaded"});
}

TEST_F(SurfaceWithoutVideo, AConversionThatFailsLogsSDLsErrorAndLoadsNothing) {
  std::string P = File("quad.bmp");
  WriteBMP(P, 32, 32, Quadrants);
  TakeLog();
  TfwSDLSurface S;
  EXPECT_FALSE(S.LoadFromFile(P, 0));
  EXPECT_FALSE(S.IsValid());
  auto Lines = TakeLog();
  ASSERT_EQ(Lines.size(), 1u);
  // Matches a fragment of SDL's message, which complains that no video mode is set.
  EXPECT_NE(Lines[0].find("video mode"), std::string::npos) << Lines[0];
}

// ---------------------------------------------------------------------------
// Colour keys

TEST_F(Surface, TheColourKeyOfTheLoadMakesItsColourTransparent) {
  // The image's four pixels, magenta, black, white and red, drawn over green.
  struct Case {
    // The whole value decides whether there is a key, and its low 24 bits decide the colour. Plain
    // 0 therefore means no key, and black needs a top bit, as in 0x01000000.
    uint32_t Key;
    uint32_t Drawn[4];
    const char *What;
  } Cases[] = {
      {0xFF00FF, {Green, Black, White, Red}, "magenta is skipped, black drawn"},
      {0, {Magenta, Black, White, Red}, "0 is no key: nothing is transparent"},
      {0x01000000, {Magenta, Green, White, Red}, "only top bits set: black is the key"},
      {0xAAFF00FF, {Green, Black, White, Red}, "the top bits take no part in the colour"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    auto S = Load(KeyImage(), static_cast<int32_t>(C.Key));
    // The flag on the surface must agree with the rule that any nonzero value sets a key.
    EXPECT_EQ((S->SDLSurface()->flags & SDL_SRCCOLORKEY) != 0, C.Key != 0);
    FillVideo(Green);
    S->DrawAt(Target(), 0, 0);
    // A Green pixel is the background showing through, which marks the transparent one; green does
    // not occur in the image.
    for (int X = 0; X < 4; ++X) EXPECT_EQ(VideoPixel(X, 0), Mapped(C.Drawn[X])) << "pixel " << X;
  }
}

TEST_F(Surface, SetColorKeyBlackMakesBlackTransparentAndALaterKeyReplacesIt) {
  auto S = Load(KeyImage(), 0);
  // Unlike a load with key 0, this call does make black transparent.
  S->SetColorKey(0, 0, 0);
  FillVideo(Green);
  S->DrawAt(Target(), 0, 0);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Magenta));
  EXPECT_EQ(VideoPixel(1, 0), Mapped(Green));
  // A surface has one key at a time, so black is drawn again once white takes its place.
  S->SetColorKey(255, 255, 255);
  FillVideo(Green);
  S->DrawAt(Target(), 0, 0);
  EXPECT_EQ(VideoPixel(1, 0), Mapped(Black));
  EXPECT_EQ(VideoPixel(2, 0), Mapped(Green));
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(Surface, DrawUsesOnlyTheDestinationCorner) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // The 5 by 5 size is ignored: the full 32 by 32 image covers x 10 to 41 and y 20 to 51.
  S->Draw(Target(), TCERect{10, 20, 5, 5});
  EXPECT_EQ(VideoPixel(10, 20), Mapped(Red));
  EXPECT_EQ(VideoPixel(41, 51), Mapped(White));
  EXPECT_EQ(VideoPixel(9, 20), Mapped(Grey));
  EXPECT_EQ(VideoPixel(42, 51), Mapped(Grey));
  EXPECT_EQ(VideoPixel(41, 52), Mapped(Grey));
}

TEST_F(Surface, DrawAtSizeWithZeroSizeDrawsTheWholeImage) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  S->DrawAtSize(Target(), 0, 0, 0, 0);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Red));
  EXPECT_EQ(VideoPixel(31, 31), Mapped(White));
  EXPECT_EQ(VideoPixel(32, 31), Mapped(Grey));
}

TEST_F(Surface, DrawPartDrawsTheTopRightQuarterAtTheCorner) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // The order is destination corner, source corner, then size, so this takes the green quarter
  // that starts at column 16.
  S->DrawPart(Target(), 0, 0, 16, 0, 16, 16);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Green));
  EXPECT_EQ(VideoPixel(15, 15), Mapped(Green));
  EXPECT_EQ(VideoPixel(16, 0), Mapped(Grey));
  EXPECT_EQ(VideoPixel(0, 16), Mapped(Grey));
}

TEST_F(Surface, DrawPartWithASourcePastTheEdgeIsCutAtTheImagesEdge) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // 24 + 16 = 40 runs past the 32 pixels of the image, so 8 by 8 remain and fill 100 to 107 on the
  // screen.
  S->DrawPart(Target(), 100, 100, 24, 24, 16, 16);
  EXPECT_EQ(VideoPixel(100, 100), Mapped(White));
  EXPECT_EQ(VideoPixel(107, 107), Mapped(White));
  EXPECT_EQ(VideoPixel(108, 100), Mapped(Grey));
  EXPECT_EQ(VideoPixel(100, 108), Mapped(Grey));
  EXPECT_EQ(VideoPixel(115, 115), Mapped(Grey));
}

TEST_F(Surface, DrawPartWithASourceWhollyOutsideDrawsNothing) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // Column 32 is the first one outside the image and row 40 lies below it, so neither source
  // rectangle overlaps the picture.
  S->DrawPart(Target(), 0, 0, 32, 0, 16, 16);
  S->DrawPart(Target(), 0, 0, 0, 40, 16, 16);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) ASSERT_EQ(VideoPixel(X, Y), Mapped(Grey)) << X << "," << Y;
}

TEST_F(Surface, ANegativeDestinationShiftsThePicturePastTheEdge) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // The first eight columns fall off the screen. Image columns 8 to 15 land on 0 to 7 in red, and
  // 16 to 31 land on 8 to 23 in green.
  S->DrawAt(Target(), -8, 0);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Red));
  EXPECT_EQ(VideoPixel(7, 0), Mapped(Red));
  EXPECT_EQ(VideoPixel(8, 0), Mapped(Green));
  EXPECT_EQ(VideoPixel(23, 0), Mapped(Green));
  EXPECT_EQ(VideoPixel(24, 0), Mapped(Grey));
}

TEST_F(Surface, DestinationFieldsWrapAt16Bits) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  S->DrawAt(Target(), 65536 + 10, 0);
  EXPECT_EQ(VideoPixel(10, 0), Mapped(Red));
  EXPECT_EQ(VideoPixel(9, 0), Mapped(Grey));
  FillVideo(Grey);
  // Screen row y shows image row y + 5: red ends at image row 15, which is y = 10, and blue ends
  // at row 31, which is y = 26.
  S->DrawAt(Target(), 0, 65536 - 5);  // y = -5
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Red));
  EXPECT_EQ(VideoPixel(0, 10), Mapped(Red));
  EXPECT_EQ(VideoPixel(0, 11), Mapped(Blue));
  EXPECT_EQ(VideoPixel(0, 26), Mapped(Blue));
  EXPECT_EQ(VideoPixel(0, 27), Mapped(Grey));
}

TEST_F(Surface, SourceSizeFieldsWrapAt16Bits) {
  auto S = Load(QuadImage());
  FillVideo(Grey);
  // 65540 and 65539 keep their low 16 bits, 4 and 3, so a 4 by 3 piece is drawn.
  S->DrawPart(Target(), 50, 50, 0, 0, 65536 + 4, 65536 + 3);
  EXPECT_EQ(VideoPixel(50, 50), Mapped(Red));
  EXPECT_EQ(VideoPixel(53, 52), Mapped(Red));
  EXPECT_EQ(VideoPixel(54, 50), Mapped(Grey));
  EXPECT_EQ(VideoPixel(50, 53), Mapped(Grey));
  // W = -1 becomes 65535: the whole width, cut at the image's edge.
  FillVideo(Grey);
  S->DrawPart(Target(), 0, 0, 0, 0, -1, 1);
  EXPECT_EQ(VideoPixel(31, 0), Mapped(Green));
  EXPECT_EQ(VideoPixel(32, 0), Mapped(Grey));
  EXPECT_EQ(VideoPixel(0, 1), Mapped(Grey));
}

TEST_F(Surface, DrawingOntoNoTargetOrAnEmptyTargetDoesNothing) {
  auto S = Load(QuadImage());
  TfwSDLSurface Empty;
  // Covers both a null target and a target object that holds no surface.
  S->DrawAt(nullptr, 0, 0);
  S->DrawAt(&Empty, 0, 0);
  S->DrawPart(&Empty, 0, 0, 0, 0, 4, 4);
  EXPECT_FALSE(Empty.IsValid());
}

TEST_F(Surface, AnEmptyObjectDrawsNothingAndAnswersZero) {
  // Each call below must come back without a surface to work on; the questions answer false or 0
  // and the screen stays grey.
  TfwSDLSurface S;
  FillVideo(Grey);
  S.DrawAt(Target(), 0, 0);
  S.Draw(Target(), TCERect{0, 0, 10, 10});
  S.DrawRect(Target(), TCERect{0, 0, 10, 10}, TCERect{0, 0, 10, 10});
  S.DrawAtSize(Target(), 0, 0, 10, 10);
  S.DrawPart(Target(), 0, 0, 0, 0, 10, 10);
  S.SetColorKey(1, 2, 3);
  S.PutPixel(0, 0, 1, 2, 3);
  S.SetClipRect(TCERect{0, 0, 1, 1});
  S.FillRect(nullptr, 255, 255, 255);
  S.UpdateRect(0, 0, 1, 1);
  S.Unload();
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Grey));
  EXPECT_FALSE(S.IsValid());
  EXPECT_FALSE(S.SetAlpha(128));
  EXPECT_EQ(S.GetPixel(0, 0), 0u);
  EXPECT_EQ(S.GetWidth(), 0);
  EXPECT_EQ(S.GetHeight(), 0);
}

TEST_F(Surface, SetAlphaBlendsLaterBlits) {
  auto S = Load(QuadImage());
  // Alpha 0 makes the image invisible and 255 makes it opaque. The screen is not filled again in
  // between, so the change from grey to red comes from the second blit.
  EXPECT_TRUE(S->SetAlpha(0));
  FillVideo(Grey);
  S->DrawAt(Target(), 0, 0);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Grey));
  EXPECT_TRUE(S->SetAlpha(255));
  S->DrawAt(Target(), 0, 0);
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Red));
}

// ---------------------------------------------------------------------------
// Fill and clip

TEST_F(Surface, FillRectWithoutARectangleFillsTheWholeSurface) {
  auto S = Make565(40, 40);
  S->FillRect(nullptr, 255, 0, 0);
  EXPECT_EQ(S->GetPixel(0, 0), Mapped(Red));
  EXPECT_EQ(S->GetPixel(39, 39), Mapped(Red));
  // Position first, then size: 2 by 3 at (5, 6) covers x 5 to 6 and y 6 to 8, and the checks sit
  // on both sides of that edge.
  TCERect R{5, 6, 2, 3};
  S->FillRect(&R, 0, 0, 255);
  EXPECT_EQ(S->GetPixel(5, 6), Mapped(Blue));
  EXPECT_EQ(S->GetPixel(6, 8), Mapped(Blue));
  EXPECT_EQ(S->GetPixel(7, 8), Mapped(Red));
  EXPECT_EQ(S->GetPixel(6, 9), Mapped(Red));
}

TEST_F(Surface, FillAfterAClipRectangleFillsOnlyThatArea) {
  auto S = Make565(40, 40);
  S->FillRect(nullptr, 0, 0, 0);
  // 20 by 20 from (10, 10) leaves 10 to 29 open in both directions.
  S->SetClipRect(TCERect{10, 10, 20, 20});
  S->FillRect(nullptr, 255, 255, 255);
  EXPECT_EQ(S->GetPixel(10, 10), Mapped(White));
  EXPECT_EQ(S->GetPixel(29, 29), Mapped(White));
  EXPECT_EQ(S->GetPixel(9, 10), Mapped(Black));
  EXPECT_EQ(S->GetPixel(10, 9), Mapped(Black));
  EXPECT_EQ(S->GetPixel(30, 29), Mapped(Black));
  EXPECT_EQ(S->GetPixel(29, 30), Mapped(Black));
  // A rectangle is kept within the clip rectangle as well, and blits too.
  TCERect R{0, 0, 40, 40};
  S->FillRect(&R, 255, 0, 0);
  EXPECT_EQ(S->GetPixel(0, 0), Mapped(Black));
  EXPECT_EQ(S->GetPixel(15, 15), Mapped(Red));
  auto Img = Load(QuadImage());
  // The image's red quarter covers both points checked next, but (5, 5) lies outside the clip
  // rectangle and stays black.
  Img->DrawAt(S.get(), 0, 0);
  EXPECT_EQ(S->GetPixel(5, 5), Mapped(Black));
  EXPECT_EQ(S->GetPixel(10, 10), Mapped(Red));
}

TEST_F(Surface, UpdateRectHandsTheScreenAndTheRectangleToSDL) {
  std::vector<TUpdateRectCall> Calls;
  UpdateRectCalls = &Calls;
  Target()->UpdateRect(3, 4, 10, 20);
  Target()->UpdateRect(0, 0, 0, 0);  // SDL's way of saying the whole screen
  TfwSDLSurface Empty;
  // Adds nothing to the list, because an empty object has no surface to hand on.
  Empty.UpdateRect(0, 0, 10, 10);
  UpdateRectCalls = nullptr;
  EXPECT_EQ(Calls, (std::vector<TUpdateRectCall>{{Video, 3, 4, 10, 20}, {Video, 0, 0, 0, 0}}));
}

TEST_F(SurfaceWithoutSDL, UpdateRectWithoutVideoLeavesSDLAlone) {
  // SDL 1.2 would read its missing video device here.
  TfwSDLSurface Plain(SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 16, 0xF800, 0x07E0, 0x001F, 0));
  ASSERT_TRUE(Plain.IsValid());
  std::vector<TUpdateRectCall> Calls;
  UpdateRectCalls = &Calls;
  // The surface is valid, so missing video is the only reason to stay silent. The replacement
  // function would note the call even without video, so an empty list proves that none was made.
  Plain.UpdateRect(0, 0, 8, 8);
  UpdateRectCalls = nullptr;
  EXPECT_TRUE(Calls.empty());
}

// ---------------------------------------------------------------------------
// Pixels

namespace {

// A surface over memory of our own with guard rows above and below and a
// guard tail on each row, so that a stray access shows up.
struct TGuarded {
  // Pad makes a row longer than its pixels, so an address computed from the width and not the
  // pitch lands in the wrong place and shows up.
  static const int W = 5, H = 4, Pad = 3, Guard = 64;
  int Bpp;
  int Pitch;
  std::vector<Uint8> Mem;
  SDL_Surface *S = nullptr;
  // The initialisers depend on one another, and members are set up in the order they are declared:
  // Bpp, Pitch, Mem. For 2 bytes a row takes 5 * 2 + 3 = 13, and the memory 64 + 52 + 64 = 180
  // bytes.
  explicit TGuarded(int ABpp) : Bpp(ABpp), Pitch(W * ABpp + Pad), Mem(Guard + Pitch * H + Guard, 0xA5) {
    // One-byte pixels keep zero masks, since they are palette indices and not packed colours.
    Uint32 Rm = 0, Gm = 0, Bm = 0;
    if (Bpp == 2) { Rm = 0xF800; Gm = 0x07E0; Bm = 0x001F; }
    if (Bpp == 3) { Rm = 0xFF0000; Gm = 0x00FF00; Bm = 0x0000FF; }
    if (Bpp == 4) { Rm = 0xFF0000; Gm = 0x00FF00; Bm = 0x0000FF; }
    S = SDL_CreateRGBSurfaceFrom(Mem.data() + Guard, W, H, Bpp * 8, Pitch, Rm, Gm, Bm, 0);
  }
  // Frees only the surface; pixels passed in by the caller stay the caller's. Mem is destroyed
  // after this body has run, so it is still there when SDL lets go.
  ~TGuarded() { SDL_FreeSurface(S); }
  // Works out the address independently of the pixel helpers, so it can serve to check them.
  Uint8 *At(int X, int Y) { return Mem.data() + Guard + Y * Pitch + X * Bpp; }
};

}  // namespace

TEST_F(Surface, PixelsOfEveryWidthRoundTripAtTheRightAddress) {
  for (int Bpp = 1; Bpp <= 4; ++Bpp) {
    SCOPED_TRACE(Bpp);
    TGuarded G(Bpp);
    ASSERT_NE(G.S, nullptr);
    ASSERT_EQ(G.S->format->BytesPerPixel, Bpp);
    // Four different bytes, so a swapped or missing one is noticed.
    const uint32_t Value = 0x89ABCDEFu;
    // Narrow pixels keep only the low bytes, 0xCDEF for two. Four bytes are handled apart because
    // shifting a 32-bit 1 by 32 is undefined.
    const uint32_t Kept = Bpp == 4 ? Value : (Value & ((1u << (8 * Bpp)) - 1));
    std::vector<Uint8> Before = G.Mem;
    PutSurfacePixel(G.S, G.W - 1, G.H - 1, Value);
    EXPECT_EQ(GetSurfacePixel(G.S, G.W - 1, G.H - 1), Kept);
    // The low byte first: little-endian for 2 and 4 bytes, always for 3.
    for (int I = 0; I < Bpp; ++I) EXPECT_EQ(G.At(G.W - 1, G.H - 1)[I], (Value >> (8 * I)) & 0xFF);
    // Nothing but that one pixel changed.
    size_t Off = G.At(G.W - 1, G.H - 1) - G.Mem.data();
    // Off is the byte offset of the written pixel; everything outside its Bpp bytes, guards and
    // padding included, must equal the earlier copy.
    for (size_t I = 0; I < G.Mem.size(); ++I)
      if (I < Off || I >= Off + Bpp) {
        ASSERT_EQ(G.Mem[I], Before[I]) << I;
      }
    PutSurfacePixel(G.S, 0, 0, 0x01020304u);
    EXPECT_EQ(GetSurfacePixel(G.S, 0, 0), Bpp == 4 ? 0x01020304u : (0x01020304u & ((1u << (8 * Bpp)) - 1)));
  }
}

TEST_F(Surface, ThreeBytePixelsStoreBits0To7First) {
  TGuarded G(3);
  PutSurfacePixel(G.S, 1, 1, 0x00123456u);
  EXPECT_EQ(G.At(1, 1)[0], 0x56);
  EXPECT_EQ(G.At(1, 1)[1], 0x34);
  EXPECT_EQ(G.At(1, 1)[2], 0x12);
  EXPECT_EQ(GetSurfacePixel(G.S, 1, 1), 0x123456u);
  PutSurfacePixel(G.S, 2, 1, 0xFF000000u);  // bits 24-31 are not stored
  EXPECT_EQ(GetSurfacePixel(G.S, 2, 1), 0u);
}

TEST_F(Surface, PixelsOutsideTheSurfaceReadZeroAndTouchNoMemory) {
  for (int Bpp = 1; Bpp <= 4; ++Bpp) {
    SCOPED_TRACE(Bpp);
    TGuarded G(Bpp);
    std::vector<Uint8> Before = G.Mem;
    // Besides the near misses there are extreme values: 1 << 30 times 4 bytes no longer fits into
    // 32 bits, so the range has to be tested before an address is computed.
    const int Outside[][2] = {{G.W, 0}, {0, G.H}, {-1, 0}, {0, -1}, {G.W, G.H - 1}, {-1, -1}, {1 << 30, 0},
                              {0, 1 << 30}, {INT32_MIN, 0}, {0, INT32_MIN}};
    for (const auto &P : Outside) {
      // Writes 0 into memory filled with 0xA5, so a stray write changes a byte and a stray read
      // gives something other than 0.
      PutSurfacePixel(G.S, P[0], P[1], 0u);
      EXPECT_EQ(GetSurfacePixel(G.S, P[0], P[1]), 0u) << P[0] << "," << P[1];
    }
    EXPECT_EQ(G.Mem, Before);
    // The last valid pixel reads what is there.
    EXPECT_NE(GetSurfacePixel(G.S, G.W - 1, G.H - 1), 0u);
  }
  PutSurfacePixel(nullptr, 0, 0, 1);
  EXPECT_EQ(GetSurfacePixel(nullptr, 0, 0), 0u);
}

TEST_F(Surface, PutPixelMapsTheColourAndGetPixelAnswersTheRawValue) {
  auto S = Make565(8, 8);
  S->PutPixel(3, 4, 255, 0, 0);
  // Red fills the top five bits of a 16-bit pixel, so the raw value is 0xF800 and not 0xFF0000.
  EXPECT_EQ(S->GetPixel(3, 4), 0xF800u);
  S->PutPixel(7, 7, 0, 0, 255);
  EXPECT_EQ(S->GetPixel(7, 7), 0x001Fu);
  // Column 8 and row 8 are the first outside an 8 by 8 surface; writes there are dropped and reads
  // give 0.
  S->PutPixel(8, 0, 255, 255, 255);
  S->PutPixel(0, 8, 255, 255, 255);
  EXPECT_EQ(S->GetPixel(8, 0), 0u);
  EXPECT_EQ(S->GetPixel(0, 8), 0u);
}

TEST_F(Surface, PixelAccessLocksASurfaceThatMustBeLocked) {
  // An RLE-accelerated surface must be locked: SDL keeps its pixels encoded
  // and the plain pixel memory exists only while it is locked. (SDL encodes a
  // colour-keyed surface of the target's own format at its first blit.)
  auto Owner = Make565(8, 8);
  SDL_Surface *Raw = Owner->SDLSurface();
  ASSERT_NE(Raw, nullptr);
  SDL_FillRect(Raw, nullptr, 0);
  // The green block covers 2 to 4 in both directions, so (3, 3) is green, while (0, 0) and (6, 6)
  // hold 0, the key.
  SDL_Rect Part{2, 2, 3, 3};
  SDL_FillRect(Raw, &Part, Mapped(Green));
  SDL_SetColorKey(Raw, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
  TfwSDLSurface &S = *Owner;
  S.DrawAt(Target(), 0, 0);  // the first blit encodes it
  ASSERT_TRUE(SDL_MUSTLOCK(Raw));
  EXPECT_EQ(Raw->pixels, nullptr);

  // Reading needs the plain pixels, so the surface is locked for the access; a lock count of 0
  // afterwards shows that it was released again.
  EXPECT_EQ(S.GetPixel(3, 3), Mapped(Green));
  EXPECT_EQ(Raw->locked, 0u);
  S.PutPixel(6, 6, 255, 0, 0);
  EXPECT_EQ(Raw->locked, 0u);
  EXPECT_EQ(S.GetPixel(6, 6), Mapped(Red));
  // The write went into the surface: the next blit shows it.
  FillVideo(Grey);
  S.DrawAt(Target(), 0, 0);
  EXPECT_EQ(VideoPixel(6, 6), Mapped(Red));
  EXPECT_EQ(VideoPixel(3, 3), Mapped(Green));
  // This pixel still holds the key colour, so the grey background shows through.
  EXPECT_EQ(VideoPixel(0, 0), Mapped(Grey));
}

// ---------------------------------------------------------------------------
// Ownership

TEST_F(Surface, DestroyingTheObjectFreesItsSurfaceExactlyOnce) {
  SDL_Surface *Raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
  ASSERT_NE(Raw, nullptr);
  // SDL_FreeSurface lowers the count and releases the memory only at 0. The extra reference keeps
  // Raw readable, so each free shows as a drop by one.
  ++Raw->refcount;  // keep it alive to count the frees
  ASSERT_EQ(Raw->refcount, 2);
  {
    TfwSDLSurface S(Raw);
    S.Unload();
    EXPECT_EQ(Raw->refcount, 1);
    EXPECT_FALSE(S.IsValid());
  }
  // The destructor ran after Unload and must not have freed a second time.
  EXPECT_EQ(Raw->refcount, 1);
  // Back to two references, now for the case where the destructor alone does the freeing.
  ++Raw->refcount;
  { TfwSDLSurface S(Raw); }
  EXPECT_EQ(Raw->refcount, 1);
  SDL_FreeSurface(Raw);
}

TEST_F(Surface, LoadingASecondImageFreesTheFirst) {
  SDL_Surface *Raw = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
  ++Raw->refcount;
  TfwSDLSurface S(Raw);
  ASSERT_TRUE(S.LoadFromFile(QuadImage(), 0));
  // The count fell from 2 to 1, so the load let go of the old surface once; the reference left
  // over is freed at the end.
  EXPECT_EQ(Raw->refcount, 1);
  EXPECT_EQ(S.GetWidth(), 32);
  SDL_FreeSurface(Raw);
}
