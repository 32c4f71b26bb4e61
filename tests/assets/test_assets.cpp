// Tests of the game's own assets, made by tools/mkassets into the run folder.
// Each file is loaded with the library call the game uses (IMG_Load,
// Mix_LoadWAV_RW, Mix_LoadMUS, TTF_OpenFont at 14 points); the tables below
// are the game's animation tables, the draws those of its DrawMap and
// DrawBorder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Image tests start an SdlSession, turn a BMP into a Picture of plain colour values and measure
// only that, since the loaded surface is freed at once. The sheet checks walk the animation
// tables, while composeScene replays the floor and border draws into a label map that the ring
// test searches for gaps. Sound tests measure samples, taken from a Mix_Chunk or from a WAV that
// an outside decoder writes and readWav parses. The generator test runs the tool twice and
// compares bytes. A failed load, folder or parse comes back as an empty result, which callers have
// to check before they index or divide.
extern char **environ;

namespace fs = std::filesystem;

namespace {

// The generator test compares these files byte by byte and also counts the files in the output
// folder against this list, so a new output of the tool needs an entry here.
const char *const AssetFiles[] = {"data/images/floor1.bmp",  "data/images/broder01.bmp",
                                  "data/images/broder02.bmp", "data/images/caveman.bmp",
                                  "data/images/red_spider_all.bmp", "data/sound/steps.wav",
                                  "data/music/prologue.mp3",  "data/font/arial.ttf",
                                  "data/font/LICENSE"};

std::string asset(const std::string &Rel) { return std::string(GAME_RUN_DIR) + "/" + Rel; }

// SDL reads these variables while it initialises, so they have to be set before SDL_Init. The last
// argument, 1, replaces a value already in the environment, so the tests need no display or sound
// card.
void dummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// SDL started with the dummy drivers for the length of a test.
struct SdlSession {
  explicit SdlSession(Uint32 Flags) {
    dummyDrivers();
    Ok = SDL_Init(Flags) == 0;
  }
  // Runs on each way out of a test, including the early return of a failed ASSERT. Being declared
  // first in its test, the session is destroyed after the other locals.
  ~SdlSession() { SDL_Quit(); }
  bool Ok = false;
};

constexpr uint32_t Magenta = 0xFF00FF;

// A loaded image as 0xRRGGBB values.
struct Picture {
  // Both sizes stay 0 and Px stays empty when loading fails. Pixels are stored row by row, so (X,
  // Y) is at Y * W + X.
  int W = 0, H = 0;
  std::vector<uint32_t> Px;
  // Does no range check: the caller must keep X and Y inside the picture.
  uint32_t at(int X, int Y) const { return Px[size_t(Y) * W + X]; }
  // The range tests come first and short-circuit, so at() is reached only for a valid position.
  // Outside the picture counts as transparent, which also makes an empty Picture invisible
  // everywhere.
  bool visible(int X, int Y) const { return X >= 0 && Y >= 0 && X < W && Y < H && at(X, Y) != Magenta; }
};

// A failed load is recorded with ADD_FAILURE, which does not end the test. The caller gets a
// picture of size 0 x 0 and needs its own ASSERT on the size to stop.
Picture loadPicture(const std::string &Rel) {
  Picture P;
  SDL_Surface *S = IMG_Load(asset(Rel).c_str());
  if (!S) {
    ADD_FAILURE() << "IMG_Load failed for " << Rel << ": " << IMG_GetError();
    return P;
  }
  P.W = S->w;
  P.H = S->h;
  P.Px.resize(size_t(P.W) * P.H);
  if (SDL_MUSTLOCK(S))
    SDL_LockSurface(S);
  const int Bpp = S->format->BytesPerPixel;
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X) {
      // Rows are stepped by pitch, not by width times pixel size, because a surface may pad its
      // rows. A 24-bit row of 33 pixels holds 99 bytes but can take 100.
      const Uint8 *B = static_cast<const Uint8 *>(S->pixels) + Y * S->pitch + X * Bpp;
      Uint32 V = 0;
      switch (Bpp) {
      case 1: V = *B; break;
      case 2: V = *reinterpret_cast<const Uint16 *>(B); break;
      // Three-byte pixels have no integer type to read through, so the value is put together by
      // hand, lowest byte first.
      case 3: V = Uint32(B[0]) | (Uint32(B[1]) << 8) | (Uint32(B[2]) << 16); break;
      default: V = *reinterpret_cast<const Uint32 *>(B); break;
      }
      Uint8 R, G, Bl;
      // Converts through the surface's own format: for one-byte pixels V is a palette index that
      // is looked up here, for the others the channel masks are applied.
      SDL_GetRGB(V, S->format, &R, &G, &Bl);
      P.Px[size_t(Y) * P.W + X] = (Uint32(R) << 16) | (Uint32(G) << 8) | Bl;
    }
  if (SDL_MUSTLOCK(S))
    SDL_UnlockSurface(S);
  SDL_FreeSurface(S);
  return P;
}

// The game shows its images on a 16-bit screen: a visible colour that lands
// on magenta's 5-6-5 value there would turn transparent.
int pixelsKeyedAt16Bit(const Picture &P) {
  // The shifts keep the top 5, 6 and 5 bits of red, green and blue. 0xF803F8 is counted, because
  // it reduces to 31, 0, 31 just like magenta; 0xF703F8 is not, since its red gives 30. True
  // magenta is meant to be transparent and is skipped.
  int N = 0;
  for (uint32_t C : P.Px)
    if (C != Magenta && ((C >> 19) & 31) == 31 && ((C >> 10) & 63) == 0 && ((C >> 3) & 31) == 31)
      ++N;
  return N;
}

