// TfwSDLSound and TfwSDLMusic on real SDL_mixer (dummy audio driver), with
// the sound's clock driven through a test engine set as the global engine.
#include <atomic>
#include <chrono>
#include <thread>

#include "SdlTestSupport.h"
#include "TestEngine.h"

namespace {

// Fixture for the sound tests: it gives each test an engine whose tick count the test sets by
// hand, and a WAV that outlasts the busy times used here. A test can therefore tell the two things
// IsPlaying looks at apart, the real mixer channel and the time since the start.
class Sound : public TSdlTest {
protected:
  void SetUp() override {
    TSdlTest::SetUp();
    // Clock is a member of the fixture, so the global engine points into the test object itself.
    // TearDown has to clear it again before the fixture is destroyed.
    SetEngine(&Clock);
    LongWav = File("long.wav");
    // Three seconds, so a channel is still sounding when a test asks about it right after Play.
    WriteWAV(LongWav, 3000);
  }
  void TearDown() override {
    // Channel -1 means every channel to SDL_mixer. Sounds a test left running end here, before the
    // base class tears down.
    Mix_HaltChannel(-1);
    SetEngine(nullptr);
    TSdlTest::TearDown();
  }
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void. If
  // loading fails, the failure is recorded and the caller still gets an object, one without a
  // chunk.
  std::unique_ptr<TfwSDLSound> Loaded(uint32_t Duration) {
    auto S = std::make_unique<TfwSDLSound>(Duration);
    EXPECT_TRUE(S->LoadFromFile(LongWav, 0));
    return S;
  }
  // Starts S at tick Start, then stops its channel so that only the busy time counts.
  void StartAndStop(TfwSDLSound &S, uint32_t Start) {
    // The tick has to be set before Play, which records it as the start time.
    Clock.Ticks = Start;
    ASSERT_TRUE(S.Play(60));
    // Guards the next call too: halting channel -1 would stop every channel, not just this
    // sound's. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_NE(S.Channel(), -1);
    Mix_HaltChannel(S.Channel());
    ASSERT_EQ(Mix_Playing(S.Channel()), 0);
  }
  TTestEngine Clock;
  std::string LongWav;
};

}  // namespace

TEST_F(Sound, ANewSoundIsEmptyAndNeverStarted) {
  TfwSDLSound S(250);
  EXPECT_EQ(S.Duration(), 250u);
  EXPECT_EQ(S.StartTicks(), 0u);
  // Channel 0 is also a real mixer channel, so this value alone cannot tell a new sound from a
  // started one. The start tick of 0 does that.
  EXPECT_EQ(S.Channel(), 0);
  EXPECT_EQ(S.Chunk(), nullptr);
  EXPECT_FALSE(S.IsPlaying());
  EXPECT_FALSE(S.Play(60));
}

