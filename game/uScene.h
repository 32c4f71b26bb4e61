// The scene: its assets, the caveman and the spider with their animation
// tables, the spider's walking script, the world view with its floor, and the
// drawing, overlay and update of every frame.
#pragma once

#include "fwCustomEngine.h"
#include "uGameLoop.h"
#include "uSprites.h"
#include "uWorldData.h"

// Program-wide state of the scene, set up once and never released. A surface
// that did not load is an empty surface; the sound, music and font are null.
extern TfwCESurface *FloorImage;
extern TfwCESurface *Border1Image;
extern TfwCESurface *Border2Image;
extern TfwCESurface *CavemanImage;
extern TfwCESurface *SpiderImage;
extern TfwCESound *StepsSound;
extern TfwCEMusic *Music;
extern TfwCEFont *OverlayFont;
extern TWorldView World;
extern TAnimSprite *Player;
extern TAnimSprite *Spider;
extern TSpriteMovement *SpiderMovement;
// The caveman's frame as last shown by the overlay, without the drawing offset.
extern TCERect PlayerRect;

// Asset files, relative to the working directory.
extern const char *const MusicFile;
extern const char *const FontFile;
extern const char *const FloorFile;
extern const char *const Border1File;
extern const char *const Border2File;
extern const char *const CavemanFile;
extern const char *const SpiderFile;
extern const char *const StepsFile;

void SetupScene();
void DrawScene();
// Only while OverlayFont exists.
void DrawOverlay();
void UpdateScene();

// The scene plugged into the program body.
class TGameScene : public TScenePoints {
public:
  void Setup() override { SetupScene(); }
  void Draw() override { DrawScene(); }
  bool HasOverlay() override { return OverlayFont != nullptr; }
  void Overlay() override { DrawOverlay(); }
  void Update() override { UpdateScene(); }
  void Move() override;
};
