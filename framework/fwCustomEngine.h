// The abstract engine layer: resources, input states, the engine and the one
// global engine object. The SDL back end implements it; the game talks only to it.
#pragma once

#include <cstdint>
#include <string>

#include "fwObject.h"
#include "fwObjectlist.h"

struct TCERect {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t W = 0;
  int32_t H = 0;
};

inline bool operator==(const TCERect &A, const TCERect &B) {
  return A.X == B.X && A.Y == B.Y && A.W == B.W && A.H == B.H;
}

// ---------------------------------------------------------------------------
// Resources

class TfwCEObject : public TfwObject {};

class TfwCELoadable : public TfwCEObject {
public:
  TfwCELoadable();
  ~TfwCELoadable() override;

  // Param is the colour key (0xRRGGBB, 0 = none) for surfaces and the point size
  // for fonts; sounds and music ignore it.
  virtual bool LoadFromFile(const std::string &FileName, int32_t Param) = 0;
  // Must tolerate being called on an object that is already unloaded.
  virtual void Unload();

  bool Loaded() const { return FLoaded; }

protected:
  bool FLoaded;
  int32_t FReserved;
  std::string FReservedText;
};

class TfwCESurface;

class TfwCEDrawable : public TfwCELoadable {
public:
  ~TfwCEDrawable() override;
  void Unload() override;

  virtual int32_t GetHeight() = 0;
  virtual int32_t GetWidth() = 0;
  virtual void Draw(TfwCESurface *Target, const TCERect &DestRect) = 0;
  virtual void DrawRect(TfwCESurface *Target, const TCERect &SrcRect, const TCERect &DestRect) = 0;
  virtual void DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) = 0;
  // W and H only become the destination's size; the picture is not scaled.
  virtual void DrawAtSize(TfwCESurface *Target, int32_t X, int32_t Y, int32_t W, int32_t H) = 0;
  virtual void DrawPart(TfwCESurface *Target, int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY,
                        int32_t W, int32_t H) = 0;
};

class TfwCESurface : public TfwCEDrawable {
public:
  virtual bool IsValid() = 0;
  virtual void SetColorKey(uint8_t R, uint8_t G, uint8_t B) = 0;
  // True when the surface-wide opacity was set; surfaces without it say false.
  virtual bool SetAlpha(uint8_t Alpha);
  // The raw pixel value in the surface's own format.
  virtual uint32_t GetPixel(int32_t X, int32_t Y) = 0;
  virtual void PutPixel(int32_t X, int32_t Y, uint8_t R, uint8_t G, uint8_t B) = 0;
  virtual void SetClipRect(const TCERect &Rect) = 0;
  // Rect null fills the whole surface.
  virtual void FillRect(const TCERect *Rect, uint8_t R, uint8_t G, uint8_t B) = 0;
  virtual void UpdateRect(int32_t X, int32_t Y, int32_t W, int32_t H) = 0;
};

class TfwCEFont : public TfwCELoadable {
public:
  // The caller owns the surface returned; null on failure.
  virtual TfwCESurface *RenderText(const std::string &Text, uint32_t Color) = 0;
  virtual TfwCESurface *RenderTextShaded(const std::string &Text, uint32_t Color, uint32_t BackColor) = 0;
  virtual int32_t TextWidth(const std::string &Text) = 0;

  // Renders, draws and frees in one call; draws nothing when rendering fails.
  void DrawText(TfwCESurface *Target, int32_t X, int32_t Y, const std::string &Text, uint32_t Color);
};

class TfwCESound : public TfwCELoadable {
public:
  virtual bool IsPlaying() = 0;
  virtual bool Play(int32_t Volume) = 0;
};

class TfwCEMusic : public TfwCELoadable {
public:
  virtual bool IsPlaying() = 0;
  virtual bool Play(int32_t Volume, bool Loop, int32_t FadeInMs) = 0;
  virtual bool Stop(int32_t FadeOutMs) = 0;
};

// ---------------------------------------------------------------------------
// Input

class TfwCEInputStates;
class TfwCEInputState;

class TfwCESensorInput : public TfwObject {
public:
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsActive() = 0;
  // Called on every sensor before its activity is asked.
  void Poll() {}

protected:
  int32_t FCode = 0;
  uint8_t FFlags = 0;
};

class TfwCEInputState : public TfwObject {
public:
  TfwCEInputState();
  ~TfwCEInputState() override;

  // Takes ownership of the sensor.
  void AddSensor(TfwCESensorInput *Sensor);
  bool AnySensorActive();
  // Answers the latch and clears it.
  bool WasPressed();
  virtual void Reset();
  virtual void Update();

