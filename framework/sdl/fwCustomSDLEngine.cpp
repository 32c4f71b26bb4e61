#include "sdl/fwCustomSDLEngine.h"

#include <cstring>
#include <memory>
#if !defined(_WIN32)
#include <signal.h>
#endif

#include "fwLogging.h"
#include "fwObjectlist.h"
#include "fwRuntime.h"
#if defined(_WIN32) && defined(FW_TARGET_WINDOWS)
#include "windows/fwWindowsConsole.h"
#endif

// ---------------------------------------------------------------------------
// Conversions

TfwSDLText::TfwSDLText(const std::string &Text) {
  // Longer text is cut at MaxLength bytes rather than refused, which leaves FBuffer[Len] for the
  // terminator the C libraries need.
  size_t Len = Text.size() < MaxLength ? Text.size() : MaxLength;
  std::memcpy(FBuffer, Text.data(), Len);
  FBuffer[Len] = '\0';
}

// Color is 0xRRGGBB, so 0xFF8000 gives R 255, G 128 and B 0; the top byte is ignored.
void fwSplitColor(uint32_t Color, uint8_t &R, uint8_t &G, uint8_t &B) {
  R = static_cast<uint8_t>((Color >> 16) & 0xFF);
  G = static_cast<uint8_t>((Color >> 8) & 0xFF);
  B = static_cast<uint8_t>(Color & 0xFF);
}

SDL_Color fwSDLColor(uint32_t Color) {
  SDL_Color C;
  fwSplitColor(Color, C.r, C.g, C.b);
  C.unused = 255;
  return C;
}

// SDL 1.2 rectangles have 16-bit fields, so only the low 16 bits of each value survive. X = -5
// becomes 0xFFFB and reads back as -5, but X = 40000 becomes -25536 and W = 65536 becomes 0.
// Callers have to keep coordinates within the signed 16-bit range to get what they asked for.
SDL_Rect fwSDLRect(const TCERect &Rect) {
  SDL_Rect R;
  R.x = static_cast<Sint16>(static_cast<uint16_t>(static_cast<uint32_t>(Rect.X) & 0xFFFFu));
  R.y = static_cast<Sint16>(static_cast<uint16_t>(static_cast<uint32_t>(Rect.Y) & 0xFFFFu));
  R.w = static_cast<Uint16>(static_cast<uint32_t>(Rect.W) & 0xFFFFu);
  R.h = static_cast<Uint16>(static_cast<uint32_t>(Rect.H) & 0xFFFFu);
  return R;
}

// ---------------------------------------------------------------------------
// Pixel routines

namespace {

// Holds SDL's lock on a surface that needs one for the time of one access.
class TSurfaceAccess {
public:
  // Leaves FAddress null for a missing surface, a position outside it or a failed lock, so callers
  // need only test the address. FLocked is set only after a successful lock, which keeps the
  // destructor from unlocking a surface it did not lock.
  TSurfaceAccess(SDL_Surface *S, int32_t X, int32_t Y) : FSurface(S) {
    if (!S || !S->format || X < 0 || X >= S->w || Y < 0 || Y >= S->h) return;
    if (SDL_MUSTLOCK(S)) {
      if (SDL_LockSurface(S) != 0) return;
      FLocked = true;
    }
    if (!S->pixels) return;
    // Rows are pitch bytes apart, which can be more than width times pixel size. With a pitch of
    // 640 and 2 bytes per pixel, (3, 2) lies at 2 * 640 + 3 * 2 = 1286.
    FAddress = static_cast<Uint8 *>(S->pixels) + static_cast<size_t>(Y) * S->pitch +
               static_cast<size_t>(X) * S->format->BytesPerPixel;
  }
  ~TSurfaceAccess() {
    if (FLocked) SDL_UnlockSurface(FSurface);
  }
  TSurfaceAccess(const TSurfaceAccess &) = delete;
  TSurfaceAccess &operator=(const TSurfaceAccess &) = delete;

  // The pixel's first byte, or none when it may not be touched.
  Uint8 *Address() const { return FAddress; }
  // Valid only after Address has answered non-null, since FSurface itself may be null.
  int BytesPerPixel() const { return FSurface->format->BytesPerPixel; }

private:
  SDL_Surface *FSurface;
  bool FLocked = false;
  Uint8 *FAddress = nullptr;
};

}  // namespace

// Pixel is already in the surface's own format, as SDL_MapRGB gives it; only its low bytes are
// stored when the format is narrower. A position outside the surface is silently ignored.
void PutSurfacePixel(SDL_Surface *S, int32_t X, int32_t Y, uint32_t Pixel) {
  TSurfaceAccess Access(S, X, Y);
  Uint8 *P = Access.Address();
  if (!P) return;
  switch (Access.BytesPerPixel()) {
    case 1:
      *P = static_cast<Uint8>(Pixel);
      break;
    case 2: {
      Uint16 V = static_cast<Uint16>(Pixel);
      // Copying bytes avoids reading or writing through a pointer of another type or a misaligned
      // one.
      std::memcpy(P, &V, sizeof V);
      break;
    }
    case 3:
      // Three-byte pixels are stored lowest byte first: 0x123456 becomes 56, 34, 12.
      // GetSurfacePixel puts them together in the same order, so the two must change together.
      P[0] = static_cast<Uint8>(Pixel);
      P[1] = static_cast<Uint8>(Pixel >> 8);
      P[2] = static_cast<Uint8>(Pixel >> 16);
      break;
    case 4: {
      Uint32 V = Pixel;
      std::memcpy(P, &V, sizeof V);
      break;
    }
    default:
      break;
  }
}