// X and Y are the top left corner of the first frame; further frames follow to the right in the
// same row, one frame width apart.
struct Sequence {
  int Id, X, Y, Frames;
};

// The caveman's animation table (40 x 44 frames, step 40) ...
const Sequence CavemanTable[] = {{7, 0, 748, 1},    {8, 40, 748, 1},   {1, 80, 748, 1},   {2, 120, 748, 1},
                                 {3, 160, 748, 1},  {4, 200, 748, 1},  {5, 240, 748, 1},  {6, 280, 748, 1},
                                 {10, 0, 1276, 8},  {11, 0, 1188, 8},  {12, 0, 1232, 8},  {13, 0, 1144, 8},
                                 {14, 0, 1364, 8},  {15, 0, 1320, 8},  {16, 0, 1408, 8},  {9, 0, 1452, 8}};
// ... and the spider's (36 x 36 frames, step 36).
const Sequence SpiderTable[] = {{5, 0, 864, 1},    {6, 36, 864, 1},   {7, 72, 864, 1},   {8, 108, 864, 1},
                                {1, 144, 864, 1},  {2, 180, 864, 1},  {3, 216, 864, 1},  {4, 252, 864, 1},
                                {15, 0, 1332, 8},  {16, 0, 1404, 8},  {9, 0, 1440, 8},   {10, 0, 1296, 8},
                                {11, 0, 1224, 8},  {12, 0, 1260, 8},  {13, 0, 1188, 8},  {14, 0, 1368, 8}};

// Direction code of a sequence id: walking id = code + 9, standing id = code + 1 (code 8 gives 9 and 1).
int codeOfId(int Id) {
  // Ids 1 and 9 break the regular pattern and must be caught first, or they would give code 0.
  // Otherwise standing id 4 and walking id 12 both give code 3.
  if (Id == 1 || Id == 9)
    return 8;
  return Id <= 8 ? Id - 1 : Id - 9;
}

