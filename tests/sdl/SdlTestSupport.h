// Shared pieces of the SDL back-end tests: a fixture that works in a scratch
// folder with its own log and starts real SDL on the dummy drivers, and
// writers for small BMP and WAV files made at test time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestProcess.h"
#include "fwLogging.h"
#include "sdl/fwCustomSDLEngine.h"

// Every test process runs SDL with no display and no sound card.
inline void UseDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Closes the mixer as often as it was opened: the engine never closes it, and
// SDL_mixer would otherwise answer the next Mix_OpenAudio from its old state.
inline void CloseMixerFully() {
  while (Mix_QuerySpec(nullptr, nullptr, nullptr) > 0) Mix_CloseAudio();
}

// Writes a W by H 24-bit BMP whose pixel (x, y) is Color(x, y) as 0xRRGGBB.
inline void WriteBMP(const std::string &Path, int W, int H, const std::function<uint32_t(int, int)> &Color) {
  SDL_Surface *S = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(S, nullptr);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint32_t C = Color(X, Y);
      Uint8 *P = static_cast<Uint8 *>(S->pixels) + Y * S->pitch + X * 3;
      // Masks 0xFF0000/0x00FF00/0x0000FF on a little-endian machine: B, G, R.
      P[0] = C & 0xFF;
      P[1] = (C >> 8) & 0xFF;
      P[2] = (C >> 16) & 0xFF;
    }
  ASSERT_EQ(SDL_SaveBMP(S, Path.c_str()), 0);
  SDL_FreeSurface(S);
}

// Writes the RIFF header of a PCM WAV whose fmt chunk says Channels, Rate and
// Bits, whatever they are, with DataBytes bytes of data to follow.
inline void WriteWAVHeader(std::FILE *F, uint16_t Channels, uint32_t Rate, uint16_t Bits, uint32_t DataBytes) {
  auto U32 = [&](uint32_t V) { for (int I = 0; I < 4; ++I) std::fputc((V >> (8 * I)) & 0xFF, F); };
  auto U16 = [&](uint16_t V) { std::fputc(V & 0xFF, F); std::fputc(V >> 8, F); };
  const uint16_t BlockAlign = static_cast<uint16_t>(Channels * ((Bits + 7) / 8));
  std::fwrite("RIFF", 1, 4, F);
  U32(36 + DataBytes);
  std::fwrite("WAVEfmt ", 1, 8, F);
  U32(16);
  U16(1);
  U16(Channels);
  U32(Rate);
  U32(Rate * BlockAlign);
  U16(BlockAlign);
  U16(Bits);
  std::fwrite("data", 1, 4, F);
  U32(DataBytes);
}

// Writes a 22050 Hz, 16-bit, stereo PCM WAV of Ms milliseconds of a square
// wave (silence when Amplitude is 0).
inline void WriteWAV(const std::string &Path, int Ms, int16_t Amplitude = 3000) {
  const uint32_t Rate = 22050;
  uint32_t Frames = Rate * static_cast<uint32_t>(Ms) / 1000;
  std::FILE *F = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(F, nullptr);
  WriteWAVHeader(F, 2, Rate, 16, Frames * 2 * 2);
  auto U16 = [&](uint16_t V) { std::fputc(V & 0xFF, F); std::fputc(V >> 8, F); };
  for (uint32_t I = 0; I < Frames; ++I) {
    int16_t V = ((I / 50) % 2) ? Amplitude : static_cast<int16_t>(-Amplitude);
    U16(static_cast<uint16_t>(V));
    U16(static_cast<uint16_t>(V));
  }
  std::fclose(F);
}

// Writes a PCM WAV whose fmt chunk says Channels, Rate and Bits, whatever
// they are, with DataBytes bytes of a ramp as its data.
inline void WriteWAVFormat(const std::string &Path, uint16_t Channels, uint32_t Rate, uint16_t Bits,
                           uint32_t DataBytes = 4096) {
  std::FILE *F = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(F, nullptr);
  WriteWAVHeader(F, Channels, Rate, Bits, DataBytes);
  for (uint32_t I = 0; I < DataBytes; ++I) std::fputc(static_cast<int>(I * 7) & 0xFF, F);
  std::fclose(F);
}

// Writes Bytes as the file Path.
inline void WriteBytes(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  std::FILE *F = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(F, nullptr);
  ASSERT_EQ(std::fwrite(Bytes.data(), 1, Bytes.size(), F), Bytes.size());
  std::fclose(F);
}