// Answers 0 for a pixel that cannot be read, which a caller cannot tell from a real pixel value of
// 0.
uint32_t GetSurfacePixel(SDL_Surface *S, int32_t X, int32_t Y) {
  TSurfaceAccess Access(S, X, Y);
  const Uint8 *P = Access.Address();
  if (!P) return 0;
  switch (Access.BytesPerPixel()) {
    case 1:
      return *P;
    case 2: {
      Uint16 V;
      std::memcpy(&V, P, sizeof V);
      return V;
    }
    case 3:
      return uint32_t(P[0]) + uint32_t(P[1]) * 256u + uint32_t(P[2]) * 65536u;
    case 4: {
      Uint32 V;
      std::memcpy(&V, P, sizeof V);
      return V;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// TfwSDLSurface

// The SDL surface of a draw target, or none.
static SDL_Surface *TargetSurface(TfwCESurface *Target) {
  // A null target and a surface of another class both give null here, so the draw methods skip
  // them without raising.
  auto *T = dynamic_cast<TfwSDLSurface *>(Target);
  return T ? T->SDLSurface() : nullptr;
}

// Takes over ASurface, which Unload later frees; null makes an unloaded surface.
TfwSDLSurface::TfwSDLSurface(SDL_Surface *ASurface) : FSurface(ASurface) {}

// The call is qualified because virtual dispatch no longer reaches derived classes in a
// destructor.
TfwSDLSurface::~TfwSDLSurface() { TfwSDLSurface::Unload(); }

bool TfwSDLSurface::LoadFromFile(const std::string &FileName, int32_t ColorKey) {
  if (FSurface) Unload();
  SDL_Surface *Loaded = IMG_Load(TfwSDLText(FileName));
  if (!Loaded) {
    Log(SDL_GetError());
    return FSurface != nullptr;
  }
  // A key of 0 means no key, so black cannot be made transparent through this parameter;
  // SetColorKey can do that. The key is set before the conversion below, which carries it over to
  // the new surface.
  if (ColorKey != 0) {
    uint8_t R, G, B;
    fwSplitColor(static_cast<uint32_t>(ColorKey), R, G, B);
    SDL_SetColorKey(Loaded, SDL_SRCCOLORKEY, SDL_MapRGB(Loaded->format, R, G, B));
  }
  // Converting to the screen's format spares each later blit a pixel conversion. It needs a video
  // mode to be set, and makes a new surface, so the loaded one is freed whatever the outcome.
  FSurface = SDL_DisplayFormat(Loaded);
  SDL_FreeSurface(Loaded);
  if (FSurface)
    Log("TfwSDLSurface.LoadFromFile: \"" + FileName + "\" loaded");
  else
    Log(SDL_GetError());
  return FSurface != nullptr;
}

void TfwSDLSurface::Unload() {
  if (FSurface) {
    SDL_FreeSurface(FSurface);
    FSurface = nullptr;
  }
  TfwCEDrawable::Unload();
}

int32_t TfwSDLSurface::GetHeight() { return FSurface ? FSurface->h : 0; }

int32_t TfwSDLSurface::GetWidth() { return FSurface ? FSurface->w : 0; }

void TfwSDLSurface::Draw(TfwCESurface *Target, const TCERect &DestRect) {
  if (!FSurface) return;
  SDL_Surface *Dest = TargetSurface(Target);
  if (!Dest) return;
  // SDL uses only the position of the destination rectangle and writes the clipped area back into
  // it, so it gets this local copy and the caller's rectangle stays unchanged.
  SDL_Rect D = fwSDLRect(DestRect);
  SDL_UpperBlit(FSurface, nullptr, Dest, &D);
}

void TfwSDLSurface::DrawRect(TfwCESurface *Target, const TCERect &SrcRect, const TCERect &DestRect) {
  if (!FSurface) return;
  SDL_Surface *Dest = TargetSurface(Target);
  if (!Dest) return;
  SDL_Rect S = fwSDLRect(SrcRect);
  SDL_Rect D = fwSDLRect(DestRect);
  SDL_UpperBlit(FSurface, &S, Dest, &D);
}

void TfwSDLSurface::DrawAt(TfwCESurface *Target, int32_t X, int32_t Y) {
  if (!FSurface) return;
  DrawAtSize(Target, X, Y, GetWidth(), GetHeight());
}

void TfwSDLSurface::DrawAtSize(TfwCESurface *Target, int32_t X, int32_t Y, int32_t W, int32_t H) {
  if (!FSurface) return;
  TCERect D{X, Y, W, H};
  Draw(Target, D);
}

void TfwSDLSurface::DrawPart(TfwCESurface *Target, int32_t X, int32_t Y, int32_t SrcX, int32_t SrcY,
                             int32_t W, int32_t H) {
  if (!FSurface) return;
  TCERect S{SrcX, SrcY, W, H};
  TCERect D{X, Y, W, H};
  DrawRect(Target, S, D);
}

bool TfwSDLSurface::IsValid() { return FSurface != nullptr; }

void TfwSDLSurface::SetColorKey(uint8_t R, uint8_t G, uint8_t B) {
  if (!FSurface) return;
  SDL_SetColorKey(FSurface, SDL_SRCCOLORKEY, SDL_MapRGB(FSurface->format, R, G, B));
}

bool TfwSDLSurface::SetAlpha(uint8_t Alpha) {
  if (!FSurface) return false;
  return SDL_SetAlpha(FSurface, SDL_SRCALPHA, Alpha) == 0;
}

uint32_t TfwSDLSurface::GetPixel(int32_t X, int32_t Y) { return GetSurfacePixel(FSurface, X, Y); }

void TfwSDLSurface::PutPixel(int32_t X, int32_t Y, uint8_t R, uint8_t G, uint8_t B) {
  if (!FSurface) return;
  PutSurfacePixel(FSurface, X, Y, SDL_MapRGB(FSurface->format, R, G, B));
}

void TfwSDLSurface::SetClipRect(const TCERect &Rect) {
  if (!FSurface) return;
  SDL_Rect R = fwSDLRect(Rect);
  SDL_SetClipRect(FSurface, &R);
}

void TfwSDLSurface::FillRect(const TCERect *Rect, uint8_t R, uint8_t G, uint8_t B) {
  if (!FSurface) return;
  Uint32 Color = SDL_MapRGB(FSurface->format, R, G, B);
  if (Rect) {
    SDL_Rect D = fwSDLRect(*Rect);
    SDL_FillRect(FSurface, &D, Color);
  } else {
    SDL_FillRect(FSurface, nullptr, Color);
  }
}

void TfwSDLSurface::UpdateRect(int32_t X, int32_t Y, int32_t W, int32_t H) {
  // SDL 1.2 reads its video device here; without video it would read none.
  if (!FSurface || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_UpdateRect(FSurface, X, Y, static_cast<Uint32>(W), static_cast<Uint32>(H));
}

// ---------------------------------------------------------------------------
// TfwSDLTTFont

TfwSDLTTFont::TfwSDLTTFont() : FFont(nullptr) {}

TfwSDLTTFont::~TfwSDLTTFont() { TfwSDLTTFont::Unload(); }

bool TfwSDLTTFont::LoadFromFile(const std::string &FileName, int32_t Size) {
  if (FFont) Unload();
  TfwSDLText Name(FileName);
  // The start-up steps in InitSDL do not start SDL_ttf, so the first font load does it. If that
  // fails, opening the font fails too and the result is false.
  if (TTF_WasInit() == 0) TTF_Init();
  FFont = TTF_OpenFont(Name, Size);
  return FFont != nullptr;
}

void TfwSDLTTFont::Unload() {
  if (FFont) {
    TTF_CloseFont(FFont);
    FFont = nullptr;
  }
  TfwCELoadable::Unload();
}

TfwCESurface *TfwSDLTTFont::RenderText(const std::string &Text, uint32_t Color) {
  if (!FFont) return nullptr;
  SDL_Color Fore = fwSDLColor(Color);
  SDL_Surface *Rendered = TTF_RenderText_Blended(FFont, TfwSDLText(Text), Fore);
  if (!Rendered) return nullptr;
  // The new wrapper owns the rendered surface, so deleting the wrapper is all the caller has to
  // do.
  return new TfwSDLSurface(Rendered);
}

TfwCESurface *TfwSDLTTFont::RenderTextShaded(const std::string &Text, uint32_t Color,
                                             uint32_t BackColor) {
  if (!FFont) return nullptr;
  SDL_Color Fore = fwSDLColor(Color);
  SDL_Color Back = fwSDLColor(BackColor);
  SDL_Surface *Rendered = TTF_RenderText_Shaded(FFont, TfwSDLText(Text), Fore, Back);
  if (!Rendered) return nullptr;
  return new TfwSDLSurface(Rendered);
}

int32_t TfwSDLTTFont::TextWidth(const std::string &Text) {
  if (!FFont) return 0;
  int W = 0, H = 0;
  if (TTF_SizeText(FFont, TfwSDLText(Text), &W, &H) != 0) return 0;
  return W;
}

// ---------------------------------------------------------------------------
// TfwSDLSound

// The global engine's clock. Every caller runs with the engine set; without
// one SDL's own clock stands in rather than a null engine being called.
static uint32_t EngineTicks() {
  TfwCEEngineLayer *Engine = GetEngine();
  return Engine ? Engine->GetTicks() : SDL_GetTicks();
}

TfwSDLSound::TfwSDLSound(uint32_t Duration)
    : FDuration(Duration), FStartTicks(0), FChannel(0), FChunk(nullptr) {}

TfwSDLSound::~TfwSDLSound() { TfwSDLSound::Unload(); }

int fwSDLAudioCVTFilters(Uint16 SrcFormat, Uint8 SrcChannels, int SrcRate, Uint16 DstFormat, Uint8 DstChannels,
                         int DstRate) {
  const int Beyond = fwSDLAudioCVTMaxFilters + 1;
  int Count = 0;
  // Byte order, sign, sample size.
  if ((SrcFormat & 0x1000) != (DstFormat & 0x1000) && (SrcFormat & 0xFF) == 16 && (DstFormat & 0xFF) == 16) ++Count;
  if ((SrcFormat & 0x8000) != (DstFormat & 0x8000)) ++Count;
  if ((SrcFormat & 0xFF) != (DstFormat & 0xFF)) {
    switch (DstFormat & 0x10FF) {
      case AUDIO_U8:
      case AUDIO_U16LSB:
      case AUDIO_U16MSB: ++Count; break;
    }
  }
  // Channels; Uint8 arithmetic as SDL's, so 128 doubled is 0.
  if (SrcChannels != DstChannels) {
    if (SrcChannels == 1 && DstChannels > 1) {
      ++Count;
      SrcChannels = 2;
    }
    if (SrcChannels == 2 && DstChannels == 6) {
      ++Count;
      SrcChannels = 6;
    }
    if (SrcChannels == 2 && DstChannels == 4) {
      ++Count;
      SrcChannels = 4;
    }
    while (SrcChannels * 2 <= DstChannels) {
      if (++Count >= Beyond) return Beyond;
      SrcChannels = static_cast<Uint8>(SrcChannels * 2);
    }
    if (SrcChannels == 6 && DstChannels <= 2) {
      ++Count;
      SrcChannels = 2;
    }
    if (SrcChannels == 6 && DstChannels == 4) {
      ++Count;
      SrcChannels = 4;
    }
    while (SrcChannels % 2 == 0 && SrcChannels / 2 >= DstChannels) {
      if (++Count >= Beyond) return Beyond;
      SrcChannels = static_cast<Uint8>(SrcChannels / 2);
    }
  }
  // Rate: doublings or halvings by whole steps of 100 Hz, in unsigned 32-bit
  // arithmetic; SDL adds no filter for the rest of the way.
  if (SrcRate / 100 != DstRate / 100) {
    Uint32 Hi = static_cast<Uint32>(SrcRate > DstRate ? SrcRate : DstRate);
    Uint32 Lo = static_cast<Uint32>(SrcRate > DstRate ? DstRate : SrcRate);
    if (SrcChannels != 1 && SrcChannels != 2 && SrcChannels != 4 && SrcChannels != 6)
      return Count > fwSDLAudioCVTMaxFilters ? Beyond : -1;
    while ((Lo * 2) / 100 <= Hi / 100) {
      if (++Count >= Beyond) return Beyond;
      Lo *= 2;
    }
  }
  return Count > fwSDLAudioCVTMaxFilters ? Beyond : Count;
}

namespace {

// What a look at a sample file tells of the format the mixer's loader will
// give it: that format; that the loader refuses the file for certain (or
// would crash on it itself); or nothing certain, which leaves the file to the
// mixer.
enum class TSampleFormat { Known, Refused, Unknown };

bool ReadExactly(SDL_RWops *Src, void *Buffer, int Count) { return SDL_RWread(Src, Buffer, 1, Count) == Count; }

Uint32 BigEndian(const Uint8 *P, int Bytes) {
  Uint32 V = 0;
  for (int I = 0; I < Bytes; ++I) V = (V << 8) | P[I];
  return V;
}

Uint32 LittleEndian(const Uint8 *P, int Bytes) {
  Uint32 V = 0;
  for (int I = Bytes - 1; I >= 0; --I) V = (V << 8) | P[I];
  return V;
}

// Reads past Count bytes, as the loaders do.
bool SkipBytes(SDL_RWops *Src, Uint32 Count) {
  Uint8 Buffer[256];
  while (Count > 0) {
    const int Part = Count < sizeof Buffer ? static_cast<int>(Count) : static_cast<int>(sizeof Buffer);
    if (!ReadExactly(Src, Buffer, Part)) return false;
    Count -= static_cast<Uint32>(Part);
  }
  return true;
}

// A WAV: SDL's own reading, which the mixer's is.
TSampleFormat WaveFormat(SDL_RWops *Src, SDL_AudioSpec &Spec) {
  Uint8 *Buffer = nullptr;
  Uint32 Length = 0;
  if (!SDL_LoadWAV_RW(Src, 0, &Spec, &Buffer, &Length)) return TSampleFormat::Refused;
  SDL_FreeWAV(Buffer);
  return TSampleFormat::Known;
}

// The sample rate of an AIFF's COMM chunk, an 80-bit float, as SDL_mixer
// turns it into a whole number (0 for what it takes as out of range).
Uint32 SaneRate(const Uint8 *B) {
  if ((B[0] & 0x80) || B[0] <= 0x3F || B[0] > 0x40 || (B[0] == 0x40 && B[1] > 0x1C)) return 0;
  return ((static_cast<Uint32>(B[2]) << 23) | (static_cast<Uint32>(B[3]) << 15) | (static_cast<Uint32>(B[4]) << 7) |
          (static_cast<Uint32>(B[5]) >> 1)) >>
         (29 - B[1]);
}

// An AIFF or 8SVX file, its chunks walked as SDL_mixer's loader walks them.
TSampleFormat AiffFormat(SDL_RWops *Src, SDL_AudioSpec &Spec) {
  Uint8 Head[12];
  if (!ReadExactly(Src, Head, sizeof Head) || std::memcmp(Head, "FORM", 4) != 0) return TSampleFormat::Unknown;
  const bool Aiff = std::memcmp(Head + 8, "AIFF", 4) == 0;
  if (!Aiff && std::memcmp(Head + 8, "8SVX", 4) != 0) return TSampleFormat::Unknown;
  bool Sound = false, Common = false, Header = false, Body = false;
  Uint32 Rate = 0;
  Uint16 Channels = 0, Bits = 0;
  for (;;) {
    Uint8 Chunk[8];
    if (!ReadExactly(Src, Chunk, sizeof Chunk)) return TSampleFormat::Unknown;
    const Uint32 Length = BigEndian(Chunk + 4, 4);
    int Next = static_cast<int>(static_cast<Uint32>(SDL_RWtell(Src)) + Length);
    if (Length == 0) break;
    if (std::memcmp(Chunk, "SSND", 4) == 0) {
      Uint8 Offsets[8];
      if (!ReadExactly(Src, Offsets, sizeof Offsets)) return TSampleFormat::Unknown;
      Sound = true;
    } else if (std::memcmp(Chunk, "COMM", 4) == 0) {
      Uint8 C[18];
      if (!ReadExactly(Src, C, sizeof C)) return TSampleFormat::Unknown;
      Common = true;
      Channels = static_cast<Uint16>(BigEndian(C, 2));
      Bits = static_cast<Uint16>(BigEndian(C + 6, 2));
      Rate = SaneRate(C + 8);
      if (Rate == 0) return TSampleFormat::Unknown;
    } else if (std::memcmp(Chunk, "VHDR", 4) == 0) {
      Uint8 V[14];
      if (!ReadExactly(Src, V, sizeof V)) return TSampleFormat::Unknown;
      Header = true;
      Rate = BigEndian(V + 12, 2);
      Channels = 1;
      Bits = 8;
    } else if (std::memcmp(Chunk, "BODY", 4) == 0) {
      Body = true;
    }
    if (Length & 1) ++Next;
    if (Aiff ? Sound && Common : Header && Body) break;
    if (SDL_RWseek(Src, Next, RW_SEEK_SET) == 1) break;
  }
  if (Aiff ? !(Sound && Common) : !(Header && Body)) return TSampleFormat::Unknown;
  if (Bits != 8 && Bits != 16) return TSampleFormat::Unknown;
  Spec.format = Bits == 8 ? AUDIO_S8 : AUDIO_S16MSB;
  Spec.channels = static_cast<Uint8>(Channels);
  Spec.freq = static_cast<int>(Rate);
  return TSampleFormat::Known;
}

// A Creative Voice file: its blocks up to the first that holds sound, read as
// SDL_mixer's loader reads them to set the format.
TSampleFormat VocFormat(SDL_RWops *Src, SDL_AudioSpec &Spec) {
  const Uint32 NoRate = 0xFFFFFFFFu;
  Uint8 Head[22];
  if (SDL_RWseek(Src, 0, RW_SEEK_SET) != 0 || !ReadExactly(Src, Head, sizeof Head) ||
      std::memcmp(Head, "Creative Voice File\032", 20) != 0)
    return TSampleFormat::Unknown;
  const int First = static_cast<int>(LittleEndian(Head + 20, 2));
  if (SDL_RWseek(Src, First, RW_SEEK_SET) != First) return TSampleFormat::Unknown;
  Uint32 Rate = NoRate;
  bool Extended = false;
  int Freq = 0, SampleBytes = 0;
  Uint8 Channels = 0, BlockChannels = 0;
  for (bool Sound = false; !Sound;) {
    Uint8 Block[4];
    if (!ReadExactly(Src, Block, 1) || Block[0] == 0 || !ReadExactly(Src, Block + 1, 3)) break;
    const Uint32 Length = LittleEndian(Block + 1, 3);
    Uint8 B[12];
    switch (Block[0]) {
      case 1:  // 8-bit data, its rate as a code unless an extended block gave it
        if (!ReadExactly(Src, B, 1)) return TSampleFormat::Unknown;
        if (!Extended) {
          if (B[0] == 0 || (Rate != NoRate && B[0] != Rate)) return TSampleFormat::Unknown;
          Rate = B[0];
          Freq = static_cast<Uint16>(1000000.0 / (256 - Rate));
          BlockChannels = 1;
        }
        if (!ReadExactly(Src, B + 1, 1) || B[1] != 0) return TSampleFormat::Unknown;
        SampleBytes = 1;
        Sound = true;
        break;
      case 9:  // data with its rate, size and channels
        if (!ReadExactly(Src, B, 12)) return TSampleFormat::Unknown;
        if (LittleEndian(B, 4) == 0 || (Rate != NoRate && LittleEndian(B, 4) != Rate)) return TSampleFormat::Unknown;
        Rate = LittleEndian(B, 4);
        Freq = static_cast<int>(Rate);
        if (B[4] != 8 && B[4] != 16) return TSampleFormat::Unknown;
        SampleBytes = B[4] / 8;
        BlockChannels = B[5];
        Sound = true;
        break;
      case 2:  // continued or silent sound before any format: the loader
      case 3:  // reads a format it never set
        return TSampleFormat::Unknown;
      case 8:  // the rate and channels of the next data block
        if (!ReadExactly(Src, B, 4)) return TSampleFormat::Unknown;
        Extended = true;
        if (LittleEndian(B, 2) == 0 || (Rate != NoRate && LittleEndian(B, 2) != Rate)) return TSampleFormat::Unknown;
        Rate = LittleEndian(B, 2);
        if (B[2] != 0) return TSampleFormat::Unknown;
        if (B[3]) Channels = 2;
        // Mono here divides by a channel count of 0 in the loader.
        if (Channels == 0) return TSampleFormat::Refused;
        Freq = static_cast<int>((256000000L / (65536L - static_cast<long>(Rate))) / Channels);
        break;
      case 4:  // a marker: 2 bytes, then skipped as its length says
        if (!ReadExactly(Src, B, 2)) return TSampleFormat::Unknown;
        [[fallthrough]];
      default:  // text, loops and the rest: skipped
        if (!SkipBytes(Src, Length)) return TSampleFormat::Unknown;
        break;
    }
  }
  if (Rate == NoRate || SampleBytes == 0) return TSampleFormat::Unknown;
  Spec.format = SampleBytes == 2 ? AUDIO_S16 : AUDIO_U8;
  Spec.channels = Channels ? Channels : BlockChannels;
  Spec.freq = Freq;
  return TSampleFormat::Known;
}

// An Ogg Vorbis file: the identification header in its first page, which
// libvorbis gives the mixer's loader as it is.
TSampleFormat OggFormat(SDL_RWops *Src, SDL_AudioSpec &Spec) {
  Uint8 Page[27 + 255];
  if (!ReadExactly(Src, Page, 27) || std::memcmp(Page, "OggS", 4) != 0 || !ReadExactly(Src, Page + 27, Page[26]))
    return TSampleFormat::Unknown;
  Uint8 Id[16];
  if (!ReadExactly(Src, Id, sizeof Id) || Id[0] != 1 || std::memcmp(Id + 1, "vorbis", 6) != 0)
    return TSampleFormat::Unknown;
  // What libvorbis refuses, the loader refuses. It reads the rate into a
  // long: negative where a long has 32 bits.
  const long Rate = static_cast<long>(LittleEndian(Id + 12, 4));
  if (LittleEndian(Id + 7, 4) != 0 || Id[11] < 1 || Rate < 1) return TSampleFormat::Unknown;
  Spec.format = AUDIO_S16;
  Spec.channels = Id[11];
  Spec.freq = static_cast<int>(Rate);
  return TSampleFormat::Known;
}

// A FLAC file: its STREAMINFO block, which comes first.
TSampleFormat FlacFormat(SDL_RWops *Src, SDL_AudioSpec &Spec) {
  Uint8 Head[4 + 4 + 18];
  if (!ReadExactly(Src, Head, sizeof Head) || std::memcmp(Head, "fLaC", 4) != 0 || (Head[4] & 0x7F) != 0)
    return TSampleFormat::Unknown;
  const Uint8 *Info = Head + 8;
  Spec.format = AUDIO_S16;
  Spec.freq = static_cast<int>((static_cast<Uint32>(Info[10]) << 12) | (Info[11] << 4) | (Info[12] >> 4));
  Spec.channels = static_cast<Uint8>(((Info[12] >> 1) & 7) + 1);
  return TSampleFormat::Known;
}

// Whether the mixer's converter can take the sound in Src, as far as can be
// told before the mixer reads it: the format its loader will give the file
// (chosen by the first four bytes, as the mixer chooses) counted against the
// device's. A WAV is read through SDL_LoadWAV_RW itself, as the mixer will,
// and one SDL cannot read is refused here. Leaves Src where it was; false
// when it cannot go back there (a FIFO), as the mixer, which reads the first
// bytes twice, could not load the file then either.
bool fwSDLMixerCanConvert(SDL_RWops *Src) {
  const int Start = SDL_RWtell(Src);
  char Magic[4];
  const bool HasMagic = ReadExactly(Src, Magic, sizeof Magic);
  if (SDL_RWseek(Src, Start, RW_SEEK_SET) != Start) return false;
  if (!HasMagic) return true;
  TSampleFormat (*Reader)(SDL_RWops *, SDL_AudioSpec &) = nullptr;
  if (std::memcmp(Magic, "RIFF", 4) == 0 || std::memcmp(Magic, "WAVE", 4) == 0)
    Reader = WaveFormat;
  else if (std::memcmp(Magic, "FORM", 4) == 0)
    Reader = AiffFormat;
  else if (std::memcmp(Magic, "Crea", 4) == 0)
    Reader = VocFormat;
  else if (std::memcmp(Magic, "OggS", 4) == 0)
    Reader = OggFormat;
  else if (std::memcmp(Magic, "fLaC", 4) == 0)
    Reader = FlacFormat;
  int Rate = 0, Channels = 0;
  Uint16 Format = 0;
  // Without an open device the mixer refuses every file itself.
  if (!Reader || !Mix_QuerySpec(&Rate, &Format, &Channels)) return true;
  SDL_AudioSpec Spec;
  std::memset(&Spec, 0, sizeof Spec);
  const TSampleFormat Found = Reader(Src, Spec);
  if (SDL_RWseek(Src, Start, RW_SEEK_SET) != Start || Found == TSampleFormat::Refused) return false;
  if (Found == TSampleFormat::Unknown) return true;
  // The mixer converts only what differs from the device.
  if (Spec.format == Format && Spec.channels == Channels && Spec.freq == Rate) return true;
  return fwSDLAudioCVTFilters(Spec.format, Spec.channels, Spec.freq, Format, static_cast<Uint8>(Channels), Rate) <=
         fwSDLAudioCVTMaxFilters;
}

}  // namespace

bool TfwSDLSound::LoadFromFile(const std::string &FileName, int32_t) {
  Unload();
  SDL_RWops *Src = SDL_RWFromFile(TfwSDLText(FileName), "rb");
  if (Src && !fwSDLMixerCanConvert(Src)) {
    SDL_RWclose(Src);
    return false;
  }
  FChunk = Mix_LoadWAV_RW(Src, 1);
  return FChunk != nullptr;
}

void TfwSDLSound::Unload() {
  if (FChunk) {
    // SDL_mixer stops any channel still playing the chunk before it frees it.
    Mix_FreeChunk(FChunk);
    FChunk = nullptr;
  }
}

// A sound counts as playing while its channel is busy or until FDuration milliseconds have passed
// since Play. With a duration of 500 and a start at 1000, an idle channel still answers true at
// 1400 and false at 1501. FStartTicks of 0 means it was not started.
bool TfwSDLSound::IsPlaying() {
  if (FStartTicks == 0) return false;
  if (Mix_Playing(FChannel) != 0) return true;
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 is
  // 32.
  uint32_t Elapsed = static_cast<uint32_t>(EngineTicks() - FStartTicks);
  return Elapsed <= FDuration;
}

bool TfwSDLSound::Play(int32_t Volume) {
  if (!FChunk) return false;
  // Takes the first free channel, plays once and sets no time limit. With every channel busy the
  // result is -1, and Play returns false without touching FStartTicks.
  FChannel = Mix_PlayChannelTimed(-1, FChunk, 0, -1);
  if (FChannel == -1) return false;
  // The volume belongs to the chunk, so it also changes earlier plays of this sound that are still
  // running.
  Mix_VolumeChunk(FChunk, Volume);
  FStartTicks = EngineTicks();
  return true;
}

// ---------------------------------------------------------------------------
// TfwSDLMusic

TfwSDLMusic::TfwSDLMusic() : FMusic(nullptr) {}

TfwSDLMusic::~TfwSDLMusic() { TfwSDLMusic::Unload(); }

bool TfwSDLMusic::LoadFromFile(const std::string &FileName, int32_t) {
  Unload();
  FMusic = Mix_LoadMUS(TfwSDLText(FileName));
  return FMusic != nullptr;
}

void TfwSDLMusic::Unload() {
  if (!FMusic) return;
  // The mixer has one music channel, and this asks about it rather than about this object, so
  // unloading one piece stops whatever is playing. Halting first also matters because
  // Mix_FreeMusic would otherwise wait for a running fade-out to end.
  if (Mix_PlayingMusic() != 0) Mix_HaltMusic();
  Mix_FreeMusic(FMusic);
  FMusic = nullptr;
}

bool TfwSDLMusic::IsPlaying() { return Mix_PlayingMusic() != 0; }

bool TfwSDLMusic::Play(int32_t Volume, bool Loop, int32_t FadeInMs) {
  if (IsPlaying()) return false;
  // A negative volume keeps the current one.
  if (Volume >= 0) Mix_VolumeMusic(Volume);
  return Mix_FadeInMusic(FMusic, Loop ? -1 : 1, FadeInMs) != -1;
}

// A fade-out runs on after this returns. IsPlaying stays true until it ends, and Play refuses to
// start anything before then.
bool TfwSDLMusic::Stop(int32_t FadeOutMs) {
  if (Mix_PlayingMusic() == 0) return false;
  if (FadeOutMs > 0)
    Mix_FadeOutMusic(FadeOutMs);
  else
    Mix_HaltMusic();
  return true;
}

// ---------------------------------------------------------------------------
// Keyboard input states

#if !defined(FW_TARGET_CAANOO)
TfwSDLInputStates::TfwSDLInputStates() {
  int N = 0;
  // SDL owns this array and updates it while events are pumped, so it must not be freed and shows
  // nothing new until the next PumpEvents. N is its length, the upper bound IsKeyDown checks
  // against.
  FKeyStates = SDL_GetKeyState(&N);
  FNumKeys = N;
}

void TfwSDLInputStates::Update() {
  // The pointer is renewed before the base class updates its states, which may ask IsKeyDown.
  FKeyStates = SDL_GetKeyState(nullptr);
  TfwCEInputStates::Update();
}

bool TfwSDLInputStates::IsKeyDown(int32_t Code, int32_t) {
  if (!FKeyStates || Code < 0 || Code >= FNumKeys) return false;
  return FKeyStates[Code] != 0;
}
#endif

// ---------------------------------------------------------------------------
// Quit signals: SIGINT, SIGTERM and SIGHUP (the terminal closed) raise the
// quit request of the engine at its next PumpEvents or QuitRequested. The
// handlers are installed before any SDL_Init, so SDL leaves them in place
// (SDL 1.2 only takes signals still at their default). They do not restart
// the call they interrupt: a start-up blocked in a system call (an asset that
// is a FIFO, a stalled mount) gets EINTR, that load fails like any other, and
// the program goes on to its normal end. A signal the process was started
// with ignored stays ignored. Windows has no SIGHUP, and nothing there sends
// a program SIGTERM: Ctrl+C comes as SIGINT, and Ctrl+Break and the
// console's close, log-off and shut-down events raise the same request
// through fwWindowsConsole.

static volatile std::sig_atomic_t SignalQuit = 0;

extern "C" void fwOnQuitSignal(int Sig) {
  // Setting a sig_atomic_t flag is all a handler may portably do here; logging or calling SDL
  // could interrupt the same code half-way.
  SignalQuit = 1;
#if defined(_WIN32)
  std::signal(Sig, fwOnQuitSignal);  // the C run time resets it to the default
#else
  (void)Sig;
#endif
}

static void InstallQuitSignals() {
  static bool Installed = false;
  if (Installed) return;
  Installed = true;
#if defined(_WIN32)
  const int Signals[] = {SIGINT, SIGTERM};
  for (int Sig : Signals) {
    void (*Old)(int) = std::signal(Sig, fwOnQuitSignal);
    if (Old == SIG_IGN) std::signal(Sig, SIG_IGN);
  }
#if defined(FW_TARGET_WINDOWS)
  // Installed after the C run time's own handler, so it is asked first.
  fwInstallConsoleQuit([] { SignalQuit = 1; });
#endif
#else
  const int Signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int Sig : Signals) {
    struct sigaction Old;
    if (sigaction(Sig, nullptr, &Old) != 0) continue;
    if (!(Old.sa_flags & SA_SIGINFO) && Old.sa_handler == SIG_IGN) continue;
    struct sigaction Act;
    std::memset(&Act, 0, sizeof Act);
    Act.sa_handler = fwOnQuitSignal;
    sigemptyset(&Act.sa_mask);
    Act.sa_flags = 0;  // no SA_RESTART
    sigaction(Sig, &Act, nullptr);
  }
#endif
}

bool TfwCustomSDLEngine::SignalQuitPending() { return SignalQuit != 0; }

// Clears the signal flag only; an FQuitRequested that was already raised stays raised.
void TfwCustomSDLEngine::ClearSignalQuit() { SignalQuit = 0; }

// ---------------------------------------------------------------------------
// TfwCustomSDLEngine

TfwCustomSDLEngine::TfwCustomSDLEngine(bool Flag1, bool ShowCursor)
    : TfwCEEngineLayer(Flag1, ShowCursor), FQuitRequested(false), FScreen(nullptr),
      FVideoInfo(nullptr), FVideoFlags(0) {
  InstallQuitSignals();
}

// The exit procedure may already have shut SDL down; SDL_Quit accepts a repeated call.
TfwCustomSDLEngine::~TfwCustomSDLEngine() { SDL_Quit(); }

// The argument is ignored: what is shown is always the screen opened by OpenScreen, and nothing
// happens without one.
void TfwCustomSDLEngine::Flip(TfwCESurface *) {
  if (FScreen && FScreen->FSurface) SDL_Flip(FScreen->FSurface);
}

static std::string NotFound(const std::string &FileName) {
  return "File \"" + FileName + "\" not found";
}

// Always returns an object the caller owns, even when loading fails or the name is empty; IsValid
// tells whether it holds a picture. The other loaders answer a failed load with null.
TfwCESurface *TfwCustomSDLEngine::DoLoadSurface(const std::string &FileName, int32_t ColorKey) {
  std::unique_ptr<TfwSDLSurface> Surface(new TfwSDLSurface());
  if (!FileName.empty() && !Surface->LoadFromFile(FileName, ColorKey)) Log(NotFound(FileName));
  return Surface.release();
}

TfwCESound *TfwCustomSDLEngine::DoLoadSound(const std::string &FileName, int32_t Duration) {
  std::unique_ptr<TfwSDLSound> Sound(new TfwSDLSound(static_cast<uint32_t>(Duration)));
  // An empty name skips loading and yields a sound without a chunk, whose Play returns false.
  // Music and fonts give null for an empty name instead.
  if (!FileName.empty() && !Sound->LoadFromFile(FileName, 0)) {
    Sound.reset();
    Log(NotFound(FileName));
    return nullptr;
  }
  return Sound.release();
}

TfwCEMusic *TfwCustomSDLEngine::DoLoadMusic(const std::string &FileName) {
  std::unique_ptr<TfwSDLMusic> Music(new TfwSDLMusic());
  if (FileName.empty()) return nullptr;
  if (!Music->LoadFromFile(FileName, 0)) {
    Log(NotFound(FileName));
    return nullptr;
  }
  return Music.release();
}

TfwCEFont *TfwCustomSDLEngine::DoLoadFont(const std::string &FileName, int32_t Size) {
  std::unique_ptr<TfwSDLTTFont> Font(new TfwSDLTTFont());
  if (FileName.empty()) return nullptr;
  if (!Font->LoadFromFile(FileName, Size)) {
    Log(NotFound(FileName));
    return nullptr;
  }
  return Font.release();
}

void TfwCustomSDLEngine::PumpEvents() {
  SDL_PumpEvents();
  TakeQuitSignal();
}

void TfwCustomSDLEngine::TakeQuitSignal() {
  // The flag is copied, not cleared, so the request comes back at each call until ClearSignalQuit
  // runs.
  if (SignalQuit) FQuitRequested = true;
}

uint32_t TfwCustomSDLEngine::GetTicks() { return SDL_GetTicks(); }

void TfwCustomSDLEngine::Delay(uint32_t Ms) { SDL_Delay(Ms); }

uint32_t TfwCustomSDLEngine::MapColor(TfwCESurface *Surface, uint8_t R, uint8_t G, uint8_t B) {
  // A null or unloaded surface gives 0, but a surface of another class raises EInvalidCast, unlike
  // the draw methods.
  TfwSDLSurface *S = fwCheckedCast<TfwSDLSurface>(Surface);
  if (!S || !S->FSurface) return 0;
  return SDL_MapRGB(S->FSurface->format, R, G, B);
}

void TfwCustomSDLEngine::ClearScreen(uint32_t Color) {
  if (FScreen && FScreen->FSurface) SDL_FillRect(FScreen->FSurface, nullptr, Color);
}

void TfwCustomSDLEngine::SetMusicVolume(int32_t Volume) { Mix_VolumeMusic(Volume); }

// Channel -1 addresses all mixing channels at once.
void TfwCustomSDLEngine::SetSoundVolume(int32_t Volume) { Mix_Volume(-1, Volume); }

void TfwCustomSDLEngine::MusicFinished() {}

// The start-up steps shared by the platform engines.

static void LogLine(const char *Line) {
  if (Line) Log(Line);
}

TfwCESurface *TfwCustomSDLEngine::InitSDL(int32_t Width, int32_t Height,
                                          const TfwSDLInitSteps &Steps) {
  // Only a failed SDL start or a failed screen makes the result null. The results of the audio and
  // video-info steps are not used, so the program can run without sound.
  if (!StartSDL(Steps.SDLInitFlags, Steps.QuitProc, Steps.Lines.SDLStarted)) return nullptr;
  MakeInputStates(Steps.Lines.BeforeInputStates, Steps.Lines.AfterInputStates);
  OpenAudio(Steps.MusicFinishedHook, Steps.Lines.AudioOpened);
  ReadVideoInfo(Steps.Lines.VideoInfoRead);
  return OpenScreen(Width, Height, Steps.VideoFlags, Steps.Lines.VideoModeSet);
}

bool TfwCustomSDLEngine::StartSDL(uint32_t Flags, void (*QuitProc)(), const char *OkLine) {
  if (SDL_Init(Flags) < 0) {
    Log("sdl not initialized");
    return false;
  }
  LogLine(OkLine);
  // Registered only after SDL has started, so a failed start leaves no shut-down call behind.
  if (QuitProc) fwAddExitProc(QuitProc);
  return true;
}

void TfwCustomSDLEngine::MakeInputStates(const char *BeforeLine, const char *AfterLine) {
  LogLine(BeforeLine);
  TfwCEInputStates *Old = InputStates;
  // The new set is stored before the old one is deleted, so InputStates never points at a
  // destroyed object, and the old set stays if creation throws.
  InputStates = CreateInputStates();
  delete Old;
  LogLine(AfterLine);
}

bool TfwCustomSDLEngine::OpenAudio(void (*MusicFinishedHook)(), const char *OkLine) {
  // Opens 22050 Hz, 16-bit stereo. A buffer of 2048 sample frames lasts about 93 ms, which bounds
  // how quickly a started sound is heard. The volumes below come after it and are on SDL_mixer's
  // scale of 0 to 128.
  if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048) == -1) {
    Log("audio not initialized");
    return false;
  }
  LogLine(OkLine);
  Mix_VolumeMusic(25);
  Mix_Volume(-1, 37);
  Mix_HookMusicFinished(MusicFinishedHook);
  return true;
}

void TfwCustomSDLEngine::ReadVideoInfo(const char *OkLine) {
  // The structure belongs to SDL and must not be freed.
  FVideoInfo = SDL_GetVideoInfo();
  if (!FVideoInfo)
    Log("SDL_GetVideoInfo failed");
  else
    LogLine(OkLine);
}

TfwCESurface *TfwCustomSDLEngine::OpenScreen(int32_t Width, int32_t Height, uint32_t Flags,
                                             const char *OkLine) {
  FVideoFlags = Flags;
  // The wrapper is made before the result is known; with a null surface it is merely unloaded and
  // can be deleted. Resetting FScreen to null then keeps Flip and ClearScreen from using it.
  FScreen = new TfwSDLSurface(SDL_SetVideoMode(Width, Height, 16, Flags));
  if (!FScreen->IsValid()) {
    delete FScreen;
    FScreen = nullptr;
    Log("SDL_SetVideoMode failed");
    return nullptr;
  }
  LogLine(OkLine);
  // A null rectangle resets clipping to the whole screen.
  SDL_SetClipRect(FScreen->FSurface, nullptr);
  if (FShowCursor) {
    Log("show mouse cursor");
    SDL_ShowCursor(1);
  } else {
    Log("hide mouse cursor");
    SDL_ShowCursor(0);
  }
  Log("engine init done");
  return FScreen;
}

// SDL_mixer calls this from its audio thread and forbids calling mixer functions there, so an
// engine's MusicFinished should do no more than leave a note for the main thread. Without a global
// engine the event is dropped.
void fwForwardMusicFinished() {
  if (TfwCEEngineLayer *Engine = GetEngine()) Engine->MusicFinished();
}
