// Test doubles for the abstract engine layer: an engine with a settable clock
// that journals its calls, a surface that records what is drawn onto it, and
// input states whose keys a test holds down.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fwCustomEngine.h"

struct TDrawCall {
  std::string Kind;  // "DrawAt" or "DrawPart"
  const TfwCESurface *Source = nullptr;
  const TfwCESurface *Target = nullptr;
  int32_t X = 0, Y = 0, SrcX = 0, SrcY = 0, W = 0, H = 0;
};

// Every TTestSurface appends its draws to one shared journal, so a test sees
// the order of draws across surfaces.
inline std::vector<TDrawCall> &DrawJournal() {
  static std::vector<TDrawCall> Journal;
  return Journal;
}

class TTestSurface : public TfwCESurface {
public:
  TTestSurface(int32_t Width = 0, int32_t Height = 0, bool Valid = true)
      : FWidth(Width), FHeight(Height), FValid(Valid) {}
  ~TTestSurface() override { ++Destroyed(); }

  static int &Destroyed() {
    static int Count = 0;
    return Count;
  }

  bool LoadFromFile(const std::string &, int32_t) override { return false; }
  int32_t GetHeight() override { return FHeight; }
  int32_t GetWidth() override { return FWidth; }
  void Draw(TfwCESurface *Target, const TCERect &D) override { Record("DrawAt", Target, D.X, D.Y, 0, 0, FWidth, FHeight); }
  void DrawRect(TfwCESurface *Target, const TCERect &S, const TCERect &D) override {
    Record("DrawPart", Target, D.X, D.Y, S.X, S.Y, S.W, S.H);
  }
  void DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) override {
    Record("DrawAt", Target, X, Y, 0, 0, FWidth, FHeight);
  }
  void DrawAtSize(TfwCESurface *Target, int32_t X, int32_t Y, int32_t, int32_t) override {
    DrawAt(Target, X, Y);
  }
  void DrawPart(TfwCESurface *Target, int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY, int32_t W,
                int32_t H) override {
    Record("DrawPart", Target, X, Y, SrcX, SrcY, W, H);
  }
  bool IsValid() override { return FValid; }
  void SetColorKey(uint8_t, uint8_t, uint8_t) override {}
  uint32_t GetPixel(int32_t, int32_t) override { return 0; }
  void PutPixel(int32_t, int32_t, uint8_t, uint8_t, uint8_t) override {}
  void SetClipRect(const TCERect &) override {}
  void FillRect(const TCERect *, uint8_t, uint8_t, uint8_t) override {}
  void UpdateRect(int32_t, int32_t, int32_t, int32_t) override {}

private:
  void Record(const char *Kind, TfwCESurface *Target, int32_t X, int32_t Y, int32_t SX, int32_t SY,
              int32_t W, int32_t H) {
    // An empty surface draws nothing, as the real one does.
    if (FWidth <= 0 || FHeight <= 0) return;
    DrawJournal().push_back(TDrawCall{Kind, this, Target, X, Y, SX, SY, W, H});
  }
  int32_t FWidth, FHeight;
  bool FValid;
};

// A font that renders every text into a small test surface; the surface notes
// where it is drawn, so a test reads the lines as they reached their target.
struct TTextLine {
  std::string Text;
  uint32_t Color = 0;
  const TfwCESurface *Target = nullptr;
  int32_t X = 0, Y = 0;
};

class TTestFont;

class TTestTextSurface : public TTestSurface {
public:
  TTestTextSurface(TTestFont *Font, const std::string &Text, uint32_t Color)
      : TTestSurface(8 * static_cast<int32_t>(Text.size()), 16), FFont(Font), FText(Text), FColor(Color) {}
  ~TTestTextSurface() override;
  void DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) override;

private:
  TTestFont *FFont;
  std::string FText;
  uint32_t FColor;
};

class TTestFont : public TfwCEFont {
public:
  bool LoadFromFile(const std::string &, int32_t) override { return true; }
  TfwCESurface *RenderText(const std::string &Text, uint32_t Color) override {
    ++Rendered;
    return new TTestTextSurface(this, Text, Color);
  }
  TfwCESurface *RenderTextShaded(const std::string &Text, uint32_t Color, uint32_t) override {
    return RenderText(Text, Color);
  }
  int32_t TextWidth(const std::string &Text) override { return 8 * static_cast<int32_t>(Text.size()); }

  std::vector<TTextLine> Lines;  // every rendered text drawn, in order
  int Rendered = 0;              // texts rendered
  int Released = 0;              // rendered surfaces freed
};

inline TTestTextSurface::~TTestTextSurface() { ++FFont->Released; }
inline void TTestTextSurface::DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) {
  FFont->Lines.push_back(TTextLine{FText, FColor, Target, X, Y});
  TTestSurface::DrawAt(Target, X, Y);
}

// A sound whose busy state the test sets; it notes the volume of every start.
class TTestSound : public TfwCESound {
public:
  bool LoadFromFile(const std::string &, int32_t) override { return true; }
  bool IsPlaying() override { return Busy; }
  bool Play(int32_t Volume) override {
    Plays.push_back(Volume);
    return true;
  }
  bool Busy = false;
  std::vector<int32_t> Plays;
};

