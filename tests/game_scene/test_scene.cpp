// The scene and the caveman's movement against the test engine: what set-up
// loads and builds, what one frame draws and in which order, the overlay's
// lines, the spider's script on its timer, the bounds and scroll band of the
// movement, the footstep, and how a missing asset is carried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "fwRuntime.h"
#include "uPlayer.h"
#include "uScene.h"

namespace {

#if defined(FW_TARGET_CAANOO)
const int32_t KeyLeft = 11, KeyUp = 10, KeyRight = 13, KeyDown = 12;
const std::vector<int32_t> OtherBuildsKeys = {276, 273, 275, 274};
#else
const int32_t KeyLeft = 276, KeyUp = 273, KeyRight = 275, KeyDown = 274;
const std::vector<int32_t> OtherBuildsKeys = {11, 10, 13, 12};
#endif

const int32_t FloorW = 32, FloorH = 16;

TTestEngine *PreparedEngine = nullptr;
TfwCEEngineLayer *GivePreparedEngine() { return PreparedEngine; }

class SceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    DrawJournal().clear();
    Engine = new TTestEngine();
    Engine->SurfaceFiles = {
        {FloorFile, {FloorW, FloorH}},   {Border1File, {32, 16}},     {Border2File, {32, 16}},
        {CavemanFile, {320, 1496}},      {SpiderFile, {288, 1476}},
    };
    Engine->SoundFiles = {StepsFile};
    Engine->MusicFiles = {MusicFile};
    Engine->FontFiles = {FontFile};
    SetEngine(Engine);
    PreparedEngine = Engine;
  }

  // The game frees nothing of its scene; the tests do, so each starts afresh.
  void TearDown() override {
    delete Player;
    delete Spider;
    delete SpiderMovement;
    delete World.Map;
    for (TfwCESurface *S : {FloorImage, Border1Image, Border2Image, CavemanImage, SpiderImage}) delete S;
    delete StepsSound;
    delete Music;
    delete OverlayFont;
    Player = Spider = nullptr;
    SpiderMovement = nullptr;
    FloorImage = Border1Image = Border2Image = CavemanImage = SpiderImage = nullptr;
    StepsSound = nullptr;
    Music = nullptr;
    OverlayFont = nullptr;
    World = TWorldView();
    PlayerRect = TCERect();
    SetEngine(nullptr);
    delete Engine->ScreenSurface;
    delete Engine;
    Screen = nullptr;
    DrawTicks = FrameTicks = 0;
    DrawJournal().clear();
  }

  void Start() {
    Screen = Engine->Init(320, 240, 16);
    SetupScene();
  }

  void Hold(std::set<int32_t> Keys) { Engine->Keys()->Down = std::move(Keys); }
  int SequenceId(const TAnimSprite *S) { return S->CurrentSequence() ? S->CurrentSequence()->FId : -1; }
  TTestFont *Font() { return static_cast<TTestFont *>(OverlayFont); }
  TTestSound *Steps() { return static_cast<TTestSound *>(StepsSound); }
  TCERect ScreenRect() {
    TCERect R;
    Player->GetScreenRect(World, R);
    return R;
  }
  std::vector<TDrawCall> DrawsFrom(const TfwCESurface *Source) {
    std::vector<TDrawCall> Out;
    for (const auto &D : DrawJournal())
      if (D.Source == Source) Out.push_back(D);
    return Out;
  }
  // The value after a label in the overlay drawn last.
  std::string OverlayValue(const std::string &Label) {
    for (auto It = Font()->Lines.rbegin(); It != Font()->Lines.rend(); ++It)
      if (It->Text.compare(0, Label.size(), Label) == 0) return It->Text.substr(Label.size());
    return "<none>";
  }

  TTestEngine *Engine = nullptr;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(SceneTest, SetupLoadsTheAssetsInOrderAndStartsTheMusicLooping) {
  Start();
  EXPECT_EQ(Engine->Loads, (std::vector<std::string>{
                               "Music data/music/prologue.mp3",
                               "Font data/font/arial.ttf 14",
                               "Surface data/images/floor1.bmp 16711935",
                               "Surface data/images/broder01.bmp 16711935",
                               "Surface data/images/broder02.bmp 16711935",
                               "Surface data/images/caveman.bmp 16711935",
                               "Surface data/images/red_spider_all.bmp 16711935",
                               "Sound data/sound/steps.wav 250",
                           }));
  auto &Plays = static_cast<TTestMusic *>(Music)->Plays;
  ASSERT_EQ(Plays.size(), 1u);
  EXPECT_EQ(Plays[0].Volume, 20);
  EXPECT_TRUE(Plays[0].Loop);
  EXPECT_EQ(Plays[0].FadeInMs, 0);
}