  TfwCEInputStates *Owner() const { return FOwner; }
  int32_t HoldCount() const { return FHoldCount; }
  bool Pressed() const { return FPressed; }
  bool Active() const { return FActive; }
  uint32_t PressTicks() const { return FPressTicks; }

private:
  friend class TfwCEInputStates;
  TfwCEInputStates *FOwner = nullptr;
  TfwObjectList *FSensors = nullptr;
  std::string FName;
  std::string FDescription;
  int32_t FHoldCount = 0;
  bool FPressed = false;
  bool FActive = false;
  uint32_t FPressTicks = 0;
};

class TfwCEInputStates : public TfwObject {
public:
  TfwCEInputStates();
  ~TfwCEInputStates() override;

  // Takes ownership of State; null gives null.
  TfwCEInputState *AddState(TfwCEInputState *State);
  virtual void Reset();
  virtual void Update();
  virtual bool AnyPressed();
  // True while the input named by Code is down. Reserved is never read.
  virtual bool IsKeyDown(int32_t Code, int32_t Reserved);

  int32_t StateCount() const { return FStates ? FStates->Count() : 0; }

protected:
  TfwObjectList *FStates = nullptr;
};

// ---------------------------------------------------------------------------
// The engine

class TfwCEEngineLayer : public TfwObject {
public:
  TfwCEEngineLayer(bool Flag1, bool ShowCursor);
  ~TfwCEEngineLayer() override;

  virtual void Flip(TfwCESurface *Surface) = 0;
  virtual TfwCESurface *DoLoadSurface(const std::string &FileName, int32_t ColorKey) = 0;
  virtual TfwCESound *DoLoadSound(const std::string &FileName, int32_t Duration) = 0;
  virtual TfwCEMusic *DoLoadMusic(const std::string &FileName) = 0;
  virtual TfwCEFont *DoLoadFont(const std::string &FileName, int32_t Size) = 0;
  virtual TfwCEInputStates *CreateInputStates() = 0;
  // The screen, or null when it cannot be opened.
  virtual TfwCESurface *Init(int32_t Width, int32_t Height, int32_t Bpp) = 0;
  virtual void PumpEvents() = 0;
  virtual uint32_t GetTicks() = 0;
  virtual void Delay(uint32_t Ms) = 0;
  virtual TfwCEInputState *AddInputState(TfwCEInputState *State);
  virtual void UpdateInput();
  virtual bool AnyInputPressed();
  virtual bool QuitRequested();
  virtual uint32_t MapColor(TfwCESurface *Surface, uint8_t R, uint8_t G, uint8_t B) = 0;
  // Color is a pixel value of the screen's format (0 is black).
  virtual void ClearScreen(uint32_t Color) = 0;
  virtual void SetMusicVolume(int32_t Volume) = 0;
  virtual void SetSoundVolume(int32_t Volume) = 0;
  virtual void MusicFinished();

  // Presents the finished frame; the Boolean is not read.
  void ShowFrame(TfwCESurface *Surface, bool Wait);
#if defined(FW_TARGET_WINDOWS)
  uint32_t ElapsedSinceLastFrame();
#endif

  TfwCESurface *LoadSurface(const std::string &FileName, int32_t ColorKey) {
    return DoLoadSurface(FileName, ColorKey);
  }
  TfwCESound *LoadSound(const std::string &FileName, int32_t Duration) {
    return DoLoadSound(FileName, Duration);
  }
  TfwCEMusic *LoadMusic(const std::string &FileName) { return DoLoadMusic(FileName); }
  TfwCEFont *LoadFont(const std::string &FileName, int32_t Size) { return DoLoadFont(FileName, Size); }

  uint32_t FrameCount() const { return FFrameCount; }
  uint32_t LastFrameTicks() const { return FLastFrameTicks; }
  bool ShowCursorFlag() const { return FShowCursor; }

  // Owned; created by the platform's Init.
  TfwCEInputStates *InputStates = nullptr;

protected:
  int32_t FReserved1;
  bool FFlag1;
  bool FShowCursor;
  uint32_t FLastFrameTicks;
  uint32_t FFrameCount;
  int32_t FReserved2;
};

TfwCEEngineLayer *GetEngine();
// The engine held before is neither destroyed nor told.
void SetEngine(TfwCEEngineLayer *Engine);

// Module start-up and shut-down of the global engine.
void fwCustomEngineStartup();
void fwCustomEngineShutdown();

// At-exit procedures: run once each, the latest registered first, when the
// program ends and before the global engine and the log are released.
void fwAddExitProc(void (*Proc)());
void fwRunExitProcs();

// Runs a program body inside the framework's start-up and shut-down order:
// logger, global engine, body, at-exit procedures, engine release, log close.
// Returns the process's exit status.
int fwRunProgram(int (*Body)());
