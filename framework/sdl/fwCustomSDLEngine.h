// The SDL 1.2 back end: every abstract resource of fwCustomEngine on SDL,
// SDL_image, SDL_mixer and SDL_ttf, the keyboard input states of the Pandora
// and Windows builds, and the SDL engine the platform engines derive from.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_mixer.h"
#include "SDL_ttf.h"

#include "fwCustomEngine.h"

// ---------------------------------------------------------------------------
// The three conversions every SDL call of the back end goes through.

// Conversion 1: a zero-terminated copy of at most the first 255 characters of
// a text, living for the one SDL call. Log lines show the string itself, whole.
class TfwSDLText {
public:
  static constexpr size_t MaxLength = 255;
  explicit TfwSDLText(const std::string &Text);
  const char *c_str() const { return FBuffer; }
  operator const char *() const { return FBuffer; }

private:
  char FBuffer[MaxLength + 1];
};

// Conversion 2: 0xRRGGBB split into red (bits 16-23), green (8-15) and blue
// (0-7); bits 24-31 take no part.
void fwSplitColor(uint32_t Color, uint8_t &R, uint8_t &G, uint8_t &B);
// The same split as an SDL_Color whose fourth byte is 255 (SDL_ttf colours).
SDL_Color fwSDLColor(uint32_t Color);

// Conversion 3: the low 16 bits of each field: x, y signed, w, h unsigned.
SDL_Rect fwSDLRect(const TCERect &Rect);

// ---------------------------------------------------------------------------
// Pixel routines. Nothing happens (0 is read) for no surface, a
// position outside 0..w-1, 0..h-1, or a format of other than 1 to 4 bytes per
// pixel. A surface that SDL_MUSTLOCK says must be locked is locked around the
// access; when the lock fails nothing is touched (0 is read).

void PutSurfacePixel(SDL_Surface *S, int32_t X, int32_t Y, uint32_t Pixel);
uint32_t GetSurfacePixel(SDL_Surface *S, int32_t X, int32_t Y);

// ---------------------------------------------------------------------------
// Resources

// An image, a rendered text or the screen: one owned SDL surface, or none.
class TfwSDLSurface : public TfwCESurface {
public:
  // Owns ASurface from now on (none: an empty object).
  explicit TfwSDLSurface(SDL_Surface *ASurface = nullptr);
  // Unloads: frees the SDL surface exactly once.
  ~TfwSDLSurface() override;

  // ColorKey 0xRRGGBB; only the whole value 0 means no key.
  bool LoadFromFile(const std::string &FileName, int32_t ColorKey) override;
  void Unload() override;
  int32_t GetHeight() override;
  int32_t GetWidth() override;
  void Draw(TfwCESurface *Target, const TCERect &DestRect) override;
  void DrawRect(TfwCESurface *Target, const TCERect &SrcRect, const TCERect &DestRect) override;
  void DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) override;
  void DrawAtSize(TfwCESurface *Target, int32_t X, int32_t Y, int32_t W, int32_t H) override;
  void DrawPart(TfwCESurface *Target, int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY, int32_t W,
                int32_t H) override;
  bool IsValid() override;
  void SetColorKey(uint8_t R, uint8_t G, uint8_t B) override;
  bool SetAlpha(uint8_t Alpha) override;
  uint32_t GetPixel(int32_t X, int32_t Y) override;
  void PutPixel(int32_t X, int32_t Y, uint8_t R, uint8_t G, uint8_t B) override;
  void SetClipRect(const TCERect &Rect) override;
  void FillRect(const TCERect *Rect, uint8_t R, uint8_t G, uint8_t B) override;
  void UpdateRect(int32_t X, int32_t Y, int32_t W, int32_t H) override;

  // The SDL surface held (not handed over), or none.
  SDL_Surface *SDLSurface() const { return FSurface; }

protected:
  friend class TfwCustomSDLEngine;
  SDL_Surface *FSurface;
};

// One TrueType font at one point size.
class TfwSDLTTFont : public TfwCEFont {
public:
  TfwSDLTTFont();
  ~TfwSDLTTFont() override;