// The screen direction of each code (x right, y down).
void screenDirection(int Code, double &DX, double &DY) {
  // Code must be 1 to 8; entry 0 only fills the unused index and has no direction. The result has
  // length 1, so code 1 (up and left) gives about (-0.707, -0.707) and code 4 gives (1, 0).
  static const double X[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
  static const double Y[9] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
  const double L = std::sqrt(X[Code] * X[Code] + Y[Code] * Y[Code]);
  DX = X[Code] / L;
  DY = Y[Code] / L;
}

// Works out the sheet size from the table, then checks each frame and marks its pixels, so that
// whatever stays unmarked must be transparent. For the caveman the width is 0 + 40 * 8 = 320 and
// the height 1452 + 44 = 1496.
template <size_t N> void checkSheet(const Picture &P, const Sequence (&Table)[N], int FW, int FH, int MinPixels) {
  int NeedW = 0, NeedH = 0;
  std::vector<bool> InFrame(size_t(P.W) * P.H, false);
  for (const Sequence &S : Table) {
    NeedW = std::max(NeedW, S.X + FW * S.Frames);
    NeedH = std::max(NeedH, S.Y + FH);
  }
  // Fatal checks, because the loops below index InFrame with table positions and would run past
  // its end on a smaller sheet.
  ASSERT_EQ(P.W, NeedW) << "the sheet is as wide as the table needs";
  ASSERT_EQ(P.H, NeedH) << "the sheet is as high as the table needs";
  for (const Sequence &S : Table)
    for (int K = 0; K < S.Frames; ++K) {
      const int X0 = S.X + FW * K, Y0 = S.Y;
      int Visible = 0;
      for (int Y = Y0; Y < Y0 + FH; ++Y)
        for (int X = X0; X < X0 + FW; ++X) {
          InFrame[size_t(Y) * P.W + X] = true;
          // A bool adds 0 or 1, so this counts the visible pixels of the frame.
          Visible += P.visible(X, Y);
        }
      EXPECT_GE(Visible, MinPixels) << "sequence " << S.Id << " frame " << K << " shows something";
      // The figure lies wholly inside its frame: nothing on the top row or the side columns.
      for (int X = X0; X < X0 + FW; ++X)
        EXPECT_FALSE(P.visible(X, Y0)) << "sequence " << S.Id << " frame " << K << " touches its top at x " << X;
      // The bottom row is left unchecked on purpose: the figures stand there, and the caveman's
      // feet are required to reach the last rows.
      for (int Y = Y0; Y < Y0 + FH; ++Y) {
        EXPECT_FALSE(P.visible(X0, Y)) << "sequence " << S.Id << " frame " << K << " touches its left side";
        EXPECT_FALSE(P.visible(X0 + FW - 1, Y)) << "sequence " << S.Id << " frame " << K << " touches its right side";
      }
    }
  int Outside = 0;
  for (int Y = 0; Y < P.H; ++Y)
    for (int X = 0; X < P.W; ++X)
      if (!InFrame[size_t(Y) * P.W + X] && P.visible(X, Y)) {
        // Only the first stray pixel is reported with its position, so a misplaced figure does not
        // flood the log; the total follows in the check after the loop.
        if (Outside == 0)
          ADD_FAILURE() << "visible pixel outside every frame at (" << X << ", " << Y << ")";
        ++Outside;
      }
  EXPECT_EQ(Outside, 0) << "nothing visible outside the frames";
  EXPECT_EQ(pixelsKeyedAt16Bit(P), 0);
}

// The pixels of one frame, to compare frames.
std::vector<uint32_t> frame(const Picture &P, int X0, int Y0, int FW, int FH) {
  // Copies the frame row by row, so two frames are equal exactly when all their pixels are. The
  // frame must lie inside the picture, since at() does not check.
  std::vector<uint32_t> F;
  for (int Y = Y0; Y < Y0 + FH; ++Y)
    for (int X = X0; X < X0 + FW; ++X)
      F.push_back(P.at(X, Y));
  return F;
}

// Puts the eight frames of a sequence into a set, where equal ones collapse. Any two alike, not
// just neighbours, bring the size below 8. Standing sequences have one frame and are skipped.
template <size_t N> void checkWalkCycles(const Picture &P, const Sequence (&Table)[N], int FW, int FH) {
  for (const Sequence &S : Table) {
    if (S.Frames != 8)
      continue;
    std::set<std::vector<uint32_t>> Distinct;
    for (int K = 0; K < 8; ++K)
      Distinct.insert(frame(P, S.X + FW * K, S.Y, FW, FH));
    EXPECT_EQ(Distinct.size(), 8u) << "walking sequence " << S.Id << " has eight different frames";
  }
}

// Running a program and waiting for it.
int runProgram(const std::vector<std::string> &Args) {
  // The pointers borrow the strings in Args, which outlive the call. The list has to end with a
  // null pointer, and Argv[0] must be a usable path because posix_spawn does not search PATH.
  std::vector<char *> Argv;
  for (const std::string &A : Args)
    Argv.push_back(const_cast<char *>(A.c_str()));
  Argv.push_back(nullptr);
  pid_t Pid;
  if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
    return -1;
  int Status = 0;
  // A signal can interrupt the wait before the child has ended; only that case is retried, other
  // errors give up with -1.
  while (waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR)
      return -1;
  // A child killed by a signal has no exit code and is reported as -1, so 0 means that it ran to a
  // normal, successful end.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so two missing
// files would compare equal unless the caller also checks for content.
std::vector<uint8_t> readBytes(const fs::path &P) {
  std::ifstream In(P, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Removes a temporary folder when the test leaves, however it leaves.
struct TempDirGuard {
  fs::path Dir;
  ~TempDirGuard() {
    // The error code overload keeps remove_all from throwing on a file system error inside a
    // destructor. An empty path means that no folder was made, and nothing is removed.
    std::error_code E;
    if (!Dir.empty())
      fs::remove_all(Dir, E);
  }
};

fs::path makeTempDir(const std::string &Stem) {
  std::string T = (fs::temp_directory_path() / (Stem + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with its own
  // terminating zero. On failure the result is an empty path.
  std::vector<char> Buf(T.begin(), T.end());
  Buf.push_back('\0');
  const char *D = mkdtemp(Buf.data());
  return D ? fs::path(D) : fs::path();
}

// 16-bit PCM of a WAV file (the first data chunk).
struct Pcm {
  // Both remain 0 when no format chunk was found.
  int Channels = 0, Rate = 0;
  // Samples of the channels are interleaved, so the length in seconds is the count divided by
  // Channels * Rate.
  std::vector<int16_t> Samples;
};

Pcm readWav(const fs::path &P) {
  Pcm Out;
  const std::vector<uint8_t> B = readBytes(P);
  // Builds numbers from single bytes, lowest first as WAV stores them, so the result does not
  // depend on the byte order or alignment rules of the machine.
  auto U16 = [&](size_t I) { return uint32_t(B[I]) | (uint32_t(B[I + 1]) << 8); };
  auto U32 = [&](size_t I) { return U16(I) | (U16(I + 2) << 16); };
  if (B.size() < 12 || std::memcmp(B.data(), "RIFF", 4) != 0 || std::memcmp(B.data() + 8, "WAVE", 4) != 0)
    return Out;
  size_t I = 12;
  // Each chunk starts with a four-byte name and a four-byte length, so at least 8 bytes must
  // remain. Unknown chunks are stepped over.
  while (I + 8 <= B.size()) {
    const uint32_t Len = U32(I + 4);
    if (std::memcmp(B.data() + I, "fmt ", 4) == 0) {
      // The chunk's body starts at I + 8 with a two-byte format tag, which puts the channel count
      // at I + 10 and the sample rate at I + 12.
      Out.Channels = int(U16(I + 10));
      Out.Rate = int(U32(I + 12));
    } else if (std::memcmp(B.data() + I, "data", 4) == 0) {
      // A length that reaches past the end of the file is cut to what is there, and the loop
      // condition drops an odd last byte.
      const size_t End = std::min(B.size(), I + 8 + size_t(Len));
      for (size_t K = I + 8; K + 1 < End; K += 2)
        Out.Samples.push_back(int16_t(U16(K)));
      break;
    }
    // Chunks are padded to an even size and the padding is not part of Len: a chunk of 5 bytes
    // advances by 8 + 5 + 1 = 14.
    I += 8 + Len + (Len & 1);
  }
  return Out;
}

// ---------------------------------------------------------------- images

TEST(FloorTile, LoadsAs32By16Diamond) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture F = loadPicture("data/images/floor1.bmp");
  ASSERT_EQ(F.W, 32);
  ASSERT_EQ(F.H, 16);
  // Magenta outside the diamond: the corners; ground in the middle.
  EXPECT_FALSE(F.visible(0, 0));
  EXPECT_FALSE(F.visible(31, 0));
  EXPECT_FALSE(F.visible(0, 15));
  EXPECT_FALSE(F.visible(31, 15));
  EXPECT_TRUE(F.visible(16, 8));
  // These three points lie on the top row and one column in from the left and right edges, so the
  // diamond has to fill the whole tile and not just its middle.
  EXPECT_TRUE(F.visible(15, 0));
  EXPECT_TRUE(F.visible(1, 7));
  EXPECT_TRUE(F.visible(30, 8));
  EXPECT_EQ(pixelsKeyedAt16Bit(F), 0);
}

// Counts how often each pixel of a 200 x 120 window is drawn by a 20 x 20 grid of tiles. One step
// in A moves a tile by (-16, 8), one step in B by (16, 8).
TEST(FloorTile, TilesHalfATileApartJoinWithoutGapsOrOverlaps) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture F = loadPicture("data/images/floor1.bmp");
  ASSERT_EQ(F.W, 32);
  ASSERT_EQ(F.H, 16);
  // The DrawMap grid: cell (A, B) at ((B - A) * 16, (A + B) * 8).
  const int W = 200, H = 120, OX = 100, OY = -40;
  std::vector<int> Count(size_t(W) * H, 0);
  for (int A = 0; A < 20; ++A)
    for (int B = 0; B < 20; ++B)
      for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 32; ++X) {
          const int SX = OX + (B - A) * 16 + X, SY = OY + (A + B) * 8 + Y;
          if (F.visible(X, Y) && SX >= 0 && SY >= 0 && SX < W && SY < H)
            ++Count[size_t(SY) * W + SX];
        }
  // Well inside the covered area every pixel is drawn exactly once.
  int Gaps = 0, Overlaps = 0;
  // The grid as a whole is a large diamond with its top near (116, -40). At row 30 it already
  // reaches about 140 pixels to each side, so the tested columns 40 to 159 are covered and a zero
  // there is a real gap.
  for (int Y = 30; Y < 100; ++Y)
    for (int X = 40; X < 160; ++X) {
      Gaps += Count[size_t(Y) * W + X] == 0;
      Overlaps += Count[size_t(Y) * W + X] > 1;
    }
  EXPECT_EQ(Gaps, 0);
  EXPECT_EQ(Overlaps, 0);
}

// The scene's floor window and frame, composed as the game draws them onto
// its 320 x 240 screen, each pixel labelled with what was drawn last.
enum Label { LEmpty, LFloor, LInner, LOuter };

// L holds the label and C the colour of the last tile drawn on each pixel. Both have the same
// layout and are written together.
struct Scene {
  static constexpr int W = 320, H = 240;
  std::vector<int> L = std::vector<int>(size_t(W) * H, LEmpty);
  std::vector<uint32_t> C = std::vector<uint32_t>(size_t(W) * H, 0);
  // Transparent pixels leave what is beneath them, and parts off the screen are cut off. The
  // clipping is needed because border tiles start at negative positions.
  void draw(const Picture &P, int X0, int Y0, int Lab) {
    for (int Y = 0; Y < P.H; ++Y)
      for (int X = 0; X < P.W; ++X) {
        const int SX = X0 + X, SY = Y0 + Y;
        if (P.visible(X, Y) && SX >= 0 && SY >= 0 && SX < W && SY < H) {
          L[size_t(SY) * W + SX] = Lab;
          C[size_t(SY) * W + SX] = P.at(X, Y);
        }
      }
  }
  int at(int X, int Y) const { return L[size_t(Y) * W + X]; }
};

Scene composeScene(const Picture &Floor, const Picture &B1, const Picture &B2, bool WithHole) {
  Scene S;
  // DrawMap(Screen, World, 9, 9, 160 - HalfTileWidth, 0) at scroll (0, 0).
  for (int A = 0; A <= 9; ++A)
    for (int B = 0; B <= 9; ++B) {
      // Leaves out the four middle cells, giving the variant that is saved as a picture.
      if (WithHole && (A == 4 || A == 5) && (B == 4 || B == 5))
        continue;
      S.draw(Floor, 160 - Floor.W / 2 + (B - A) * (Floor.W / 2), (A + B) * (Floor.H / 2), LFloor);
    }
  // DrawBorder(Screen, Border1, Border2, 160, -16).
  const int AX = 160, AY = -16;
  // Two upper sides, going down and outward from the top. This loop makes 4 * 10 = 40 draws, the
  // next 4 * 9 = 36 and the closing tiles 6, which is 82 in all. Where tiles overlap the later
  // draw wins, so the order decides the labels.
  for (int K = 0; K <= 9; ++K) {
    S.draw(B2, AX - 64 - 16 * K, AY + 8 * K, LOuter);
    S.draw(B1, AX - 32 - 16 * K, AY + 8 * K, LInner);
    S.draw(B1, AX + 16 * K, AY + 8 * K, LInner);
    S.draw(B2, AX + 32 + 16 * K, AY + 8 * K, LOuter);
  }
  // Two lower sides, running back toward the middle. The left inner row goes on from (-16, 56),
  // its last tile above, with (0, 64) and ends at (128, 128).
  for (int K = 0; K <= 8; ++K) {
    S.draw(B2, AX - 192 + 16 * K, AY + 89 + 8 * K, LOuter);
    S.draw(B1, AX - 160 + 16 * K, AY + 80 + 8 * K, LInner);
    S.draw(B1, AX + 128 - 16 * K, AY + 80 + 8 * K, LInner);
    S.draw(B2, AX + 160 - 16 * K, AY + 89 + 8 * K, LOuter);
  }
  // Closes the bottom corner: the one inner tile lands at (144, 136), between the ends of the two
  // inner rows at x 128 and 160, and five outer tiles go round it.
  S.draw(B2, AX - 48, AY + 161, LOuter);
  S.draw(B1, AX - 16, AY + 152, LInner);
  S.draw(B2, AX + 16, AY + 161, LOuter);
  S.draw(B2, AX - 32, AY + 169, LOuter);
  S.draw(B2, AX, AY + 169, LOuter);
  S.draw(B2, AX - 16, AY + 177, LOuter);
  return S;
}

void saveScene(const Scene &S, const std::string &Name) {
  // The masks give the surface the same 0xRRGGBB layout as the colours in C, so values are stored
  // without conversion. No surface means no preview; the checks do not depend on it.
  SDL_Surface *Out = SDL_CreateRGBSurface(SDL_SWSURFACE, Scene::W, Scene::H, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!Out)
    return;
  for (int Y = 0; Y < Scene::H; ++Y)
    for (int X = 0; X < Scene::W; ++X)
      reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(Out->pixels) + Y * Out->pitch)[X] = S.C[size_t(Y) * Scene::W + X];
  SDL_SaveBMP(Out, (std::string(PREVIEW_OUTPUT_DIR) + "/" + Name).c_str());
  SDL_FreeSurface(Out);
}

TEST(BorderTiles, LoadAndDifferClearly) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture B1 = loadPicture("data/images/broder01.bmp");
  const Picture B2 = loadPicture("data/images/broder02.bmp");
  ASSERT_GT(B1.W, 0);
  ASSERT_GT(B2.W, 0);
  // Average brightness with the usual 0.299, 0.587, 0.114 weights, on a scale of 0 to 255 and over
  // non-magenta pixels only. A fully transparent tile gives 0 instead of dividing by zero.
  auto MeanLuma = [](const Picture &P) {
    double Sum = 0;
    int N = 0;
    for (uint32_t C : P.Px)
      if (C != Magenta) {
        Sum += 0.299 * ((C >> 16) & 255) + 0.587 * ((C >> 8) & 255) + 0.114 * (C & 255);
        ++N;
      }
    return N ? Sum / N : 0.0;
  };
  EXPECT_GT(MeanLuma(B1) - MeanLuma(B2), 50.0) << "light stone inside, dark stone outside";
  // Both have transparent parts (their corners) and a solid body.
  EXPECT_FALSE(B1.visible(0, 0));
  EXPECT_FALSE(B2.visible(0, B2.H - 1));
  EXPECT_TRUE(B1.visible(B1.W / 2, B1.H - 4));
  EXPECT_TRUE(B2.visible(B2.W / 2, B2.H - 4));
  EXPECT_EQ(pixelsKeyedAt16Bit(B1), 0);
  EXPECT_EQ(pixelsKeyedAt16Bit(B2), 0);
}

TEST(BorderTiles, The82DrawsFormTwoClosedRingsOverTheFloorWindow) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture Floor = loadPicture("data/images/floor1.bmp");
  const Picture B1 = loadPicture("data/images/broder01.bmp");
  const Picture B2 = loadPicture("data/images/broder02.bmp");
  ASSERT_EQ(Floor.W, 32);
  ASSERT_GT(B1.W, 0);
  ASSERT_GT(B2.W, 0);
  // The variant with the hole is only saved for viewing. The checks use the full floor, because
  // floor pixels beside the hole would count as leaks.
  saveScene(composeScene(Floor, B1, B2, true), "scene_first_frame.bmp");
  const Scene S = composeScene(Floor, B1, B2, false);
  ASSERT_EQ(S.at(160, 80), LFloor) << "the middle of the floor window is floor";
  // Steps to the four direct neighbours; diagonal contact does not count, neither for the leaks
  // nor for the connected pieces.
  static const int NX[4] = {1, -1, 0, 0}, NY[4] = {0, 0, 1, -1};
  int FloorLeaks = 0, InnerBare = 0;
  for (int Y = 0; Y < Scene::H; ++Y)
    for (int X = 0; X < Scene::W; ++X)
      for (int K = 0; K < 4; ++K) {
        const int QX = X + NX[K], QY = Y + NY[K];
        if (QX < 0 || QY < 0 || QX >= Scene::W || QY >= Scene::H)
          continue;
        const int P = S.at(X, Y), Q = S.at(QX, QY);
        // The inner ring closes round the floor: floor meets nothing but floor and inner ring.
        if (P == LFloor && (Q == LEmpty || Q == LOuter))
          ++FloorLeaks;
        // The outer ring closes round the inner one: the inner ring never meets the empty screen.
        if (P == LInner && Q == LEmpty)
          ++InnerBare;
      }
  EXPECT_EQ(FloorLeaks, 0);
  EXPECT_EQ(InnerBare, 0);
  // The inner ring is one piece; the outer ring's pieces all run to the screen's edge.
  auto Components = [&](int Lab, bool &AllTouchEdge) {
    // Flood fill: each unseen pixel with the label starts a new piece and the stack collects the
    // rest of it. AllTouchEdge stays true when there is no piece at all, so the count has to be
    // checked too.
    std::vector<bool> Seen(size_t(Scene::W) * Scene::H, false);
    int N = 0;
    AllTouchEdge = true;
    for (int Y = 0; Y < Scene::H; ++Y)
      for (int X = 0; X < Scene::W; ++X) {
        if (S.at(X, Y) != Lab || Seen[size_t(Y) * Scene::W + X])
          continue;
        ++N;
        bool Edge = false;
        std::vector<std::pair<int, int>> Stack = {{X, Y}};
        Seen[size_t(Y) * Scene::W + X] = true;
        while (!Stack.empty()) {
          auto [CX, CY] = Stack.back();
          Stack.pop_back();
          Edge = Edge || CX == 0 || CY == 0 || CX == Scene::W - 1 || CY == Scene::H - 1;
          for (int K = 0; K < 4; ++K) {
            const int QX = CX + NX[K], QY = CY + NY[K];
            if (QX < 0 || QY < 0 || QX >= Scene::W || QY >= Scene::H)
              continue;
            if (S.at(QX, QY) == Lab && !Seen[size_t(QY) * Scene::W + QX]) {
              // Marked when pushed, not when popped, so a pixel reached from several neighbours
              // goes on the stack once.
              Seen[size_t(QY) * Scene::W + QX] = true;
              Stack.push_back({QX, QY});
            }
          }
        }
        AllTouchEdge = AllTouchEdge && Edge;
      }
    return N;
  };
  bool Edge;
  EXPECT_EQ(Components(LInner, Edge), 1);
  // The screen cuts the outer ring, so several pieces are fine as long as each runs off the edge.
  // This call overwrites Edge, so the check below concerns the outer ring alone.
  EXPECT_GE(Components(LOuter, Edge), 1);
  EXPECT_TRUE(Edge);
}

