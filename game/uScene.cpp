/*
 * Loads the scene's assets, builds the caveman, the spider with its script and the world view,
 * then draws and advances them frame by frame. SetupScene must come first, because the other
 * functions follow the global pointers it fills without checking them. In DrawScene the order of
 * calls decides what covers what: floor, caveman, spider, border. Both figures and the floor are
 * projected through the shared World, so one scroll moves them together.
 */
#include "uScene.h"

#include <string>

#include "fwLogging.h"
#include "uBorder.h"
#include "uPlayer.h"

TfwCESurface *FloorImage = nullptr;
TfwCESurface *Border1Image = nullptr;
TfwCESurface *Border2Image = nullptr;
TfwCESurface *CavemanImage = nullptr;
TfwCESurface *SpiderImage = nullptr;
TfwCESound *StepsSound = nullptr;
TfwCEMusic *Music = nullptr;
TfwCEFont *OverlayFont = nullptr;
TWorldView World;
TAnimSprite *Player = nullptr;
TAnimSprite *Spider = nullptr;
TSpriteMovement *SpiderMovement = nullptr;
TCERect PlayerRect;

const char *const MusicFile = "data/music/prologue.mp3";
const char *const FontFile = "data/font/arial.ttf";
const char *const FloorFile = "data/images/floor1.bmp";
const char *const Border1File = "data/images/broder01.bmp";
const char *const Border2File = "data/images/broder02.bmp";
const char *const CavemanFile = "data/images/caveman.bmp";
const char *const SpiderFile = "data/images/red_spider_all.bmp";
const char *const StepsFile = "data/sound/steps.wav";

namespace {

const int32_t Magenta = 0xFF00FF;
const int32_t StepsBusyMs = 250;
const int32_t MusicVolume = 20;
const int32_t FontPoints = 14;
const uint32_t White = 0xFFFFFF;
// World points that project to x 0 land on the middle column of the screen.
const int32_t DrawOffsetX = 160;

// Frames of a sequence lie side by side, so the first corner and a count describe them: the
// caveman's id 10 starts at 0, 1276 and its eight frames run from X 0 to 280 in steps of 40.
struct TSequenceRow {
  uint8_t Id;
  uint8_t Direction;
  int32_t X, Y, Count;
};

// Standing poses 1 to 8 (direction 0), then the walking cycles, which carry
// their direction code.
const TSequenceRow CavemanSequences[] = {
    {7, 0, 0, 748, 1},    {8, 0, 40, 748, 1},   {1, 0, 80, 748, 1},   {2, 0, 120, 748, 1},
    {3, 0, 160, 748, 1},  {4, 0, 200, 748, 1},  {5, 0, 240, 748, 1},  {6, 0, 280, 748, 1},
    {10, 1, 0, 1276, 8},  {11, 2, 0, 1188, 8},  {12, 3, 0, 1232, 8},  {13, 4, 0, 1144, 8},
    {14, 5, 0, 1364, 8},  {15, 6, 0, 1320, 8},  {16, 7, 0, 1408, 8},  {9, 8, 0, 1452, 8},
};
const int32_t CavemanFrameW = 40, CavemanFrameH = 44;

const TSequenceRow SpiderSequences[] = {
    {5, 0, 0, 864, 1},    {6, 0, 36, 864, 1},   {7, 0, 72, 864, 1},   {8, 0, 108, 864, 1},
    {1, 0, 144, 864, 1},  {2, 0, 180, 864, 1},  {3, 0, 216, 864, 1},  {4, 0, 252, 864, 1},
    {15, 0, 0, 1332, 8},  {16, 0, 0, 1404, 8},  {9, 0, 0, 1440, 8},   {10, 0, 0, 1296, 8},
    {11, 0, 0, 1224, 8},  {12, 0, 0, 1260, 8},  {13, 0, 0, 1188, 8},  {14, 0, 0, 1368, 8},
};
const int32_t SpiderFrameW = 36, SpiderFrameH = 36;

// Ids and directions must match WalkingSequenceOf: direction 1 walks with id 10, direction 8 with
// id 9. SetSequence copies a row's direction into the sprite, so Player->Direction is 0 in a
// standing pose.
void AddCavemanSequences(TAnimSprite &Sprite) {
  for (const TSequenceRow &R : CavemanSequences) {
    if (R.Direction == 0)
      Sprite.AddSequence(R.Id, R.X, R.Y, CavemanFrameW, CavemanFrameH, R.Count, CavemanFrameW, 0);
    else
      Sprite.AddDirSequence(R.Id, R.Direction, R.X, R.Y, CavemanFrameW, CavemanFrameH, R.Count,
                            CavemanFrameW, 0);
  }
}

void AddSpiderSequences(TAnimSprite &Sprite) {
  for (const TSequenceRow &R : SpiderSequences)
    Sprite.AddSequence(R.Id, R.X, R.Y, SpiderFrameW, SpiderFrameH, R.Count, SpiderFrameW, 0);
}

// Eight steps left with the walking cycle, three poses, eight steps back to
// the right, three poses: 22 steps, then round again.
void AddSpiderScript(TSpriteMovement &Script) {
  // The two walks must cancel out: eight steps of -2 take the spider from X 132 to 116, and eight
  // of +2 bring it back. With unequal runs it would drift further each round.
  Script.AddSteps(10, 0, 7, -2, 0);
  Script.AddStep(3, 0, 0, 0);
  Script.AddStep(4, 0, 0, 0);
  Script.AddStep(5, 0, 0, 0);
  Script.AddSteps(14, 0, 7, 2, 0);
  Script.AddStep(7, 0, 0, 0);
  Script.AddStep(8, 0, 0, 0);
  Script.AddStep(1, 0, 0, 0);
}

void OverlayLine(int32_t X, int32_t Y, const char *Label, const std::string &Value) {
  OverlayFont->DrawText(Screen, X, Y, Label + Value, White);
}

}  // namespace