  // Size is the point size. Initialises SDL_ttf on first use; logs nothing.
  bool LoadFromFile(const std::string &FileName, int32_t Size) override;
  void Unload() override;
  TfwCESurface *RenderText(const std::string &Text, uint32_t Color) override;
  TfwCESurface *RenderTextShaded(const std::string &Text, uint32_t Color, uint32_t BackColor) override;
  int32_t TextWidth(const std::string &Text) override;

  TTF_Font *SDLFont() const { return FFont; }

protected:
  TTF_Font *FFont;
};

// SDL 1.2's audio converter (SDL_BuildAudioCVT, which Mix_LoadWAV_RW calls
// when a sample's format differs from the device's) adds its filters to a
// table of 10 slots, the last kept for the terminating null, with no bound
// check, and its channel and rate doubling loops never end on 0 channels or
// a rate of 0. fwSDLAudioCVTFilters counts the filters it would add for a
// conversion, in its order and with its integer types, and stops counting
// once past the table: a result above fwSDLAudioCVTMaxFilters means SDL would
// write past the table or never return, -1 that SDL refuses the conversion
// itself.
constexpr int fwSDLAudioCVTMaxFilters = 9;
int fwSDLAudioCVTFilters(Uint16 SrcFormat, Uint8 SrcChannels, int SrcRate, Uint16 DstFormat, Uint8 DstChannels,
                         int DstRate);

// A sample played on a free mixer channel; counts as playing for at least
// Duration ms after each accepted start. Reads the clock through GetEngine().
class TfwSDLSound : public TfwCESound {
public:
  explicit TfwSDLSound(uint32_t Duration);
  ~TfwSDLSound() override;

  bool LoadFromFile(const std::string &FileName, int32_t Param) override;
  void Unload() override;
  bool IsPlaying() override;
  bool Play(int32_t Volume) override;

  uint32_t Duration() const { return FDuration; }
  uint32_t StartTicks() const { return FStartTicks; }
  int32_t Channel() const { return FChannel; }
  Mix_Chunk *Chunk() const { return FChunk; }

protected:
  uint32_t FDuration;
  uint32_t FStartTicks;
  int32_t FChannel;
  Mix_Chunk *FChunk;
};

// A music piece on SDL_mixer's one music stream.
class TfwSDLMusic : public TfwCEMusic {
public:
  TfwSDLMusic();
  // Unloads: with a piece held, halts whatever music plays and frees it.
  ~TfwSDLMusic() override;

  bool LoadFromFile(const std::string &FileName, int32_t Param) override;
  void Unload() override;
  // Whether the mixer's music stream plays anything, whoever started it.
  bool IsPlaying() override;
  // Volume < 0 keeps the music volume. False while any music plays.
  bool Play(int32_t Volume, bool Loop, int32_t FadeInMs) override;
  bool Stop(int32_t FadeOutMs) override;

  Mix_Music *SDLMusic() const { return FMusic; }

protected:
  Mix_Music *FMusic;
};

// ---------------------------------------------------------------------------
// Keyboard input states: the input code is the SDL key symbol.
// The Caanoo build has its joystick class of the same name instead.

#if !defined(FW_TARGET_CAANOO)
class TfwSDLInputStates : public TfwCEInputStates {
public:
  TfwSDLInputStates();

  void Update() override;
  // False for a code outside 0..NumKeys-1; Reserved is not read.
  bool IsKeyDown(int32_t Code, int32_t Reserved) override;

  int32_t NumKeys() const { return FNumKeys; }

protected:
  int32_t FNumKeys = 0;
  Uint8 *FKeyStates = nullptr;
};
#endif

// ---------------------------------------------------------------------------
// The SDL engine. The platform engines supply CreateInputStates,
// Init, UpdateInput and QuitRequested.

// What a platform Init passes to the shared start-up sequence. Each line, when
// set, is logged after its step succeeds (the Caanoo engine's extra lines).
struct TfwSDLInitLines {
  const char *SDLStarted = nullptr;         // after SDL_Init succeeded
  const char *BeforeInputStates = nullptr;  // before CreateInputStates
  const char *AfterInputStates = nullptr;   // after CreateInputStates
  const char *AudioOpened = nullptr;        // after Mix_OpenAudio succeeded
  const char *VideoInfoRead = nullptr;      // after SDL_GetVideoInfo gave info
  const char *VideoModeSet = nullptr;       // after SDL_SetVideoMode gave a screen
};