TEST_F(SceneTest, SetupBuildsTheWorldWithAHoleOfFourCellsAndPlacesTheFigures) {
  Start();
  EXPECT_EQ(World.HalfTileWidth, 16);
  EXPECT_EQ(World.HalfTileHeight, 8);
  EXPECT_EQ(World.Tiles[0], nullptr);
  EXPECT_EQ(World.Tiles[1], FloorImage);
  EXPECT_EQ(World.ScrollX, 0);
  EXPECT_EQ(World.ScrollY, 0);
  for (int A = 3; A <= 6; ++A)
    for (int B = 3; B <= 6; ++B) {
      bool Hole = (A == 4 || A == 5) && (B == 4 || B == 5);
      EXPECT_EQ(World.Map->GetCell(A, B).Tile, Hole ? 0 : 1) << A << "," << B;
    }

  EXPECT_EQ(Player->X, 80);
  EXPECT_EQ(Player->Y, 80);
  EXPECT_EQ(SequenceId(Player), 6);
  EXPECT_EQ(Player->Direction, 0);
  EXPECT_EQ(Player->FrameDelay(), 50u);
  EXPECT_EQ(Spider->X, 132);
  EXPECT_EQ(Spider->Y, 100);
  EXPECT_EQ(SequenceId(Spider), 10);
  EXPECT_EQ(Spider->FrameDelay(), 100u);
  EXPECT_EQ(PlayerRect, (TCERect{0, 0, 319, 159}));
}

// The tables as the sheets are laid out: id, direction, frames, first frame.
struct TSeqRow {
  int Id, Direction, Count;
  TCERect First;
};

void ExpectSequences(const TAnimSprite &S, const std::vector<TSeqRow> &Rows, int32_t StepX) {
  ASSERT_EQ(S.Sequences().Count(), static_cast<int32_t>(Rows.size()));
  for (size_t I = 0; I < Rows.size(); ++I) {
    const TfwAnimSequence *Seq = S.Sequences().GetSequence(static_cast<int32_t>(I));
    SCOPED_TRACE("entry " + std::to_string(I));
    EXPECT_EQ(Seq->FId, Rows[I].Id);
    EXPECT_EQ(Seq->FDirection, Rows[I].Direction);
    ASSERT_EQ(Seq->GetFrameCount(), Rows[I].Count);
    EXPECT_EQ(Seq->GetFrame(0), Rows[I].First);
    TCERect Last = Rows[I].First;
    Last.X += StepX * (Rows[I].Count - 1);
    EXPECT_EQ(Seq->GetFrame(Rows[I].Count - 1), Last);
  }
}

TEST_F(SceneTest, TheAnimationTablesCutTheSheetsInTheirOrder) {
  Start();
  ExpectSequences(*Player,
                  {
                      {7, 0, 1, {0, 748, 40, 44}},    {8, 0, 1, {40, 748, 40, 44}},
                      {1, 0, 1, {80, 748, 40, 44}},   {2, 0, 1, {120, 748, 40, 44}},
                      {3, 0, 1, {160, 748, 40, 44}},  {4, 0, 1, {200, 748, 40, 44}},
                      {5, 0, 1, {240, 748, 40, 44}},  {6, 0, 1, {280, 748, 40, 44}},
                      {10, 1, 8, {0, 1276, 40, 44}},  {11, 2, 8, {0, 1188, 40, 44}},
                      {12, 3, 8, {0, 1232, 40, 44}},  {13, 4, 8, {0, 1144, 40, 44}},
                      {14, 5, 8, {0, 1364, 40, 44}},  {15, 6, 8, {0, 1320, 40, 44}},
                      {16, 7, 8, {0, 1408, 40, 44}},  {9, 8, 8, {0, 1452, 40, 44}},
                  },
                  40);
  ExpectSequences(*Spider,
                  {
                      {5, 0, 1, {0, 864, 36, 36}},    {6, 0, 1, {36, 864, 36, 36}},
                      {7, 0, 1, {72, 864, 36, 36}},   {8, 0, 1, {108, 864, 36, 36}},
                      {1, 0, 1, {144, 864, 36, 36}},  {2, 0, 1, {180, 864, 36, 36}},
                      {3, 0, 1, {216, 864, 36, 36}},  {4, 0, 1, {252, 864, 36, 36}},
                      {15, 0, 8, {0, 1332, 36, 36}},  {16, 0, 8, {0, 1404, 36, 36}},
                      {9, 0, 8, {0, 1440, 36, 36}},   {10, 0, 8, {0, 1296, 36, 36}},
                      {11, 0, 8, {0, 1224, 36, 36}},  {12, 0, 8, {0, 1260, 36, 36}},
                      {13, 0, 8, {0, 1188, 36, 36}},  {14, 0, 8, {0, 1368, 36, 36}},
                  },
                  36);
}