TEST(CavemanSheet, FramesWhereTheTableWantsThem) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture P = loadPicture("data/images/caveman.bmp");
  // At least 250 of a frame's 40 * 44 = 1760 pixels must be visible.
  checkSheet(P, CavemanTable, 40, 44, 250);
  checkWalkCycles(P, CavemanTable, 40, 44);
}

TEST(CavemanSheet, FeetAtTheBottomCentre) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture P = loadPicture("data/images/caveman.bmp");
  ASSERT_EQ(P.W, 320);
  for (const Sequence &S : CavemanTable)
    for (int K = 0; K < S.Frames; ++K) {
      const int X0 = S.X + 40 * K, Y0 = S.Y;
      // Rows are scanned downward, so the last hit is the lowest visible row. An empty frame keeps
      // -1 and fails; a good one reaches one of the last three rows, 41 to 43.
      int Lowest = -1;
      for (int Y = 0; Y < 44; ++Y)
        for (int X = 0; X < 40; ++X)
          if (P.visible(X0 + X, Y0 + Y))
            Lowest = Y;
      EXPECT_GE(Lowest, 41) << "sequence " << S.Id << " frame " << K << " stands on the frame's bottom";
      double Sum = 0;
      int N = 0;
      for (int Y = 38; Y < 44; ++Y)
        for (int X = 0; X < 40; ++X)
          if (P.visible(X0 + X, Y0 + Y)) {
            // Adding 0.5 measures from pixel centres: columns 19 and 20 average to exactly 20, the
            // middle of a 40-pixel frame.
            Sum += X + 0.5;
            ++N;
          }
      ASSERT_GT(N, 0);
      EXPECT_NEAR(Sum / N, 20.0, 5.0) << "sequence " << S.Id << " frame " << K << ": feet in the middle";
    }
}