struct TfwSDLInitSteps {
  uint32_t SDLInitFlags;          // SDL_Init's mask
  uint32_t VideoFlags;            // SDL_SetVideoMode's flags
  void (*QuitProc)();             // the platform's QuitSDL, registered at exit
  void (*MusicFinishedHook)();    // the platform's hook for Mix_HookMusicFinished
  TfwSDLInitLines Lines;          // extra log lines; none by default
};

class TfwCustomSDLEngine : public TfwCEEngineLayer {
public:
  // Passes both flags to TfwCEEngineLayer; installs the process's quit
  // signal handlers (once, before any SDL_Init).
  TfwCustomSDLEngine(bool Flag1, bool ShowCursor);
  // SDL_Quit, then the base destructor (releases InputStates). FScreen is not
  // released.
  ~TfwCustomSDLEngine() override;

  void Flip(TfwCESurface *Surface) override;
  TfwCESurface *DoLoadSurface(const std::string &FileName, int32_t ColorKey) override;
  TfwCESound *DoLoadSound(const std::string &FileName, int32_t Duration) override;
  TfwCEMusic *DoLoadMusic(const std::string &FileName) override;
  TfwCEFont *DoLoadFont(const std::string &FileName, int32_t Size) override;
  // SDL_PumpEvents; raises the quit request once a quit signal has come.
  void PumpEvents() override;
  uint32_t GetTicks() override;
  void Delay(uint32_t Ms) override;
  // Surface must be a TfwSDLSurface (else EInvalidCast); 0 without an SDL surface.
  uint32_t MapColor(TfwCESurface *Surface, uint8_t R, uint8_t G, uint8_t B) override;
  void ClearScreen(uint32_t Color) override;
  void SetMusicVolume(int32_t Volume) override;
  void SetSoundVolume(int32_t Volume) override;
  void MusicFinished() override;

  TfwSDLSurface *Screen() const { return FScreen; }
  const SDL_VideoInfo *VideoInfo() const { return FVideoInfo; }
  uint32_t VideoFlags() const { return FVideoFlags; }
  bool QuitFlag() const { return FQuitRequested; }

  // Whether SIGINT, SIGTERM or SIGHUP (on Windows also Ctrl+Break or a
  // console close, log-off or shut-down event) has reached the process since
  // the handlers were installed (or since ClearSignalQuit).
  static bool SignalQuitPending();
  static void ClearSignalQuit();

protected:
  // Raises the quit request when a quit signal has come; the platform
  // engines' QuitRequested call it too, so a signal that cut start-up short
  // is seen before the first frame.
  void TakeQuitSignal();

  // The whole start-up sequence of the platform engines, in order:
  // StartSDL, MakeInputStates, OpenAudio, ReadVideoInfo, OpenScreen.
  // Answers the screen, or none.
  TfwCESurface *InitSDL(int32_t Width, int32_t Height, const TfwSDLInitSteps &Steps);

  // The steps, each usable on its own; each OkLine (none: no line) is logged
  // once its step has succeeded.
  // False when SDL does not start; the at-exit procedure is registered only
  // when it does.
  bool StartSDL(uint32_t Flags, void (*QuitProc)(), const char *OkLine = nullptr);
  // Replaces the input states, between the two lines.
  void MakeInputStates(const char *BeforeLine = nullptr, const char *AfterLine = nullptr);
  // False without an audio device; the volumes and the hook are then left
  // unset, and start-up goes on without sound.
  bool OpenAudio(void (*MusicFinishedHook)(), const char *OkLine = nullptr);
  // The video information is kept but never read; its absence is logged and
  // passed over.
  void ReadVideoInfo(const char *OkLine = nullptr);
  // The screen is always 16 bits deep, whatever the platform's Init was asked
  // for. Answers the screen, or none (logged) when the video mode fails.
  TfwCESurface *OpenScreen(int32_t Width, int32_t Height, uint32_t Flags,
                           const char *OkLine = nullptr);

  bool FQuitRequested;
  TfwSDLSurface *FScreen;
  const SDL_VideoInfo *FVideoInfo;
  uint32_t FVideoFlags;
};

// The body every platform's MusicFinishedHook forwards to: MusicFinished of
// the global engine, nothing when there is none.
void fwForwardMusicFinished();