TEST_F(SceneTest, AMissingFloorEndsSetupWithAnInvalidFloatingPointOperation) {
  Engine->SurfaceFiles.erase(FloorFile);
  Screen = Engine->Init(320, 240, 16);
  try {
    SetupScene();
    FAIL() << "set-up went through";
  } catch (const EfwError &E) {
    EXPECT_EQ(E.Message(), "Invalid floating point operation");
  }
}

// ---------------------------------------------------------------------------
// Drawing and overlay

TEST_F(SceneTest, TheFirstFrameDrawsFloorCavemanSpiderAndBorderInThatOrder) {
  Start();
  DrawScene();
  const auto &J = DrawJournal();
  // Ten by ten cells less the hole, then one frame each, then 82 border tiles.
  ASSERT_EQ(J.size(), 96u + 1 + 1 + 82);
  for (size_t I = 0; I < 96; ++I) EXPECT_EQ(J[I].Source, FloorImage) << I;

  // At scroll 0 cell (A, B) lies at (160 - 16 + (B - A) * 16, (A + B) * 8).
  std::set<std::pair<int, int>> Cells, Expected;
  for (size_t I = 0; I < 96; ++I) Cells.insert({J[I].X, J[I].Y});
  for (int A = 0; A <= 9; ++A)
    for (int B = 0; B <= 9; ++B)
      if (!((A == 4 || A == 5) && (B == 4 || B == 5))) Expected.insert({144 + (B - A) * 16, (A + B) * 8});
  EXPECT_EQ(Cells, Expected);
  EXPECT_EQ(J[0].X, 144);
  EXPECT_EQ(J[0].Y, 0);

  const TDrawCall &Cave = J[96];
  EXPECT_EQ(Cave.Source, CavemanImage);
  EXPECT_EQ(Cave.Target, Screen);
  EXPECT_EQ((TCERect{Cave.X, Cave.Y, 0, 0}), (TCERect{140, 36, 0, 0}));
  EXPECT_EQ((TCERect{Cave.SrcX, Cave.SrcY, Cave.W, Cave.H}), (TCERect{280, 748, 40, 44}));

  const TDrawCall &Spi = J[97];
  EXPECT_EQ(Spi.Source, SpiderImage);
  EXPECT_EQ((TCERect{Spi.X, Spi.Y, 0, 0}), (TCERect{174, 80, 0, 0}));
  EXPECT_EQ((TCERect{Spi.SrcX, Spi.SrcY, Spi.W, Spi.H}), (TCERect{0, 1296, 36, 36}));

  EXPECT_EQ(DrawsFrom(Border1Image).size(), 39u);
  EXPECT_EQ(DrawsFrom(Border2Image).size(), 43u);
  EXPECT_EQ(J[98].Source, Border2Image);
  EXPECT_EQ((std::pair<int, int>{J[98].X, J[98].Y}), (std::pair<int, int>{96, -16}));
  EXPECT_EQ(J.back().Source, Border2Image);
  EXPECT_EQ((std::pair<int, int>{J.back().X, J.back().Y}), (std::pair<int, int>{144, 161}));
}

TEST_F(SceneTest, TheOverlayWritesItsEightLinesWhiteAtTheirPlacesAndFreesThem) {
  Start();
  DrawTicks = 7;
  FrameTicks = 4294967295u;  // ticks are shown unsigned
  DrawOverlay();
  struct Line {
    std::string Text;
    int32_t X, Y;
  };
  const std::vector<Line> Expected = {
      {"Draw  7", 10, 200},      {"Frame 4294967295", 10, 215}, {"Map X 0", 80, 200},
      {"Map Y 0", 80, 215},      {"Player X 80", 160, 200},     {"Player Y 80", 160, 215},
      {"Screen X -20", 240, 200}, {"Screen Y 36", 240, 215},
  };
  ASSERT_EQ(Font()->Lines.size(), Expected.size());
  for (size_t I = 0; I < Expected.size(); ++I) {
    const TTextLine &L = Font()->Lines[I];
    EXPECT_EQ(L.Text, Expected[I].Text);
    EXPECT_EQ(L.X, Expected[I].X) << L.Text;
    EXPECT_EQ(L.Y, Expected[I].Y) << L.Text;
    EXPECT_EQ(L.Color, 0xFFFFFFu) << L.Text;
    EXPECT_EQ(L.Target, Screen) << L.Text;
  }
  EXPECT_EQ(Font()->Rendered, 8);
  EXPECT_EQ(Font()->Released, 8);
  EXPECT_EQ(PlayerRect, (TCERect{-20, 36, 40, 44}));
}