// The caveman's eyes (the only near-white pixels of the sheet) show where he
// looks: they are seen whenever he faces the viewer or stands side-on, never
// from behind, and they lie toward his side of the head.
TEST(CavemanSheet, EveryFrameFacesItsDirection) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture P = loadPicture("data/images/caveman.bmp");
  ASSERT_EQ(P.W, 320);
  for (const Sequence &S : CavemanTable)
    for (int K = 0; K < S.Frames; ++K) {
      const int Code = codeOfId(S.Id);
      double DX, DY;
      screenDirection(Code, DX, DY);
      const int X0 = S.X + 40 * K, Y0 = S.Y;
      double Sum = 0;
      int N = 0;
      for (int Y = 0; Y < 44; ++Y)
        for (int X = 0; X < 40; ++X) {
          const uint32_t C = P.at(X0 + X, Y0 + Y);
          const int R = (C >> 16) & 255, G = (C >> 8) & 255, B = C & 255;
          if (C != Magenta && R > 190 && G > 180 && B > 160) {
            Sum += X + 0.5;
            ++N;
          }
        }
      // Codes 1, 2 and 3 point up the screen; sideways codes have DY 0 and must show eyes.
      if (DY < 0) {
        EXPECT_EQ(N, 0) << "sequence " << S.Id << " frame " << K << " faces away: no eyes";
        continue;
      }
      ASSERT_GT(N, 0) << "sequence " << S.Id << " frame " << K << " faces the viewer or the side: eyes seen";
      const double EyeX = Sum / N;
      // The limits leave a gap of one pixel on either side of the middle, so eyes at the centre
      // fail for both left and right. Only code 6, straight down, gets to the last branch.
      if (DX < 0)
        EXPECT_LT(EyeX, 19.0) << "sequence " << S.Id << " frame " << K << " looks left";
      else if (DX > 0)
        EXPECT_GT(EyeX, 21.0) << "sequence " << S.Id << " frame " << K << " looks right";
      else
        EXPECT_NEAR(EyeX, 20.0, 3.0) << "sequence " << S.Id << " frame " << K << " looks straight down";
    }
}