void SetupScene() {
  Log("load resource");
  Music = GetEngine()->LoadMusic(MusicFile);
  if (Music) Music->Play(MusicVolume, true, 0);
  OverlayFont = GetEngine()->LoadFont(FontFile, FontPoints);
  FloorImage = GetEngine()->LoadSurface(FloorFile, Magenta);
  Border1Image = GetEngine()->LoadSurface(Border1File, Magenta);
  Border2Image = GetEngine()->LoadSurface(Border2File, Magenta);
  CavemanImage = GetEngine()->LoadSurface(CavemanFile, Magenta);
  SpiderImage = GetEngine()->LoadSurface(SpiderFile, Magenta);
  StepsSound = GetEngine()->LoadSound(StepsFile, StepsBusyMs);

  // The constructor reads the surface's size, so the images have to be loaded by now.
  Player = new TAnimSprite(CavemanImage);
  AddCavemanSequences(*Player);
  Player->SetSequence(6);

  Spider = new TAnimSprite(SpiderImage);
  AddSpiderSequences(*Spider);
  Spider->SetSequence(10);
  // Paces the script too, since Apply uses the same timer: 22 steps at 100 ms make a round of at
  // least 2.2 seconds.
  Spider->SetFrameDelay(100);

  SpiderMovement = new TSpriteMovement();
  AddSpiderScript(*SpiderMovement);

  PlayerRect = TCERect{0, 0, 319, 159};

  Log("init world map");
  // A missing floor gives a 0 by 0 tile, and this raises the error that ends
  // the program before its first frame.
  InitWorldView(World, 320, 240, FloorImage->GetWidth(), FloorImage->GetHeight());
  World.Tiles[0] = nullptr;
  // InitWorldView has given the cells tile 1, so this one surface covers the floor; the holes
  // below must come after that fill.
  World.Tiles[1] = FloorImage;
  // A hole of four cells: tile 0 draws nothing, so the black screen shows.
  World.Map->GetCell(4, 4).Tile = 0;
  World.Map->GetCell(4, 5).Tile = 0;
  World.Map->GetCell(5, 5).Tile = 0;
  World.Map->GetCell(5, 4).Tile = 0;
  ScrollView(World, 0, 0);

  Player->SetPosition(80, 80, 0);
  Spider->SetPosition(132, 100, 0);
}

void DrawScene() {
  // Tiles are placed by their left edge, figures by their middle, so the floor starts half a tile
  // further left to line up with them.
  DrawMap(Screen, World, 9, 9, DrawOffsetX - World.HalfTileWidth, 0);
  Player->Draw(World, Screen, DrawOffsetX, 0);
  Spider->Draw(World, Screen, DrawOffsetX, 0);
  DrawBorder(Screen, Border1Image, Border2Image, DrawOffsetX, -16);
}

void DrawOverlay() {
  OverlayLine(10, 200, "Draw  ", std::to_string(DrawTicks));
  OverlayLine(10, 215, "Frame ", std::to_string(FrameTicks));
  OverlayLine(80, 200, "Map X ", std::to_string(World.ScrollX));
  OverlayLine(80, 215, "Map Y ", std::to_string(World.ScrollY));
  OverlayLine(160, 200, "Player X ", std::to_string(Player->X));
  OverlayLine(160, 215, "Player Y ", std::to_string(Player->Y));
  // Must precede the last two lines, which show its result. At the start they give X -20 (0 less
  // half of 40), while Draw puts the frame at 140.
  Player->GetScreenRect(World, PlayerRect);
  OverlayLine(240, 200, "Screen X ", std::to_string(PlayerRect.X));
  OverlayLine(240, 215, "Screen Y ", std::to_string(PlayerRect.Y));
}

// The spider gets no NextFrame: that would restart the timer Apply waits for, and the script would
// stand still.
void UpdateScene() {
  Player->NextFrame(true);
  SpiderMovement->Apply(Spider);
}

void TGameScene::Move() { MovePlayer(); }