TEST_F(SceneTest, TheBodyRunsTheSceneAndItsOverlayOverTheFrame) {
  Engine->TicksPerRead = 1;
  Engine->QuitAfterFrames = 2;
  TGameScene Scene;
  EXPECT_EQ(RunGameBody(GivePreparedEngine, Scene), 0);
  EXPECT_EQ(Engine->FrameCount(), 2u);
  // Each frame: the scene's 180 draws, then the eight overlay lines on top.
  const auto &J = DrawJournal();
  ASSERT_EQ(J.size(), 2u * (180 + 8));
  for (size_t F = 0; F < 2; ++F) {
    EXPECT_EQ(J[F * 188].Source, FloorImage);
    EXPECT_EQ(J[F * 188 + 179].Source, Border2Image);
    // The text surfaces are freed by now: only their places are compared.
    const std::pair<int, int> Places[] = {{10, 200}, {10, 215}, {80, 200}, {80, 215},
                                          {160, 200}, {160, 215}, {240, 200}, {240, 215}};
    for (size_t I = 0; I < 8; ++I)
      EXPECT_EQ((std::pair<int, int>{J[F * 188 + 180 + I].X, J[F * 188 + 180 + I].Y}), Places[I]) << F << " " << I;
  }
  // One tick passes per clock reading: the drawing sits between two readings,
  // and the first frame time runs from the end of set-up over three more.
  ASSERT_EQ(Font()->Lines.size(), 16u);
  EXPECT_EQ(Font()->Lines[0].Text, "Draw  1");
  EXPECT_EQ(Font()->Lines[1].Text, "Frame 3");
  EXPECT_EQ(Font()->Released, 16);
}

// Scene points that note where they run among the engine's calls, and what
// the overlay point is given to show.
class TNotingPoints : public TScenePoints {
public:
  explicit TNotingPoints(TTestEngine *Engine) : FEngine(Engine) {}
  void Setup() override { FEngine->Calls.push_back("Setup"); }
  void Draw() override { FEngine->Calls.push_back("Draw"); }
  bool HasOverlay() override { return true; }
  void Overlay() override {
    FEngine->Calls.push_back("Overlay");
    Shown.push_back({DrawTicks, FrameTicks});
  }
  void Update() override { FEngine->Calls.push_back("Update"); }
  void Move() override { FEngine->Calls.push_back("Move"); }

  std::vector<std::pair<uint32_t, uint32_t>> Shown;  // (Draw, Frame) of each overlay

private:
  TTestEngine *FEngine;
};

TEST_F(SceneTest, OneFrameCallsTheEngineInItsOrder) {
  Engine->TicksPerRead = 1;
  Engine->QuitAfterFrames = 2;
  TNotingPoints Points(Engine);
  EXPECT_EQ(RunGameBody(GivePreparedEngine, Points), 0);

  using Calls = std::vector<std::string>;
#if defined(FW_TARGET_WINDOWS)
  // ShowFrame first waits off the rest of 18 ms since the previous frame
  // (each frame takes 5 ticks here).
  const Calls Show = {"GetTicks", "Delay 13", "Flip screen", "GetTicks"};
#else
  const Calls Show = {"Flip screen", "GetTicks"};
#endif
  Calls Expected = {"Init", "Setup", "GetTicks"};
  for (int F = 0; F < 2; ++F) {
    // The drawing between two clock readings, the overlay's reading, the mark
    // for the next frame time, then the frame shown and the input read.
    Calls Frame = {"GetTicks", "ClearScreen 0", "Draw", "GetTicks", "GetTicks", "Overlay", "GetTicks"};
    Frame.insert(Frame.end(), Show.begin(), Show.end());
    Frame.insert(Frame.end(), {"PumpEvents", "UpdateInput", "Update", "Move"});
    Expected.insert(Expected.end(), Frame.begin(), Frame.end());
  }
  EXPECT_EQ(Engine->Calls, Expected);

  // One tick per reading. The frame time runs from the mark before one frame
  // is shown to the overlay of the next, so it takes in the showing itself:
  // on Windows the wait, which brings it to 18.
#if defined(FW_TARGET_WINDOWS)
  const uint32_t SecondFrame = 18;
#else
  const uint32_t SecondFrame = 4;
#endif
  EXPECT_EQ(Points.Shown, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 3}, {1, SecondFrame}}));
}