TEST(SpiderSheet, FramesWhereTheTableWantsThem) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture P = loadPicture("data/images/red_spider_all.bmp");
  checkSheet(P, SpiderTable, 36, 36, 150);
  checkWalkCycles(P, SpiderTable, 36, 36);
}

// The spider is red, and its head (the neutral grey-black eyes) lies on the
// side of the body its sequence walks or looks toward.
TEST(SpiderSheet, RedAndEveryFrameFacesItsDirection) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  const Picture P = loadPicture("data/images/red_spider_all.bmp");
  ASSERT_EQ(P.W, 288);
  for (const Sequence &S : SpiderTable)
    for (int K = 0; K < S.Frames; ++K) {
      const int Code = codeOfId(S.Id);
      double DX, DY;
      screenDirection(Code, DX, DY);
      const int X0 = S.X + 36 * K, Y0 = S.Y;
      double RX = 0, RY = 0, EX = 0, EY = 0;
      int NR = 0, NE = 0, NV = 0;
      for (int Y = 0; Y < 36; ++Y)
        for (int X = 0; X < 36; ++X) {
          const uint32_t C = P.at(X0 + X, Y0 + Y);
          if (C == Magenta)
            continue;
          ++NV;
          const int R = (C >> 16) & 255, G = (C >> 8) & 255, B = C & 255;
          // Red must exceed twice each other channel: (120, 40, 30) counts, while (120, 70, 30)
          // does not, as 120 is below 140.
          if (R > 90 && R > 2 * G && R > 2 * B) {
            RX += X;
            RY += Y;
            ++NR;
          }
          if (R == G && G == B) {
            EX += X;
            EY += Y;
            ++NE;
          }
        }
      // More than a quarter of the visible pixels must be red. The comparison is strict, so an
      // empty frame fails with 0 against 0.
      EXPECT_GT(NR * 4, NV) << "sequence " << S.Id << " frame " << K << " is a red spider";
      if (NE == 0) {
        EXPECT_LT(DY, 0) << "sequence " << S.Id << " frame " << K << ": eyes hidden only when it faces away";
        continue;
      }
      // The vector from the centre of the red pixels to the centre of the eyes is projected on the
      // expected direction, with the vertical part counted double. For code 7 an offset of (-2, 1)
      // gives about 1.41 + 1.41 = 2.83 and passes; a head on the wrong side gives a negative
      // value.
      const double VX = EX / NE - RX / NR, VY = EY / NE - RY / NR;
      EXPECT_GT(VX * DX + VY * DY * 2.0, 0.5)
          << "sequence " << S.Id << " frame " << K << ": head toward code " << Code;
    }
}