TEST_F(Sound, AGoodFileLoadsAndLogsNothing) {
  // Drops whatever was logged before, so that the second TakeLog shows only what the load itself
  // wrote.
  TakeLog();
  TfwSDLSound S(250);
  EXPECT_TRUE(S.LoadFromFile(LongWav, 0));
  EXPECT_NE(S.Chunk(), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(Sound, AMissingFileFailsAndAFailedReloadLeavesNoChunk) {
  auto S = Loaded(250);
  EXPECT_FALSE(S->LoadFromFile(File("missing.wav"), 0));
  // The old chunk is gone although the new file never loaded, so a caller cannot fall back on the
  // earlier sound after a failed reload.
  EXPECT_EQ(S->Chunk(), nullptr);
  EXPECT_FALSE(S->Play(60));
}

TEST_F(Sound, AFileNameOf300CharactersReachesSDLAsIts255First) {
  std::string Path255 = PathOfLength(Dir(), 255, ".wav");
  WriteWAV(Path255, 50);
  TfwSDLSound S(250);
  // 255 + 45 makes 300 characters, and a file exists only under the first 255. The load can
  // succeed only if the name is cut exactly there.
  EXPECT_TRUE(S.LoadFromFile(Path255 + std::string(45, 'x'), 0));
}

TEST_F(Sound, PlayStartsOnAChannelSetsTheChunkVolumeAndTheStartTime) {
  auto S = Loaded(250);
  Clock.Ticks = 1000;
  ASSERT_TRUE(S->Play(60));
  EXPECT_GE(S->Channel(), 0);
  EXPECT_NE(Mix_Playing(S->Channel()), 0);
  // A volume of -1 asks without setting, so this reads back what Play gave the chunk.
  EXPECT_EQ(Mix_VolumeChunk(S->Chunk(), -1), 60);
  EXPECT_EQ(S->StartTicks(), 1000u);
  EXPECT_TRUE(S->IsPlaying());
  // 99000 ms after the start, far past the busy time of 250. The channel is still sounding, and
  // that is enough.
  Clock.Ticks = 100000;
  EXPECT_TRUE(S->IsPlaying()) << "busy while the channel plays";
}

TEST_F(Sound, TheBusyTimeEndsAfter250AndBefore251Ms) {
  auto S = Loaded(250);
  StartAndStop(*S, 1000);
  Clock.Ticks = 1000;
  EXPECT_TRUE(S->IsPlaying());
  // 1250 - 1000 = 250, and the limit itself still counts as busy. At 1251 the difference is 251
  // and the sound is over.
  Clock.Ticks = 1250;
  EXPECT_TRUE(S->IsPlaying());
  Clock.Ticks = 1251;
  EXPECT_FALSE(S->IsPlaying());
  Clock.Ticks = 5000;
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, TheBusyTimeIsMeasuredAcrossATickCounterWrap) {
  // Started 256 ms before the wrap, asked 16 ms after it: 272 ms have passed.
  auto S = Loaded(272);
  // The start is 0xFFFFFF00. In unsigned 32-bit arithmetic 16 - 0xFFFFFF00 gives 272, equal to the
  // busy time, and 17 gives 273, one too many. Comparing the current tick with start + duration
  // instead of subtracting would go wrong around the wrap.
  StartAndStop(*S, 0xFFFFFFFFu - 255u);
  Clock.Ticks = 16;
  EXPECT_TRUE(S->IsPlaying());
  Clock.Ticks = 17;
  EXPECT_FALSE(S->IsPlaying());
  // The same moment with a shorter busy time: 272 is more than 250, so it is over. The last check
  // lies before the wrap, exactly 250 ticks after the start, and is still busy.
  auto T = Loaded(250);
  StartAndStop(*T, 0xFFFFFFFFu - 255u);
  Clock.Ticks = 16;
  EXPECT_FALSE(T->IsPlaying());
  Clock.Ticks = 0xFFFFFFFFu - 255u + 250u;
  EXPECT_TRUE(T->IsPlaying());
}

TEST_F(Sound, ABusyTimeOfZeroCoversOnlyTheMillisecondOfTheStart) {
  auto S = Loaded(0);
  // With a duration of 0 the elapsed time at tick 700 is 0, which is within the limit. One tick
  // later it is not.
  StartAndStop(*S, 700);
  Clock.Ticks = 700;
  EXPECT_TRUE(S->IsPlaying());
  Clock.Ticks = 701;
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, AStartAtTickZeroReadsAsNeverStarted) {
  auto S = Loaded(250);
  // Tick 0 doubles as the mark for "never started". The channel really is sounding, yet IsPlaying
  // answers false, so the start tick is tested before the channel is asked.
  Clock.Ticks = 0;
  ASSERT_TRUE(S->Play(60));
  EXPECT_EQ(S->StartTicks(), 0u);
  EXPECT_NE(Mix_Playing(S->Channel()), 0);
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, ANeverStartedSoundIsNotPlayingWhileChannelZeroIsBusy) {
  auto Other = Loaded(250);
  // Looped without end on channel 0, the number a new sound also reports. If IsPlaying asked the
  // mixer without first checking for a start, S would take Other's playback for its own.
  ASSERT_EQ(Mix_PlayChannel(0, Other->Chunk(), -1), 0);
  auto S = Loaded(250);
  EXPECT_EQ(S->Channel(), 0);
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, PlayWithoutAChunkChangesNothing) {
  auto S = Loaded(250);
  StartAndStop(*S, 300);
  int Channel = S->Channel();
  // Unload drops the chunk but not the start time or the channel number. The refused Play at tick
  // 900 must leave both alone as well, hence 300 and not 900.
  S->Unload();
  Clock.Ticks = 900;
  EXPECT_FALSE(S->Play(60));
  EXPECT_EQ(S->StartTicks(), 300u);
  EXPECT_EQ(S->Channel(), Channel);
}

TEST_F(Sound, AStartWithNoFreeChannelFailsAndKeepsTheEarlierStart) {
  // With a single channel, the first Play takes it and the second finds none free.
  Mix_AllocateChannels(1);
  auto S = Loaded(250);
  Clock.Ticks = 500;
  ASSERT_TRUE(S->Play(60));
  Clock.Ticks = 900;
  EXPECT_FALSE(S->Play(60));
  // The failed start overwrites the channel with the mixer's -1 but not the start tick. From then
  // on, asking whether this sound's channel is busy asks about all channels.
  EXPECT_EQ(S->Channel(), -1);
  EXPECT_EQ(S->StartTicks(), 500u);
  // Busy while any channel plays...
  Clock.Ticks = 100000;
  EXPECT_TRUE(S->IsPlaying());
  // ...and once none plays, the last accepted start decides.
  Mix_HaltChannel(-1);
  // The clock still reads 100000, which is 99500 ms after the start at 500. Set back to 750, it
  // gives 250 ms, just inside the busy time; the refused start at 900 plays no part.
  EXPECT_FALSE(S->IsPlaying());
  Clock.Ticks = 750;
  EXPECT_TRUE(S->IsPlaying());
}

TEST_F(Sound, AStartWithNoFreeChannelAndNoEarlierStartLeavesItNotPlaying) {
  Mix_AllocateChannels(1);
  auto Other = Loaded(250);
  ASSERT_EQ(Mix_PlayChannel(0, Other->Chunk(), -1), 0);
  auto S = Loaded(250);
  Clock.Ticks = 500;
  EXPECT_FALSE(S->Play(60));
  EXPECT_EQ(S->Channel(), -1);
  // Channel -1 would count Other's playback, but the start tick is still 0, and that decides
  // first.
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, PlayWhileBusyStartsAgainOnAnotherChannel) {
  auto S = Loaded(250);
  Clock.Ticks = 100;
  ASSERT_TRUE(S->Play(60));
  int First = S->Channel();
  Clock.Ticks = 150;
  ASSERT_TRUE(S->Play(30));
  // Play does not stop the earlier playback, so both sound together. The volume belongs to the
  // chunk they share, which means the second call's 30 applies to the first playback as well.
  EXPECT_NE(S->Channel(), First);
  EXPECT_EQ(S->StartTicks(), 150u);
  EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(Sound, AReloadKeepsTheStartTime) {
  auto S = Loaded(250);
  StartAndStop(*S, 1000);
  ASSERT_TRUE(S->LoadFromFile(LongWav, 0));
  EXPECT_EQ(S->StartTicks(), 1000u);
  // Only 100 ms after the start at 1000, so the sound counts as playing although its channel was
  // halted and its chunk replaced.
  Clock.Ticks = 1100;
  EXPECT_TRUE(S->IsPlaying());
}

// A WAV's format as SDL reads it decides: what SDL 1.2's converter can take
// from it to the device's 22050 Hz, 16-bit stereo loads, and what would make
// it loop or run past its table of 9 filters is refused like a missing file.
TEST_F(Sound, AWavLoadsWhenTheConverterCanTakeItsFormat) {
  struct Case {
    const char *What;
    // Wider than the single byte SDL keeps for the channel count, so that 256 can be written to
    // the file and arrive as 0.
    uint16_t Channels;
    uint32_t Rate;
    uint16_t Bits;
    bool Loads;
  } Cases[] = {
      {"8-bit mono 11025 Hz", 1, 11025, 8, true},
      {"8-bit stereo 22050 Hz", 2, 22050, 8, true},
      {"16-bit mono 8000 Hz", 1, 8000, 16, true},
      {"16-bit stereo 22050 Hz, the device's own", 2, 22050, 16, true},
      {"16-bit stereo 44100 Hz", 2, 44100, 16, true},
      {"16-bit stereo 48000 Hz", 2, 48000, 16, true},
      {"16-bit stereo 96000 Hz", 2, 96000, 16, true},
      {"16-bit stereo 192000 Hz", 2, 192000, 16, true},
      {"16-bit, 4 channels, 44100 Hz", 4, 44100, 16, true},
      {"16-bit, 6 channels, 48000 Hz", 6, 48000, 16, true},
      {"3 channels at the device's rate: nothing to convert", 3, 22050, 16, true},
      {"3 channels at another rate: SDL refuses", 3, 44100, 16, false},
      {"5 channels at another rate: SDL refuses", 5, 11025, 8, false},
      {"0 channels: the channel loop never ends", 0, 22050, 16, false},
      {"0 channels, 8-bit, 11025 Hz", 0, 11025, 8, false},
      {"256 channels, 0 in SDL's byte", 256, 22050, 16, false},
      {"0 Hz: the rate loop never ends", 2, 0, 16, false},
      {"1 Hz: 14 doublings", 2, 1, 16, false},
      {"1 Hz, 8-bit mono", 1, 1, 8, false},
      {"21 Hz: 10 doublings", 2, 21, 16, false},
      {"22 Hz: 9 doublings, the table full", 2, 22, 16, true},
      {"172 Hz, 8-bit mono: 3 filters and 7 doublings", 1, 172, 8, false},
      {"173 Hz, 8-bit mono: 3 filters and 6 doublings", 1, 173, 8, true},
      {"22579199 Hz: 9 halvings", 2, 22579199, 16, true},
      {"22579200 Hz: 10 halvings", 2, 22579200, 16, false},
      {"2000000000 Hz", 2, 2000000000u, 16, false},
      {"2147483648 Hz, negative for SDL: doubled to 0", 2, 2147483648u, 16, false},
      {"12-bit samples: SDL cannot read them", 2, 22050, 12, false},
      {"24-bit samples", 2, 44100, 24, false},
      {"32-bit samples", 2, 44100, 32, false},
      {"0-bit samples", 2, 44100, 0, false},
  };
  // The case named in each message rather than by SCOPED_TRACE, whose thread
  // start-up can crash a wine process at exit.
  for (const Case &C : Cases) {
    std::string Path = File("format.wav");
    WriteWAVFormat(Path, C.Channels, C.Rate, C.Bits);
    // A new object for each row, so a chunk from an earlier row cannot hide a refusal. The load's
    // answer, the chunk and Play have to agree.
    TfwSDLSound S(250);
    EXPECT_EQ(S.LoadFromFile(Path, 0), C.Loads) << C.What;
    EXPECT_EQ(S.Chunk() != nullptr, C.Loads) << C.What;
    EXPECT_EQ(S.Play(60), C.Loads) << C.What;
    Mix_HaltChannel(-1);
  }
}

// The mixer's other sample formats reach the same converter with the rate
// and channels their headers say; their loaders' reading decides as SDL's
// does for a WAV. Rate codes of 8-bit VOC blocks: 1000000 / (256 - code) Hz;
// of extended blocks: 256000000 / (65536 - code) / channels Hz.
TEST_F(Sound, AIFFAndVOCFilesLoadWhenTheConverterCanTakeTheirFormat) {
  struct Case {
    const char *What;
    std::vector<uint8_t> Bytes;
    bool Loads;
  } Cases[] = {
      {"AIFF, 16-bit stereo 44100 Hz", AIFFBytes(2, 44100, 16), true},
      {"AIFF, 8-bit mono 11025 Hz", AIFFBytes(1, 11025, 8), true},
      {"AIFF, 16-bit stereo 44 Hz: byte order and 8 doublings", AIFFBytes(2, 44, 16), true},
      {"AIFF, 16-bit stereo 43 Hz: byte order and 9 doublings", AIFFBytes(2, 43, 16), false},
      {"AIFF, 16-bit stereo 2 Hz", AIFFBytes(2, 2, 16), false},
      {"AIFF, 16-bit stereo 30000000 Hz", AIFFBytes(2, 30000000, 16), false},
      {"AIFF, 0 channels", AIFFBytes(0, 22050, 16), false},
      {"AIFF, 1 Hz, which SDL_mixer reads as 0", AIFFBytes(2, 1, 16), false},
      {"AIFF, 24-bit samples", AIFFBytes(2, 44100, 24), false},
      {"8SVX, 8000 Hz", EightSVXBytes(8000), true},
      {"8SVX, 0 Hz", EightSVXBytes(0), false},
      {"8SVX, 1 Hz", EightSVXBytes(1), false},
      {"VOC, 8-bit data at 11111 Hz", VOCBytes({VOCSound8(166)}), true},
      {"VOC, 8-bit data at 3921 Hz", VOCBytes({VOCSound8(1)}), true},
      {"VOC, 16-bit stereo 22050 Hz", VOCBytes({VOCSound(22050, 16, 2)}), true},
      {"VOC, 8-bit mono 44100 Hz", VOCBytes({VOCSound(44100, 8, 1)}), true},
      {"VOC, 16-bit stereo 1 Hz", VOCBytes({VOCSound(1, 16, 2)}), false},
      {"VOC, 0 channels", VOCBytes({VOCSound(22050, 16, 0)}), false},
      {"VOC, 3 channels at 44100 Hz", VOCBytes({VOCSound(44100, 16, 3)}), false},
      {"VOC, extended stereo 22049 Hz", VOCBytes({VOCExtended(59731, true), VOCSound8(0)}), true},
      {"VOC, extended stereo 128000000 Hz", VOCBytes({VOCExtended(65535, true), VOCSound8(0)}), false},
      {"VOC, extended mono: the loader divides by 0 channels", VOCBytes({VOCExtended(59731, false), VOCSound8(0)}),
       false},
  };
  for (const Case &C : Cases) {
    // One name for every format, with an extension that says nothing, so the contents have to tell
    // the loader what it is reading.
    std::string Path = File("format.snd");
    WriteBytes(Path, C.Bytes);
    TfwSDLSound S(250);
    EXPECT_EQ(S.LoadFromFile(Path, 0), C.Loads) << C.What;
    EXPECT_EQ(S.Play(60), C.Loads) << C.What;
    Mix_HaltChannel(-1);
  }
}

#if !defined(_WIN32)
namespace {

// Ogg's page checksum: CRC-32 of polynomial 0x04C11DB7, unreflected, over the
// page with its checksum field zeroed.
uint32_t OggChecksum(const std::vector<uint8_t> &Page) {
  uint32_t Crc = 0;
  for (uint8_t Byte : Page) {
    Crc ^= static_cast<uint32_t>(Byte) << 24;
    for (int I = 0; I < 8; ++I) Crc = (Crc & 0x80000000u) ? (Crc << 1) ^ 0x04C11DB7u : Crc << 1;
  }
  return Crc;
}

// Sets the rate an Ogg Vorbis file's identification header or a FLAC file's
// STREAMINFO says, leaving the sound as it was encoded.
void SetRate(std::vector<uint8_t> &B, uint32_t Rate) {
  if (B[0] == 'O') {
    // Byte 26 holds the number of segments, and their sizes follow the 27-byte page header. With
    // one segment of 30 bytes, the packet starts at 28, the page ends at 58 and the rate lies in
    // bytes 40 to 43.
    const size_t Segments = B[26], Id = 27 + Segments;
    size_t Length = Id;
    for (size_t I = 0; I < Segments; ++I) Length += B[27 + I];
    for (int I = 0; I < 4; ++I) B[Id + 12 + I] = static_cast<uint8_t>(Rate >> (8 * I));
    // The checksum is taken with its own field at zero, so this must come after the new rate is
    // written and before OggChecksum runs. Without a matching checksum, a decoder would drop the
    // page.
    for (int I = 0; I < 4; ++I) B[22 + I] = 0;
    // Only the first page is summed. The later pages are unchanged and keep valid checksums.
    const uint32_t Crc = OggChecksum(std::vector<uint8_t>(B.begin(), B.begin() + Length));
    for (int I = 0; I < 4; ++I) B[22 + I] = static_cast<uint8_t>(Crc >> (8 * I));
  } else {
    // Skips the 4-byte marker and the 4-byte block header. The rate is a 20-bit big-endian field:
    // 22 is 0x00016, stored as 0x00, 0x01 and a high half-byte of 6.
    uint8_t *Info = &B[8];
    Info[10] = static_cast<uint8_t>(Rate >> 12);
    Info[11] = static_cast<uint8_t>(Rate >> 4);
    // The low half of this byte belongs to the channel count and sample size, so it is kept.
    Info[12] = static_cast<uint8_t>((Info[12] & 0x0F) | ((Rate & 0x0F) << 4));
  }
}

}  // namespace

// Made by sox at 8000 Hz, 16-bit stereo, then given another rate. (The
// Windows build's mixer reads neither format.)
TEST_F(Sound, OggAndFLACFilesLoadWhenTheConverterCanTakeTheirRate) {
  struct Case {
    const char *Type;
    uint32_t Rate;
    bool Loads;
  } Cases[] = {
      {"ogg", 8000, true},  {"ogg", 22, true},  {"ogg", 21, false},  {"ogg", 1, false},  {"ogg", 0x80000000u, false},
      {"flac", 8000, true}, {"flac", 22, true}, {"flac", 21, false}, {"flac", 1, false}, {"flac", 0, false},
  };
  for (const char *Type : {"ogg", "flac"}) {
    std::string Made = File(std::string("made.") + Type);
    // sox gets no input file and synthesises a tenth of a second of tone. The sample size is given
    // for FLAC only.
    std::string Cmd = std::string(SOX_PROGRAM) + " -q -n -r 8000 -c 2 " + (Type[0] == 'f' ? "-b 16 '" : "'") + Made +
                      "' synth 0.1 sine 440";
    ASSERT_EQ(std::system(Cmd.c_str()), 0) << Cmd;
  }
  for (const Case &C : Cases) {
    // Read again for each row, so each rate is patched into an unaltered copy of the encoded file.
    std::string Made = ReadFile(File(std::string("made.") + C.Type));
    std::vector<uint8_t> Bytes(Made.begin(), Made.end());
    SetRate(Bytes, C.Rate);
    std::string Path = File("format.snd");
    WriteBytes(Path, Bytes);
    TfwSDLSound S(250);
    EXPECT_EQ(S.LoadFromFile(Path, 0), C.Loads) << C.Type << " at " << C.Rate << " Hz";
    Mix_HaltChannel(-1);
  }
}
#endif

TEST_F(Sound, AWavIsRefusedAfterALoadedOneAndTheNextGoodOneLoads) {
  std::string Bad = File("bad.wav");
  // Zero channels: the file can be read, but the converter must not be given it. The refusal
  // removes the earlier chunk, and the object remains usable for the next load.
  WriteWAVFormat(Bad, 0, 22050, 16);
  auto S = Loaded(250);
  EXPECT_FALSE(S->LoadFromFile(Bad, 0));
  EXPECT_EQ(S->Chunk(), nullptr);
  EXPECT_TRUE(S->LoadFromFile(LongWav, 0));
}

// The filter count against SDL's own SDL_BuildAudioCVT, wherever SDL can be
// asked without harm: formats, channel counts and rates around each boundary,
// to several devices.
TEST(AudioConverter, TheFilterCountIsSDLsWhereverItFitsTheTable) {
  const Uint16 Formats[] = {AUDIO_U8, AUDIO_S8, AUDIO_U16LSB, AUDIO_S16LSB, AUDIO_U16MSB, AUDIO_S16MSB};
  const int Rates[] = {0,     1,     2,     21,    22,     99,     100,      172,      173,        1000,
                       8000,  11025, 22050, 22099, 44100,  48000,  96000,    192000,   22579199,   22579200,
                       -1,    -100,  -22050, 2147483647, static_cast<int>(0x80000000u), static_cast<int>(3000000000u)};
  struct Device {
    Uint16 Format;
    Uint8 Channels;
    int Rate;
  } Devices[] = {{AUDIO_S16LSB, 2, 22050}, {AUDIO_U8, 1, 11025}, {AUDIO_S16MSB, 6, 48000},
                 {AUDIO_U16LSB, 4, 44100}, {AUDIO_S8, 1, 8000},  {AUDIO_S16LSB, 8, 22050}};
  int Full = 0, Beyond = 0, Refused = 0;
  for (const Device &D : Devices)
    for (Uint16 Format : Formats)
      for (int Channels = 0; Channels <= 9; ++Channels)
        for (int Rate : Rates) {
          const Uint8 Ch = static_cast<Uint8>(Channels);
          // The result has three meanings: negative where SDL itself refuses, 0 up to the maximum
          // for a usable filter count, and one above the maximum for a conversion SDL must not be
          // asked about.
          const int Count = fwSDLAudioCVTFilters(Format, Ch, Rate, D.Format, D.Channels, D.Rate);
          // This has to come before SDL_BuildAudioCVT, which for these inputs would loop for ever
          // or write past the end of its table.
          if (Count > fwSDLAudioCVTMaxFilters) {
            EXPECT_EQ(Count, fwSDLAudioCVTMaxFilters + 1) << "counting stops past the table";
            ++Beyond;
            continue;
          }
          const std::string What = (testing::Message() << std::hex << Format << std::dec << ", " << Channels << " ch, "
                                                       << Rate << " Hz to " << std::hex << D.Format << std::dec << ", "
                                                       << int(D.Channels) << " ch, " << D.Rate << " Hz")
                                       .GetString();
          SDL_AudioCVT Cvt;
          const int Result = SDL_BuildAudioCVT(&Cvt, Format, Ch, Rate, D.Format, D.Channels, D.Rate);
          if (Count < 0) {
            EXPECT_EQ(Result, -1) << What;
            ++Refused;
            continue;
          }
          // SDL answers 1 when a conversion is needed and 0 when the formats already match; the
          // number of filters is left in filter_index.
          EXPECT_EQ(Result, Count > 0 ? 1 : 0) << What;
          EXPECT_EQ(Cvt.filter_index, Count) << What;
          if (Count == fwSDLAudioCVTMaxFilters) ++Full;
        }
  // The sweep reaches each side of the table's end, and SDL's own refusal.
  EXPECT_GT(Full, 0);
  EXPECT_GT(Beyond, 0);
  EXPECT_GT(Refused, 0);
}

// ---------------------------------------------------------------------------
// Music

namespace {

// Fixture for the music tests. SDL_mixer has a single music stream, so objects made by Loaded
// share playback and volume, and several tests rely on one object seeing or stopping what another
// started.
class Music : public TSdlTest {
protected:
  void SetUp() override {
    TSdlTest::SetUp();
    Piece = File("piece.wav");
    WriteWAV(Piece, 3000);
  }
  void TearDown() override {
    Mix_HaltMusic();
    TSdlTest::TearDown();
  }
  std::unique_ptr<TfwSDLMusic> Loaded(const std::string &Path) {
    auto M = std::make_unique<TfwSDLMusic>();
    EXPECT_TRUE(M->LoadFromFile(Path, 0));
    return M;
  }
  // Waits until the mixer has mixed Ms milliseconds of sound more than now:
  // the mixer's own clock, which a busy machine only slows down.
  static bool WaitUntilMixed(int Ms, int TimeoutMs = 30000) {
    int Rate = 0, Channels = 0;
    Uint16 Format = 0;
    if (!Mix_QuerySpec(&Rate, &Format, &Channels)) return false;
    // Assumes 2 bytes per sample. At 22050 Hz stereo, 600 ms comes to 22050 x 2 x 2 x 600 / 1000 =
    // 52920 bytes.
    const long Bytes = static_cast<long>(Rate) * Channels * 2 * Ms / 1000;
    // Reset before the callback is installed; afterwards it could wipe out bytes already counted.
    MixedBytes = 0;
    // The callback runs on SDL's audio thread, so the counter is atomic. It is static because a
    // lambda that captures nothing is needed to serve as a C function pointer.
    Mix_SetPostMix([](void *, Uint8 *, int Len) { MixedBytes += Len; }, nullptr);
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (MixedBytes < Bytes && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Mix_SetPostMix(nullptr, nullptr);
    // Compares once more instead of reporting the timeout, so a total reached right at the
    // deadline still counts.
    return MixedBytes >= Bytes;
  }
  static inline std::atomic<long> MixedBytes{0};
  // Polls about every 10 ms for roughly Ms milliseconds and returns as soon as the music ends. The
  // last look after the loop catches an end during the final sleep.
  static bool WaitUntilStopped(int Ms) {
    for (int I = 0; I < Ms / 10; ++I) {
      if (!Mix_PlayingMusic()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !Mix_PlayingMusic();
  }
  std::string Piece;
};

}  // namespace

TEST_F(Music, AGoodFileLoadsAndLogsNothing) {
  TakeLog();
  TfwSDLMusic M;
  EXPECT_TRUE(M.LoadFromFile(Piece, 0));
  EXPECT_NE(M.SDLMusic(), nullptr);
  EXPECT_FALSE(M.IsPlaying());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(Music, AnMP3FileLoadsAndPlays) {
  std::string Mp3 = File("piece.mp3");
  // Encodes the fixture's WAV, so the test needs no stored MP3. The quotes keep paths with spaces
  // whole.
  std::string Cmd = std::string(LAME_PROGRAM) + " --quiet -b 64 '" + Piece + "' '" + Mp3 + "'";
  ASSERT_EQ(std::system(Cmd.c_str()), 0);
  auto M = Loaded(Mp3);
  EXPECT_TRUE(M->Play(20, true, 0));
  EXPECT_TRUE(M->IsPlaying());
}

TEST_F(Music, AMissingFileFailsAndAFailedReloadLeavesNoPiece) {
  auto M = Loaded(Piece);
  EXPECT_FALSE(M->LoadFromFile(File("missing.mp3"), 0));
  EXPECT_EQ(M->SDLMusic(), nullptr);
}

TEST_F(Music, AFileNameOf300CharactersReachesSDLAsIts255First) {
  std::string Path255 = PathOfLength(Dir(), 255, ".wav");
  WriteWAV(Path255, 100);
  TfwSDLMusic M;
  EXPECT_TRUE(M.LoadFromFile(Path255 + std::string(45, 'x'), 0));
}

TEST_F(Music, PlaySetsTheVolumeAndStarts) {
  auto M = Loaded(Piece);
  EXPECT_TRUE(M->Play(20, true, 0));
  EXPECT_TRUE(M->IsPlaying());
  EXPECT_EQ(Mix_VolumeMusic(-1), 20);
}

TEST_F(Music, PlayWhileMusicPlaysChangesNothing) {
  auto A = Loaded(Piece);
  auto B = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  // A value neither Play call uses. If a refused Play touched the volume before noticing the
  // running music, 90 would show up here.
  Mix_VolumeMusic(33);
  EXPECT_TRUE(B->IsPlaying()) << "the one stream is asked, whoever started it";
  EXPECT_FALSE(B->Play(90, false, 0));
  EXPECT_FALSE(A->Play(90, false, 0));
  EXPECT_EQ(Mix_VolumeMusic(-1), 33);
  EXPECT_TRUE(A->IsPlaying());
}

TEST_F(Music, ANegativeVolumeKeepsTheVolumeAndZeroSetsIt) {
  auto M = Loaded(Piece);
  Mix_VolumeMusic(41);
  ASSERT_TRUE(M->Play(-1, true, 0));
  EXPECT_EQ(Mix_VolumeMusic(-1), 41);
  // Play refuses while music runs, so the stream must be stopped before the second volume can be
  // tried.
  Mix_HaltMusic();
  ASSERT_TRUE(M->Play(0, true, 0));
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_TRUE(M->IsPlaying());
}

TEST_F(Music, LoopFalsePlaysOnceAndLoopTrueRepeats) {
  std::string Short = File("short.wav");
  WriteWAV(Short, 100);
  auto M = Loaded(Short);
  ASSERT_TRUE(M->Play(20, false, 0));
  // The 100 ms piece has to end by itself, which shows that it was not looped. The long timeout
  // only matters on a slow machine.
  EXPECT_TRUE(WaitUntilStopped(30000));
  ASSERT_TRUE(M->Play(20, true, 0));
  // Six times the piece's length mixed: played once it would have ended.
  ASSERT_TRUE(WaitUntilMixed(600));
  EXPECT_TRUE(M->IsPlaying());
}

TEST_F(Music, PlayWithoutAPieceIsRefusedByTheMixer) {
  TfwSDLMusic M;
  Mix_VolumeMusic(10);
  EXPECT_FALSE(M.Play(30, true, 0));
  // Play sets the volume first and starts the piece second, so a refused start still leaves a
  // changed volume behind.
  EXPECT_EQ(Mix_VolumeMusic(-1), 30) << "the volume is set before the mixer refuses";
  EXPECT_FALSE(M.IsPlaying());
}

TEST_F(Music, FadeInStartsFading) {
  auto M = Loaded(Piece);
  // The third argument is the fade-in time in milliseconds. The state is read at once, well within
  // the 500.
  ASSERT_TRUE(M->Play(20, true, 500));
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
}

TEST_F(Music, StopHaltsOrFadesAndAnswersWhetherMusicPlayed) {
  auto M = Loaded(Piece);
  // With nothing playing there is nothing to stop, and the answer is false.
  EXPECT_FALSE(M->Stop(0));
  ASSERT_TRUE(M->Play(20, true, 0));
  EXPECT_TRUE(M->Stop(0));
  EXPECT_FALSE(M->IsPlaying());
  ASSERT_TRUE(M->Play(20, true, 0));
  // A negative fade time halts at once, just as 0 does.
  EXPECT_TRUE(M->Stop(-5));
  EXPECT_FALSE(M->IsPlaying());
  ASSERT_TRUE(M->Play(20, true, 0));
  EXPECT_TRUE(M->Stop(500));
  // A fade only begins here: the music goes on counting as playing until the 500 ms have run out,
  // so a caller cannot take true from Stop to mean silence.
  EXPECT_TRUE(M->IsPlaying());
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  EXPECT_TRUE(WaitUntilStopped(30000));
}

TEST_F(Music, UnloadOfAnEmptyObjectLeavesOtherMusicPlaying) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  TfwSDLMusic Empty;
  // An object without a piece must not halt the shared stream, or destroying an unused one would
  // cut off music that belongs to another.
  Empty.Unload();
  EXPECT_TRUE(A->IsPlaying());
}

TEST_F(Music, UnloadOfAnObjectWithAPieceHaltsWhateverPlays) {
  auto A = Loaded(Piece);
  auto B = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  // B never started anything, yet unloading its piece stops A's music: the halt applies to the
  // shared stream and does not ask whose piece is playing.
  B->Unload();
  EXPECT_FALSE(A->IsPlaying());
  EXPECT_EQ(B->SDLMusic(), nullptr);
}

TEST_F(Music, LoadingOverAPlayingPieceHaltsItFirst) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  // The old piece is halted and released before the new file is tried, so even a failed load ends
  // the music.
  EXPECT_FALSE(A->LoadFromFile(File("missing.wav"), 0));
  EXPECT_FALSE(A->IsPlaying());
  EXPECT_EQ(A->SDLMusic(), nullptr);
}

TEST_F(Music, DestroyingAPlayingPieceStopsTheMusic) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  A.reset();
  // Asks the mixer directly, since the object is gone.
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}