TEST_F(SceneTest, WithoutAFloorTheBodyShowsNoFrame) {
  Engine->SurfaceFiles.erase(FloorFile);
  TGameScene Scene;
  EXPECT_EQ(RunGameBody(GivePreparedEngine, Scene), 1);
  EXPECT_EQ(Engine->FrameCount(), 0u);
  EXPECT_EQ(Engine->Count("ClearScreen 0"), 0u);
}

// ---------------------------------------------------------------------------
// Update: the caveman's frames and the spider's script, each on its own timer

TEST_F(SceneTest, TheSpiderWalksItsScriptOneStepPer100Milliseconds) {
  Start();  // the spider's timer starts at tick 0
  Engine->Ticks = 99;
  UpdateScene();
  EXPECT_EQ(Spider->X, 132);
  EXPECT_EQ(Spider->MovementStep(), -1);

  // Sequence, frame and X after each of the 22 steps and the first of the
  // next round, and the part of the sheet then drawn.
  struct Step {
    int Seq, Frame, X, SrcX, SrcY;
  };
  std::vector<Step> Expected;
  for (int F = 0; F < 8; ++F) Expected.push_back({10, F, 130 - 2 * F, 36 * F, 1296});
  Expected.push_back({3, 0, 116, 216, 864});
  Expected.push_back({4, 0, 116, 252, 864});
  Expected.push_back({5, 0, 116, 0, 864});
  for (int F = 0; F < 8; ++F) Expected.push_back({14, F, 118 + 2 * F, 36 * F, 1368});
  Expected.push_back({7, 0, 132, 72, 864});
  Expected.push_back({8, 0, 132, 108, 864});
  Expected.push_back({1, 0, 132, 144, 864});
  Expected.push_back({10, 0, 130, 0, 1296});

  uint32_t T = 100;
  for (size_t I = 0; I < Expected.size(); ++I, T += 100) {
    Engine->Ticks = T;
    UpdateScene();
    Engine->Ticks = T + 99;  // not due again before another 100 ms
    UpdateScene();
    SCOPED_TRACE("step " + std::to_string(I));
    EXPECT_EQ(SequenceId(Spider), Expected[I].Seq);
    EXPECT_EQ(Spider->Frame(), Expected[I].Frame);
    EXPECT_EQ(Spider->X, Expected[I].X);
    EXPECT_EQ(Spider->Y, 100);
    DrawJournal().clear();
    DrawScene();
    auto Draws = DrawsFrom(SpiderImage);
    ASSERT_EQ(Draws.size(), 1u);
    EXPECT_EQ((TCERect{Draws[0].SrcX, Draws[0].SrcY, Draws[0].W, Draws[0].H}),
              (TCERect{Expected[I].SrcX, Expected[I].SrcY, 36, 36}));
  }
}

TEST_F(SceneTest, TheSpiderShowsItsScriptedFrameWhereTheScriptPutsIt) {
  Start();
  for (uint32_t T = 100; T <= 900; T += 100) {
    Engine->Ticks = T;
    UpdateScene();
  }
  // The ninth step is the standing pose 3; the spider stands at X 116.
  DrawJournal().clear();
  DrawScene();
  auto Draws = DrawsFrom(SpiderImage);
  ASSERT_EQ(Draws.size(), 1u);
  EXPECT_EQ((TCERect{Draws[0].SrcX, Draws[0].SrcY, Draws[0].W, Draws[0].H}), (TCERect{216, 864, 36, 36}));
  // World (116, 100) projects to (16, 108); the frame hangs from there.
  EXPECT_EQ((std::pair<int, int>{Draws[0].X, Draws[0].Y}), (std::pair<int, int>{160 + 16 - 18, 108 - 36}));
}

TEST_F(SceneTest, TheCavemanStepsHisWalkingCycleEvery50Milliseconds) {
  Start();
  Hold({KeyRight});
  MovePlayer();
  EXPECT_EQ(SequenceId(Player), 14);
  EXPECT_EQ(Player->Frame(), 0);
  Engine->Ticks = 49;
  UpdateScene();
  EXPECT_EQ(Player->Frame(), 0);
  Engine->Ticks = 50;
  UpdateScene();
  EXPECT_EQ(Player->Frame(), 1);
  EXPECT_EQ(Spider->MovementStep(), -1);  // the spider waits for its own 100 ms
  // Walking on in the same direction keeps the cycle running.
  MovePlayer();
  EXPECT_EQ(SequenceId(Player), 14);
  EXPECT_EQ(Player->Frame(), 1);
}