struct TMusicPlay {
  int32_t Volume;
  bool Loop;
  int32_t FadeInMs;
};

class TTestMusic : public TfwCEMusic {
public:
  bool LoadFromFile(const std::string &, int32_t) override { return true; }
  bool IsPlaying() override { return !Plays.empty(); }
  bool Play(int32_t Volume, bool Loop, int32_t FadeInMs) override {
    Plays.push_back(TMusicPlay{Volume, Loop, FadeInMs});
    return true;
  }
  bool Stop(int32_t) override { return true; }
  std::vector<TMusicPlay> Plays;
};

struct TSurfaceSize {
  int32_t W, H;
};

class TTestInputStates : public TfwCEInputStates {
public:
  bool IsKeyDown(int32_t Code, int32_t) override { return Down.count(Code) != 0; }
  std::set<int32_t> Down;
};

class TTestEngine : public TfwCEEngineLayer {
public:
  TTestEngine(bool Flag1 = false, bool ShowCursor = false) : TfwCEEngineLayer(Flag1, ShowCursor) {}

  // The clock: GetTicks answers Ticks, then advances it by TicksPerRead.
  uint32_t Ticks = 0;
  uint32_t TicksPerRead = 0;
  // Init's outcome.
  bool InitGivesScreen = true;
  // QuitRequested answers true once this many frames have been shown (0: never).
  uint32_t QuitAfterFrames = 0;
  std::vector<std::string> Calls;
  TTestSurface *ScreenSurface = nullptr;

  void Flip(TfwCESurface *Surface) override {
    Calls.push_back(std::string("Flip") + (Surface == ScreenSurface ? " screen" : " other"));
  }
  // The files the loaders find: images with their sizes, and the names of
  // sounds, music and fonts. Anything else loads as it does when missing: an
  // empty surface, or null.
  std::map<std::string, TSurfaceSize> SurfaceFiles;
  std::set<std::string> SoundFiles, MusicFiles, FontFiles;
  // Every load asked for, in order: "<kind> <file> <parameter>".
  std::vector<std::string> Loads;

  TfwCESurface *DoLoadSurface(const std::string &Name, int32_t ColorKey) override {
    Loads.push_back("Surface " + Name + " " + std::to_string(ColorKey));
    auto It = SurfaceFiles.find(Name);
    if (It == SurfaceFiles.end()) return new TTestSurface();
    return new TTestSurface(It->second.W, It->second.H);
  }
  TfwCESound *DoLoadSound(const std::string &Name, int32_t Duration) override {
    Loads.push_back("Sound " + Name + " " + std::to_string(Duration));
    return SoundFiles.count(Name) ? new TTestSound() : nullptr;
  }
  TfwCEMusic *DoLoadMusic(const std::string &Name) override {
    Loads.push_back("Music " + Name);
    return MusicFiles.count(Name) ? new TTestMusic() : nullptr;
  }
  TfwCEFont *DoLoadFont(const std::string &Name, int32_t Size) override {
    Loads.push_back("Font " + Name + " " + std::to_string(Size));
    return FontFiles.count(Name) ? new TTestFont() : nullptr;
  }
  TfwCEInputStates *CreateInputStates() override { return new TTestInputStates(); }
  TfwCESurface *Init(int32_t W, int32_t H, int32_t) override {
    Calls.push_back("Init");
    InputStates = CreateInputStates();
    if (!InitGivesScreen) return nullptr;
    if (!ScreenSurface) ScreenSurface = new TTestSurface(W, H);
    return ScreenSurface;
  }
  void PumpEvents() override { Calls.push_back("PumpEvents"); }
  uint32_t GetTicks() override {
    uint32_t T = Ticks;
    Ticks = static_cast<uint32_t>(Ticks + TicksPerRead);
    Calls.push_back("GetTicks");
    return T;
  }
  void Delay(uint32_t Ms) override {
    Calls.push_back("Delay " + std::to_string(Ms));
    Ticks = static_cast<uint32_t>(Ticks + Ms);
  }
  void UpdateInput() override {
    Calls.push_back("UpdateInput");
    TfwCEEngineLayer::UpdateInput();
  }
  bool QuitRequested() override { return QuitAfterFrames != 0 && FrameCount() >= QuitAfterFrames; }
  uint32_t MapColor(TfwCESurface *, uint8_t R, uint8_t G, uint8_t B) override {
    return (uint32_t(R) << 16) | (uint32_t(G) << 8) | B;
  }
  void ClearScreen(uint32_t Color) override { Calls.push_back("ClearScreen " + std::to_string(Color)); }
  void SetMusicVolume(int32_t) override {}
  void SetSoundVolume(int32_t) override {}

  TTestInputStates *Keys() { return static_cast<TTestInputStates *>(InputStates); }
  size_t Count(const std::string &Call) const {
    size_t N = 0;
    for (const auto &C : Calls) N += (C == Call);
    return N;
  }
};