// ---------------------------------------------------------------- sounds

TEST(Footstep, LoadsShorterThanTheBusyTimeAndLoud) {
  SdlSession Sdl(SDL_INIT_AUDIO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048), 0) << Mix_GetError();
  // The final 1 makes the mixer close the file handle after loading.
  Mix_Chunk *Chunk = Mix_LoadWAV_RW(SDL_RWFromFile(asset("data/sound/steps.wav").c_str(), "rb"), 1);
  ASSERT_NE(Chunk, nullptr) << Mix_GetError();
  int Rate = 0, Channels = 0;
  Uint16 Format = 0;
  // The mixer converts a loaded chunk to the format of the open device, so the length is worked
  // out from the device's values, not the file's. The format check also justifies reading the
  // buffer as 16-bit samples.
  Mix_QuerySpec(&Rate, &Format, &Channels);
  ASSERT_EQ(Format, AUDIO_S16LSB);
  // alen counts bytes: at 22050 Hz in stereo one second takes 88200 bytes, so the limit of 0.25 s
  // is 22050 bytes.
  const double Seconds = double(Chunk->alen) / (2.0 * Channels * Rate);
  EXPECT_GT(Seconds, 0.05);
  EXPECT_LT(Seconds, 0.25) << "shorter than the 250 ms busy time";
  const Sint16 *S = reinterpret_cast<const Sint16 *>(Chunk->abuf);
  int Peak = 0;
  double Energy = 0;
  const size_t N = Chunk->alen / 2;
  for (size_t I = 0; I < N; ++I) {
    // Widened to int first, because the absolute value of -32768 does not fit in 16 bits. The
    // volume check below asks for a peak above 12000 * 128 / 60 = 25600.
    Peak = std::max(Peak, std::abs(int(S[I])));
    Energy += double(S[I]) * S[I];
  }
  // Played at volume 60 of 128 it still peaks near half of full scale.
  EXPECT_GT(Peak * 60.0 / 128.0, 12000.0);
  // The root mean square looks at the whole sound, so one loud sample in near silence does not
  // pass.
  EXPECT_GT(std::sqrt(Energy / N), 3000.0) << "not just a click";
  Mix_FreeChunk(Chunk);
  Mix_CloseAudio();
}

TEST(Music, LoadsWithMixLoadMUS) {
  SdlSession Sdl(SDL_INIT_AUDIO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048), 0) << Mix_GetError();
  Mix_Music *M = Mix_LoadMUS(asset("data/music/prologue.mp3").c_str());
  ASSERT_NE(M, nullptr) << Mix_GetError();
  // -1 repeats without end. Only the successful start matters here, so the music is halted at
  // once, then freed before the audio device is closed.
  EXPECT_EQ(Mix_PlayMusic(M, -1), 0) << Mix_GetError();
  Mix_HaltMusic();
  Mix_FreeMusic(M);
  Mix_CloseAudio();
}