inline void PutBE(std::vector<uint8_t> &B, uint32_t V, int Bytes) {
  for (int I = Bytes - 1; I >= 0; --I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutLE(std::vector<uint8_t> &B, uint32_t V, int Bytes) {
  for (int I = 0; I < Bytes; ++I) B.push_back(static_cast<uint8_t>(V >> (8 * I)));
}
inline void PutText(std::vector<uint8_t> &B, const char *Text) {
  for (; *Text; ++Text) B.push_back(static_cast<uint8_t>(*Text));
}

// An AIFF whose COMM chunk says Channels, Rate (as the 80-bit float of the
// format) and Bits, with Frames frames of a ramp.
inline std::vector<uint8_t> AIFFBytes(uint16_t Channels, uint32_t Rate, uint16_t Bits, uint32_t Frames = 1000) {
  std::vector<uint8_t> Comm, Data;
  PutBE(Comm, Channels, 2);
  PutBE(Comm, Frames, 4);
  PutBE(Comm, Bits, 2);
  int Exponent = 0;
  while (Rate >> (Exponent + 1)) ++Exponent;
  PutBE(Comm, Rate ? 0x3FFFu + static_cast<uint32_t>(Exponent) : 0u, 2);
  const uint64_t Mantissa = Rate ? static_cast<uint64_t>(Rate) << (63 - Exponent) : 0;
  PutBE(Comm, static_cast<uint32_t>(Mantissa >> 32), 4);
  PutBE(Comm, static_cast<uint32_t>(Mantissa), 4);
  const uint32_t Bytes = Frames * Channels * (Bits / 8);
  for (uint32_t I = 0; I < Bytes; ++I) Data.push_back(static_cast<uint8_t>(I * 7));
  std::vector<uint8_t> B;
  PutText(B, "FORM");
  PutBE(B, static_cast<uint32_t>(4 + 8 + Comm.size() + 8 + 8 + Data.size()), 4);
  PutText(B, "AIFFCOMM");
  PutBE(B, static_cast<uint32_t>(Comm.size()), 4);
  B.insert(B.end(), Comm.begin(), Comm.end());
  PutText(B, "SSND");
  PutBE(B, static_cast<uint32_t>(8 + Data.size()), 4);
  PutBE(B, 0, 4);
  PutBE(B, 0, 4);
  B.insert(B.end(), Data.begin(), Data.end());
  return B;
}

// An 8SVX (the IFF 8-bit mono sample) of Rate Hz.
inline std::vector<uint8_t> EightSVXBytes(uint16_t Rate, uint32_t Bytes = 1000) {
  std::vector<uint8_t> B;
  PutText(B, "FORM");
  PutBE(B, 4 + 8 + 20 + 8 + Bytes, 4);
  PutText(B, "8SVXVHDR");
  PutBE(B, 20, 4);
  PutBE(B, Bytes, 4);  // one-shot samples
  PutBE(B, 0, 4);      // repeated samples
  PutBE(B, 0, 4);      // samples per cycle
  PutBE(B, Rate, 2);
  B.push_back(1);        // octaves
  B.push_back(0);        // no compression
  PutBE(B, 0x10000, 4);  // volume
  PutText(B, "BODY");
  PutBE(B, Bytes, 4);
  for (uint32_t I = 0; I < Bytes; ++I) B.push_back(static_cast<uint8_t>(I * 7));
  return B;
}

// A Creative Voice file of the given blocks, and its blocks: 8-bit sound with
// a rate code, sound with its own rate, size and channels, and the extended
// block that gives the rate code and channels of the 8-bit block after it.
inline std::vector<uint8_t> VOCBytes(const std::vector<std::vector<uint8_t>> &Blocks) {
  std::vector<uint8_t> B;
  PutText(B, "Creative Voice File\x1A");
  PutLE(B, 26, 2);
  PutLE(B, 0x010A, 2);
  PutLE(B, 0x1129, 2);
  for (const auto &Block : Blocks) B.insert(B.end(), Block.begin(), Block.end());
  B.push_back(0);
  return B;
}
inline std::vector<uint8_t> VOCSound8(uint8_t RateCode, uint32_t Bytes = 1000) {
  std::vector<uint8_t> B{1};
  PutLE(B, 2 + Bytes, 3);
  B.push_back(RateCode);
  B.push_back(0);
  for (uint32_t I = 0; I < Bytes; ++I) B.push_back(static_cast<uint8_t>(I * 7));
  return B;
}
inline std::vector<uint8_t> VOCSound(uint32_t Rate, uint8_t Bits, uint8_t Channels, uint32_t Bytes = 1000) {
  std::vector<uint8_t> B{9};
  PutLE(B, 12 + Bytes, 3);
  PutLE(B, Rate, 4);
  B.push_back(Bits);
  B.push_back(Channels);
  PutLE(B, Bits == 16 ? 4 : 0, 2);
  PutLE(B, 0, 4);
  for (uint32_t I = 0; I < Bytes; ++I) B.push_back(static_cast<uint8_t>(I * 7));
  return B;
}
inline std::vector<uint8_t> VOCExtended(uint16_t RateCode, bool Stereo) {
  std::vector<uint8_t> B{8};
  PutLE(B, 4, 3);
  PutLE(B, RateCode, 2);
  B.push_back(0);
  B.push_back(Stereo ? 1 : 0);
  return B;
}

// A path of exactly Length characters in Dir (the file name fills it up).
inline std::string PathOfLength(const TTempDir &Dir, size_t Length, const std::string &Suffix) {
  std::string Base = Dir.Path() + "/";
  size_t Fill = Length - Base.size() - Suffix.size();
  return Base + std::string(Fill, 'n') + Suffix;
}

// Screens an engine's Init opened: the engine never releases its screen
// object (the program keeps it as its Screen), so the tests keep them too.
// (The list itself is never destroyed, so it keeps them to the very end.)
inline std::vector<TfwCESurface *> &KeptScreens() {
  static auto *Kept = new std::vector<TfwCESurface *>();
  return *Kept;
}

inline const std::string GoodFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// A test in a scratch folder with its own "output.log" and real SDL.
class TSdlTest : public ::testing::Test {
protected:
  // What SetUp starts; a derived fixture may change them in its constructor.
  bool FStartSDL = true;
  bool FOpenVideo = true;
  bool FOpenAudio = true;

  void SetUp() override {
    UseDummyDrivers();
    FDir = std::make_unique<TTempDir>();
    FCd = std::make_unique<TChangeDir>(FDir->Path());
    fwLoggingStartup();
    if (FStartSDL) {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    if (FStartSDL && FOpenVideo) {
      Video = SDL_SetVideoMode(320, 240, 16, 0);
      ASSERT_NE(Video, nullptr) << SDL_GetError();
    }
    if (FStartSDL && FOpenAudio) {
      ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048), 0) << SDL_GetError();
    }
  }

  void TearDown() override {
    FTarget.reset();
    CloseMixerFully();
    SDL_Quit();
    fwLoggingShutdown();
    FCd.reset();
    FDir.reset();
  }

  // The lines logged since the last call (the log is closed, read and begun anew).
  std::vector<std::string> TakeLog() {
    fwLoggingShutdown();
    std::vector<std::string> Lines = SplitLines(ReadFile("output.log"), LogLineEnd());
    fwLoggingStartup();
    return Lines;
  }

  static std::string LogLineEnd() {
#if defined(FW_TARGET_WINDOWS)
    return "\r\n";
#else
    return "\n";
#endif
  }

  const TTempDir &Dir() const { return *FDir; }
  std::string File(const std::string &Name) const { return FDir->File(Name); }

  // A TfwSDLSurface view of the video surface that does not own it.
  struct TBorrowed : TfwSDLSurface {
    explicit TBorrowed(SDL_Surface *S) : TfwSDLSurface(S) {}
    ~TBorrowed() override { FSurface = nullptr; }
  };
  TBorrowed *Target() {
    if (!FTarget) FTarget = std::make_unique<TBorrowed>(Video);
    return FTarget.get();
  }

  uint32_t VideoPixel(int X, int Y) { return GetSurfacePixel(Video, X, Y); }
  uint32_t Mapped(uint32_t RGB) {
    return SDL_MapRGB(Video->format, (RGB >> 16) & 0xFF, (RGB >> 8) & 0xFF, RGB & 0xFF);
  }
  void FillVideo(uint32_t RGB) { SDL_FillRect(Video, nullptr, Mapped(RGB)); }

  SDL_Surface *Video = nullptr;

private:
  std::unique_ptr<TTempDir> FDir;
  std::unique_ptr<TChangeDir> FCd;
  std::unique_ptr<TBorrowed> FTarget;
};