// ---------------------------------------------------------------------------
// Movement

TEST(Direction, EachSignPairHasItsCode) {
  struct Case {
    int32_t DX, DY;
    uint8_t Code;
  } Cases[] = {{0, 0, 0},  {-2, 0, 1}, {-2, -2, 2}, {0, -2, 3}, {2, -2, 4},
               {2, 0, 5},  {2, 2, 6},  {0, 2, 7},   {-2, 2, 8}, {-7, 3, 8}, {1, -100, 4}};
  for (const auto &C : Cases) EXPECT_EQ(DirectionOf(C.DX, C.DY), C.Code) << C.DX << "," << C.DY;
}

TEST_F(SceneTest, EachHeldDirectionWalksItsCycleAndStopsInItsStandingPose) {
  Start();
  struct Case {
    std::set<int32_t> Keys;
    int32_t DX, DY;
    uint8_t Code;
    int Walking, Standing;
  } Cases[] = {
      {{KeyLeft}, -2, 0, 1, 10, 2},           {{KeyLeft, KeyUp}, -2, -2, 2, 11, 3},
      {{KeyUp}, 0, -2, 3, 12, 4},             {{KeyRight, KeyUp}, 2, -2, 4, 13, 5},
      {{KeyRight}, 2, 0, 5, 14, 6},           {{KeyRight, KeyDown}, 2, 2, 6, 15, 7},
      {{KeyDown}, 0, 2, 7, 16, 8},            {{KeyLeft, KeyDown}, -2, 2, 8, 9, 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE("code " + std::to_string(C.Code));
    Player->SetPosition(1000, 1000, 0);
    Hold(C.Keys);
    MovePlayer();
    EXPECT_EQ(MoveX, C.DX);
    EXPECT_EQ(MoveY, C.DY);
    EXPECT_EQ(Player->X, 1000 + C.DX);
    EXPECT_EQ(Player->Y, 1000 + C.DY);
    EXPECT_EQ(SequenceId(Player), C.Walking);
    EXPECT_EQ(Player->Direction, C.Code);
    Hold({});
    MovePlayer();
    EXPECT_EQ(SequenceId(Player), C.Standing);
    EXPECT_EQ(Player->Direction, 0);
    MovePlayer();
    EXPECT_EQ(SequenceId(Player), C.Standing);
    EXPECT_EQ(Player->X, 1000 + C.DX);
  }
}

TEST_F(SceneTest, OppositeInputsCancelAndStopTheCaveman) {
  Start();
  Hold({KeyRight});
  MovePlayer();
  EXPECT_EQ(SequenceId(Player), 14);
  for (auto Keys : {std::set<int32_t>{KeyLeft, KeyRight}, std::set<int32_t>{KeyUp, KeyDown},
                    std::set<int32_t>{KeyLeft, KeyRight, KeyUp, KeyDown}}) {
    Hold({KeyRight});
    MovePlayer();
    Hold(Keys);
    int32_t X = Player->X, Y = Player->Y;
    MovePlayer();
    EXPECT_EQ(MoveX, 0);
    EXPECT_EQ(MoveY, 0);
    EXPECT_EQ(Player->X, X);
    EXPECT_EQ(Player->Y, Y);
    EXPECT_EQ(SequenceId(Player), 6);
    EXPECT_EQ(Player->Direction, 0);
  }
}

TEST_F(SceneTest, TheOtherBuildsInputCodesMoveNothing) {
  Start();
  for (int32_t Code : OtherBuildsKeys) {
    Hold({Code});
    MovePlayer();
    EXPECT_EQ(Player->X, 80) << Code;
    EXPECT_EQ(Player->Y, 80) << Code;
    EXPECT_EQ(SequenceId(Player), 6) << Code;
  }
}

// Bounds and band on one axis: a step from a coordinate, whether it is made
// and whether the view follows.
struct TBoundCase {
  int32_t From;
  bool Forward;  // toward larger coordinates
  int32_t To;
  int32_t Scroll;  // change of the scroll offset on that axis
};

const TBoundCase BoundCases[] = {
    {80, false, 78, 0},       // leaving the band toward the low edge: not scrolled
    {82, false, 80, 2},       // the step to the band's edge is scrolled
    {78, true, 80, -2},       // coming back into the band is scrolled
    {24, false, 22, 0},       // the last step toward the low bound
    {22, false, 22, 0},       // to 20 is dropped
    {4014, true, 4016, -2},   // the band's high edge is inside
    {4016, true, 4018, 0},
    {4094, true, 4096, 0},    // 4096 is still inside the bounds, but not scrolled
    {4096, true, 4096, 0},    // past 4096 is dropped
};

TEST_F(SceneTest, StepsAlongEitherAxisKeepToTheBoundsAndScrollInsideTheBand) {
  Start();
  // Each axis: its keys and the coordinate and scroll offset it moves; the
  // other axis stays at 1000 and unscrolled.
  struct Axis {
    const char *Name;
    int32_t Back, Forward;
    int32_t TAnimSprite::*Moved, TAnimSprite::*Kept;
    int32_t TWorldView::*Scroll, TWorldView::*Still;
  } Axes[] = {{"X", KeyLeft, KeyRight, &TAnimSprite::X, &TAnimSprite::Y, &TWorldView::ScrollX, &TWorldView::ScrollY},
              {"Y", KeyUp, KeyDown, &TAnimSprite::Y, &TAnimSprite::X, &TWorldView::ScrollY, &TWorldView::ScrollX}};
  for (const auto &A : Axes)
    for (const auto &C : BoundCases) {
      SCOPED_TRACE(std::string(A.Name) + " from " + std::to_string(C.From) + (C.Forward ? " forward" : " back"));
      Player->*A.Moved = C.From;
      Player->*A.Kept = 1000;
      World.ScrollX = World.ScrollY = 0;
      Hold({C.Forward ? A.Forward : A.Back});
      MovePlayer();
      EXPECT_EQ(Player->*A.Moved, C.To);
      EXPECT_EQ(Player->*A.Kept, 1000);
      EXPECT_EQ(World.*A.Scroll, C.Scroll);
      EXPECT_EQ(World.*A.Still, 0);
    }
}

TEST_F(SceneTest, FromTheStartLeftWalksOverAStillFloorToTheBoundAndThenOnTheSpot) {
  Start();
  Hold({KeyLeft});
  TCERect Before = ScreenRect();
  for (int32_t X = 78; X >= 22; X -= 2) {
    MovePlayer();
    ASSERT_EQ(Player->X, X);
  }
  EXPECT_EQ(World.ScrollX, 0);
  // Up and left on the screen: X falls, so both projected coordinates fall.
  EXPECT_LT(ScreenRect().X, Before.X);
  EXPECT_LT(ScreenRect().Y, Before.Y);
  EXPECT_EQ(SequenceId(Player), 10);
  Engine->Ticks = 1000;
  UpdateScene();
  int32_t Frame = Player->Frame();
  size_t Plays = Steps()->Plays.size();
  MovePlayer();  // the step to 20 is dropped: he walks on the spot
  EXPECT_EQ(Player->X, 22);
  EXPECT_EQ(SequenceId(Player), 10);
  EXPECT_EQ(Player->Frame(), Frame);
  EXPECT_EQ(Player->Direction, 1);
  EXPECT_EQ(Steps()->Plays.size(), Plays);  // and makes no footstep
}

TEST_F(SceneTest, AWhollyDroppedStepLeavesAStandingCavemanStanding) {
  Start();
  Player->SetPosition(22, 4096, 0);
  for (auto Keys : {std::set<int32_t>{KeyLeft}, std::set<int32_t>{KeyDown}, std::set<int32_t>{KeyLeft, KeyDown}}) {
    Hold(Keys);
    MovePlayer();
    EXPECT_EQ(Player->X, 22);
    EXPECT_EQ(Player->Y, 4096);
    EXPECT_EQ(SequenceId(Player), 6);
    EXPECT_EQ(Player->Direction, 0);
    EXPECT_TRUE(Steps()->Plays.empty());
  }
}

TEST_F(SceneTest, ADroppedAxisLeavesTheOtherAxisAndItsDirection) {
  Start();
  Player->SetPosition(22, 80, 0);
  Hold({KeyLeft, KeyUp});
  MovePlayer();
  EXPECT_EQ(Player->X, 22);
  EXPECT_EQ(Player->Y, 78);
  EXPECT_EQ(SequenceId(Player), 12);
  EXPECT_EQ(Player->Direction, 3);
  Player->SetPosition(100, 100, 0);
  MovePlayer();
  EXPECT_EQ(SequenceId(Player), 11);
  EXPECT_EQ(Player->Direction, 2);
  EXPECT_EQ(World.ScrollX, 2);
  EXPECT_EQ(World.ScrollY, 2);
}

TEST_F(SceneTest, TheFootstepStartsAtVolume60OnlyWhenItIsNotBusy) {
  Start();
  Hold({KeyRight});
  MovePlayer();
  EXPECT_EQ(Steps()->Plays, (std::vector<int32_t>{60}));
  Steps()->Busy = true;
  MovePlayer();
  MovePlayer();
  EXPECT_EQ(Steps()->Plays.size(), 1u);
  Steps()->Busy = false;
  MovePlayer();
  EXPECT_EQ(Steps()->Plays, (std::vector<int32_t>{60, 60}));
  Hold({});
  MovePlayer();  // standing makes no sound
  EXPECT_EQ(Steps()->Plays.size(), 2u);
}

TEST_F(SceneTest, InsideTheBandTheFloorMovesAgainstTheStepAndTheCavemanKeepsHisPlace) {
  Start();
  Player->SetPosition(1000, 1000, 0);
  struct Axis {
    int32_t Key;
    const char *World, *Map, *Screen;
  } Axes[] = {{KeyRight, "Player X ", "Map X ", "Screen X "}, {KeyDown, "Player Y ", "Map Y ", "Screen Y "}};
  for (const auto &A : Axes) {
    SCOPED_TRACE(A.World);
    Hold({A.Key});
    DrawOverlay();
    for (int Frame = 0; Frame < 5; ++Frame) {
      int W = std::stoi(OverlayValue(A.World)), M = std::stoi(OverlayValue(A.Map));
      std::string S = OverlayValue(A.Screen);
      MovePlayer();
      DrawOverlay();
      EXPECT_EQ(std::stoi(OverlayValue(A.World)), W + 2);
      EXPECT_EQ(std::stoi(OverlayValue(A.Map)), M - 2);
      EXPECT_EQ(OverlayValue(A.Screen), S);
    }
  }
  // The floor has moved under him: the first cell drawn is no longer at (144, 0).
  DrawJournal().clear();
  DrawScene();
  auto Floor = DrawsFrom(FloorImage);
  ASSERT_FALSE(Floor.empty());
  EXPECT_NE((std::pair<int, int>{Floor[0].X, Floor[0].Y}), (std::pair<int, int>{144, 0}));
  auto Cave = DrawsFrom(CavemanImage);
  ASSERT_EQ(Cave.size(), 1u);
  TCERect R = ScreenRect();
  EXPECT_EQ((std::pair<int, int>{Cave[0].X, Cave[0].Y}), (std::pair<int, int>{R.X + 160, R.Y}));
}

// ---------------------------------------------------------------------------
// Missing assets other than the floor: the game goes on without them

TEST_F(SceneTest, EachMissingAssetLeavesTheRestOfTheGameRunning) {
  struct Case {
    const char *File;
  } Cases[] = {{MusicFile}, {FontFile}, {Border1File}, {Border2File}, {CavemanFile}, {SpiderFile}, {StepsFile}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.File);
    TearDown();
    SetUp();
    Engine->SurfaceFiles.erase(C.File);
    Engine->SoundFiles.erase(C.File);
    Engine->MusicFiles.erase(C.File);
    Engine->FontFiles.erase(C.File);
    const std::string Missing = C.File;
    Start();

    EXPECT_EQ(Music == nullptr, Missing == MusicFile);
    EXPECT_EQ(OverlayFont == nullptr, Missing == FontFile);
    EXPECT_EQ(StepsSound == nullptr, Missing == StepsFile);
    TGameScene Points;
    EXPECT_EQ(Points.HasOverlay(), Missing != FontFile);

    // A few frames of walking right, in the order of the loop.
    Hold({KeyRight});
    for (int F = 0; F < 3; ++F) {
      Engine->Ticks = 100u * (F + 1);
      DrawJournal().clear();
      DrawScene();
      if (Points.HasOverlay()) DrawOverlay();
      UpdateScene();
      MovePlayer();
    }
    EXPECT_EQ(Player->X, 86);
    EXPECT_EQ(Spider->X, 126);
    if (Missing == FontFile) {
      EXPECT_EQ(PlayerRect, (TCERect{0, 0, 319, 159}));
    }

    // Only the missing image's draws are gone.
    struct Image {
      TfwCESurface *Surface;
      const char *File;
      size_t Draws;
    } Images[] = {{FloorImage, FloorFile, 96},  {CavemanImage, CavemanFile, 1}, {SpiderImage, SpiderFile, 1},
                  {Border1Image, Border1File, 39}, {Border2Image, Border2File, 43}};
    for (const auto &I : Images) {
      ASSERT_NE(I.Surface, nullptr);
      EXPECT_EQ(DrawsFrom(I.Surface).size(), Missing == I.File ? 0 : I.Draws) << I.File;
    }
  }
}

}  // namespace