TEST(Music, LastsTwentyToSixtySecondsAndLoopsWithoutAClick) {
  const fs::path Dir = makeTempDir("asset-music");
  // Set up before the first ASSERT, so the folder goes away even when a later check ends the test.
  const TempDirGuard Guard{Dir};
  ASSERT_FALSE(Dir.empty());
  const fs::path Wav = Dir / "decoded.wav";
  ASSERT_EQ(runProgram({LAME_PATH, "--quiet", "--decode", asset("data/music/prologue.mp3"), Wav.string()}), 0);
  const Pcm D = readWav(Wav);
  // Also stops the test when the WAV could not be parsed; both values are then 0 and the division
  // below would be meaningless.
  ASSERT_EQ(D.Channels, 2);
  ASSERT_EQ(D.Rate, 22050);
  const double Seconds = double(D.Samples.size()) / (D.Channels * D.Rate);
  EXPECT_GE(Seconds, 20.0);
  EXPECT_LE(Seconds, 60.0);
  // Silence at both ends, so the jump from the end back to the start is smooth.
  const size_t Edge = size_t(D.Rate) / 10 * D.Channels;
  // Edge is 2205 * 2 = 4410 interleaved samples, or 100 ms. Asking for more than four times that
  // keeps the two quiet ends well apart.
  ASSERT_GT(D.Samples.size(), 4 * Edge);
  int StartPeak = 0, EndPeak = 0, Peak = 0;
  for (size_t I = 0; I < D.Samples.size(); ++I) {
    const int A = std::abs(int(D.Samples[I]));
    Peak = std::max(Peak, A);
    // A tenth of Edge is 441 samples, the first 10 ms.
    if (I < Edge / 10)
      StartPeak = std::max(StartPeak, A);
    // Written as a sum because the sizes are unsigned and a subtraction could wrap round.
    if (I + Edge >= D.Samples.size())
      EndPeak = std::max(EndPeak, A);
  }
  EXPECT_LT(StartPeak, 300) << "the first 10 ms are near silence";
  EXPECT_LT(EndPeak, 300) << "the last 100 ms are near silence";
  EXPECT_GT(Peak, 10000) << "and there is music in between";
}

// ---------------------------------------------------------------- font

TEST(Font, OpensAt14PointsAsLiberationSansWithItsLicence) {
  SdlSession Sdl(SDL_INIT_VIDEO);
  ASSERT_TRUE(Sdl.Ok) << SDL_GetError();
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  TTF_Font *F = TTF_OpenFont(asset("data/font/arial.ttf").c_str(), 14);
  ASSERT_NE(F, nullptr) << TTF_GetError();
  const char *Family = TTF_FontFaceFamilyName(F);
  ASSERT_NE(Family, nullptr);
  EXPECT_STREQ(Family, "Liberation Sans");
  int W = 0, H = 0;
  EXPECT_EQ(TTF_SizeText(F, "Player X 80", &W, &H), 0);
  EXPECT_GT(W, 40);
  EXPECT_GT(H, 10);
  // The font has to be closed before the library shuts down.
  TTF_CloseFont(F);
  TTF_Quit();
  // The installed font must be an unchanged copy of the source font, whatever its file name says.
  EXPECT_EQ(readBytes(asset("data/font/arial.ttf")), readBytes(FONT_SOURCE_PATH));
  const std::vector<uint8_t> Licence = readBytes(asset("data/font/LICENSE"));
  const std::string Text(Licence.begin(), Licence.end());
  EXPECT_NE(Text.find("LIBERATION"), std::string::npos);
  EXPECT_NE(Text.find("GNU General Public License"), std::string::npos);
}

// ---------------------------------------------------------------- the tool

TEST(Generator, TwoRunsGiveIdenticalFiles) {
  const fs::path A = makeTempDir("assets-a"), B = makeTempDir("assets-b");
  const TempDirGuard GA{A}, GB{B};
  ASSERT_FALSE(A.empty());
  ASSERT_FALSE(B.empty());
  for (const fs::path &Out : {A, B})
    ASSERT_EQ(runProgram({MKASSETS_PATH, "--out", Out.string(), "--lame", LAME_PATH, "--font", FONT_SOURCE_PATH,
                          "--font-licence", FONT_LICENCE_PATH}),
              0);
  for (const char *Rel : AssetFiles) {
    const std::vector<uint8_t> FA = readBytes(A / Rel), FB = readBytes(B / Rel);
    // Needed beside the comparisons, since a file missing from both folders would read as two
    // equal empty vectors.
    EXPECT_FALSE(FA.empty()) << Rel;
    EXPECT_TRUE(FA == FB) << Rel << " differs between two runs";
    EXPECT_TRUE(FA == readBytes(asset(Rel))) << Rel << " differs from the build's copy";
  }
  // Nothing else is left behind (no temporary files).
  size_t Files = 0;
  // Counts regular files at any depth and ignores the folders themselves. Together with the loop
  // above, an equal count means that the folder holds the listed files and no others.
  for (const auto &E : fs::recursive_directory_iterator(A))
    Files += E.is_regular_file();
  EXPECT_EQ(Files, std::size(AssetFiles));
}

} // namespace
