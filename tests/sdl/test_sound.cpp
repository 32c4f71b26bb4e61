// TfwSDLSound and TfwSDLMusic on real SDL_mixer (dummy audio driver), with
// the sound's clock driven through a test engine set as the global engine.
#include <atomic>
#include <chrono>
#include <thread>

#include "SdlTestSupport.h"
#include "TestEngine.h"

namespace {

// Checks sound effects and music against a running mixer. A sound counts as playing while its
// channel is busy, or while the ticks since its last start do not exceed its duration, unless its
// start tick is 0. The sound tests set those ticks by hand through Clock, so no test has to sit
// out a busy time. The music tests use a second fixture and ask the mixer about its single stream,
// waiting on real playback only for endings and repeats.
class Sound : public TSdlTest {
protected:
  void SetUp() override {
    TSdlTest::SetUp();
    SetEngine(&Clock);
    LongWav = File("long.wav");
    WriteWAV(LongWav, 3000);
  }
  void TearDown() override {
    // -1 stands for all channels. The engine pointer is cleared next, because Clock is a member of
    // the fixture and the global pointer must not outlive it.
    Mix_HaltChannel(-1);
    SetEngine(nullptr);
    TSdlTest::TearDown();
  }
  std::unique_ptr<TfwSDLSound> Loaded(uint32_t Duration) {
    auto S = std::make_unique<TfwSDLSound>(Duration);
    EXPECT_TRUE(S->LoadFromFile(LongWav, 0));
    return S;
  }
  // Starts S at tick Start, then stops its channel so that only the busy time counts.
  void StartAndStop(TfwSDLSound &S, uint32_t Start) {
    // The tick has to be set before Play, which records it as the start time.
    Clock.Ticks = Start;
    // A failing ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(S.Play(60));
    ASSERT_NE(S.Channel(), -1);
    Mix_HaltChannel(S.Channel());
    ASSERT_EQ(Mix_Playing(S.Channel()), 0);
  }
  // Installed as the global engine in SetUp; a test moves time by assigning Ticks.
  TTestEngine Clock;
  std::string LongWav;
};

}  // namespace

TEST_F(Sound, ANewSoundIsEmptyAndNeverStarted) {
  TfwSDLSound S(250);
  EXPECT_EQ(S.Duration(), 250u);
  EXPECT_EQ(S.StartTicks(), 0u);
  // 0 is also a real channel number, so the channel alone cannot tell whether a sound was started.
  // The start tick of 0 does that.
  EXPECT_EQ(S.Channel(), 0);
  EXPECT_EQ(S.Chunk(), nullptr);
  EXPECT_FALSE(S.IsPlaying());
  EXPECT_FALSE(S.Play(60));
}

TEST_F(Sound, AGoodFileLoadsAndLogsNothing) {
  TakeLog();
  TfwSDLSound S(250);
  EXPECT_TRUE(S.LoadFromFile(LongWav, 0));
  EXPECT_NE(S.Chunk(), nullptr);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(Sound, AMissingFileFailsAndAFailedReloadLeavesNoChunk) {
  auto S = Loaded(250);
  EXPECT_FALSE(S->LoadFromFile(File("missing.wav"), 0));
  EXPECT_EQ(S->Chunk(), nullptr);
  EXPECT_FALSE(S->Play(60));
}

TEST_F(Sound, AFileNameOf300CharactersReachesSDLAsIts255First) {
  std::string Path255 = PathOfLength(Dir(), 255, ".wav");
  // Only the 255-character name exists on disk, so the longer one loads only when it is cut.
  WriteWAV(Path255, 50);
  TfwSDLSound S(250);
  EXPECT_TRUE(S.LoadFromFile(Path255 + std::string(45, 'x'), 0));
}

TEST_F(Sound, PlayStartsOnAChannelSetsTheChunkVolumeAndTheStartTime) {
  auto S = Loaded(250);
  Clock.Ticks = 1000;
  ASSERT_TRUE(S->Play(60));
  EXPECT_GE(S->Channel(), 0);
  EXPECT_NE(Mix_Playing(S->Channel()), 0);
  // A volume of -1 asks the mixer for the current value without changing it.
  EXPECT_EQ(Mix_VolumeChunk(S->Chunk(), -1), 60);
  EXPECT_EQ(S->StartTicks(), 1000u);
  EXPECT_TRUE(S->IsPlaying());
  // 99000 ms after the start the 250 ms are long over, so only the busy channel can explain the
  // answer. The mixer runs on real time and is still within the three-second file.
  Clock.Ticks = 100000;
  EXPECT_TRUE(S->IsPlaying()) << "busy while the channel plays";
}

TEST_F(Sound, TheBusyTimeEndsAfter250AndBefore251Ms) {
  auto S = Loaded(250);
  StartAndStop(*S, 1000);
  Clock.Ticks = 1000;
  EXPECT_TRUE(S->IsPlaying());
  // The limit is inclusive: 1250 - 1000 = 250 is still busy, 1251 - 1000 = 251 is not.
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
  // This is 0xFFFFFF00. Unsigned subtraction carries the difference over the wrap: 16 - 0xFFFFFF00
  // gives 272, just within the duration, and 17 gives 273.
  StartAndStop(*S, 0xFFFFFFFFu - 255u);
  Clock.Ticks = 16;
  EXPECT_TRUE(S->IsPlaying());
  Clock.Ticks = 17;
  EXPECT_FALSE(S->IsPlaying());
  auto T = Loaded(250);
  // The same start with a shorter duration: 272 ms is more than 250, so the sound is over at tick
  // 16. A plain comparison of the two ticks would miss this.
  StartAndStop(*T, 0xFFFFFFFFu - 255u);
  Clock.Ticks = 16;
  EXPECT_FALSE(T->IsPlaying());
  // 0xFFFFFFFA, still before the wrap, with exactly 250 ms passed.
  Clock.Ticks = 0xFFFFFFFFu - 255u + 250u;
  EXPECT_TRUE(T->IsPlaying());
}

TEST_F(Sound, ABusyTimeOfZeroCoversOnlyTheMillisecondOfTheStart) {
  auto S = Loaded(0);
  // With a duration of 0 an elapsed time of 0 still fits, and 1 ms no longer does.
  StartAndStop(*S, 700);
  Clock.Ticks = 700;
  EXPECT_TRUE(S->IsPlaying());
  Clock.Ticks = 701;
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, AStartAtTickZeroReadsAsNeverStarted) {
  auto S = Loaded(250);
  // Tick 0 doubles as the mark for "not started", so this sound is reported as silent even though
  // its channel is audibly busy.
  Clock.Ticks = 0;
  ASSERT_TRUE(S->Play(60));
  EXPECT_EQ(S->StartTicks(), 0u);
  EXPECT_NE(Mix_Playing(S->Channel()), 0);
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, ANeverStartedSoundIsNotPlayingWhileChannelZeroIsBusy) {
  auto Other = Loaded(250);
  // Other's chunk is put straight on channel 0 and loops without end. S also reports channel 0, so
  // a check of the channel alone would take the other sound for its own.
  ASSERT_EQ(Mix_PlayChannel(0, Other->Chunk(), -1), 0);
  auto S = Loaded(250);
  EXPECT_EQ(S->Channel(), 0);
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, PlayWithoutAChunkChangesNothing) {
  auto S = Loaded(250);
  StartAndStop(*S, 300);
  // Kept to show that neither Unload nor the refused Play touches the channel number or the start
  // tick.
  int Channel = S->Channel();
  S->Unload();
  Clock.Ticks = 900;
  EXPECT_FALSE(S->Play(60));
  EXPECT_EQ(S->StartTicks(), 300u);
  EXPECT_EQ(S->Channel(), Channel);
}

TEST_F(Sound, AStartWithNoFreeChannelFailsAndKeepsTheEarlierStart) {
  // With a single channel the first Play takes it and the second finds none free.
  Mix_AllocateChannels(1);
  auto S = Loaded(250);
  Clock.Ticks = 500;
  ASSERT_TRUE(S->Play(60));
  Clock.Ticks = 900;
  EXPECT_FALSE(S->Play(60));
  // The refused start overwrites the channel with -1 but leaves the start tick. Mix_Playing(-1)
  // counts all busy channels, which is why the object then answers for any of them.
  EXPECT_EQ(S->Channel(), -1);
  EXPECT_EQ(S->StartTicks(), 500u);
  // Busy while any channel plays...
  Clock.Ticks = 100000;
  EXPECT_TRUE(S->IsPlaying());
  // ...and once none plays, the last accepted start decides.
  Mix_HaltChannel(-1);
  EXPECT_FALSE(S->IsPlaying());
  // 750 - 500 = 250 is within the duration. Had the refused start at 900 been recorded, 750 - 900
  // would wrap to a huge number and the answer would be false.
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
  // Channel 0 is busy and -1 would match it, but the start tick is still 0 and that decides first.
  EXPECT_EQ(S->Channel(), -1);
  EXPECT_FALSE(S->IsPlaying());
}

TEST_F(Sound, PlayWhileBusyStartsAgainOnAnotherChannel) {
  auto S = Loaded(250);
  Clock.Ticks = 100;
  ASSERT_TRUE(S->Play(60));
  int First = S->Channel();
  Clock.Ticks = 150;
  ASSERT_TRUE(S->Play(30));
  // The earlier start keeps its channel, so two channels play the same chunk while the object
  // remembers just the later one.
  EXPECT_NE(S->Channel(), First);
  EXPECT_EQ(S->StartTicks(), 150u);
  EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(Sound, AReloadKeepsTheStartTime) {
  auto S = Loaded(250);
  StartAndStop(*S, 1000);
  ASSERT_TRUE(S->LoadFromFile(LongWav, 0));
  EXPECT_EQ(S->StartTicks(), 1000u);
  // 100 ms after the kept start, so the busy time goes on across the reload.
  Clock.Ticks = 1100;
  EXPECT_TRUE(S->IsPlaying());
}

// ---------------------------------------------------------------------------
// Music

namespace {

// The mixer has one music stream shared by all pieces, so the state that these tests read is
// global. TearDown halts it before the base class shuts things down.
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
    // The 2 is the bytes in a 16-bit sample. At 22050 Hz in stereo, for instance, 600 ms come to
    // 22050 * 2 * 2 * 600 / 1000 = 52920 bytes.
    const long Bytes = static_cast<long>(Rate) * Channels * 2 * Ms / 1000;
    MixedBytes = 0;
    // The mixer calls this after each block it mixes. A lambda passed as a plain function pointer
    // cannot capture, so it counts into the static member, which is reset before the hook is in
    // place.
    Mix_SetPostMix([](void *, Uint8 *, int Len) { MixedBytes += Len; }, nullptr);
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (MixedBytes < Bytes && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Takes the hook out again, also after a timeout, so that later mixing is not counted.
    Mix_SetPostMix(nullptr, nullptr);
    return MixedBytes >= Bytes;
  }
  // Atomic because the audio thread adds to it while the test thread reads it.
  static inline std::atomic<long> MixedBytes{0};
  static bool WaitUntilStopped(int Ms) {
    // Polls every 10 ms, so 30000 allows 3000 looks. The return below looks once more after the
    // last sleep.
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
  // The single quotes keep each path one argument even if it contains spaces.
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
  // 33 differs from both the 20 of the first Play and the 90 of the refused ones, so finding it
  // afterwards shows that a refused Play leaves the volume alone.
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
  // Play refuses while music is running, so the stream has to be halted before the second start.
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
  // The 30 seconds are only an upper bound; the wait returns as soon as the 100 ms piece has
  // ended.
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
  EXPECT_EQ(Mix_VolumeMusic(-1), 30) << "the volume is set before the mixer refuses";
  EXPECT_FALSE(M.IsPlaying());
}

TEST_F(Music, FadeInStartsFading) {
  auto M = Loaded(Piece);
  ASSERT_TRUE(M->Play(20, true, 500));
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
}

TEST_F(Music, StopHaltsOrFadesAndAnswersWhetherMusicPlayed) {
  auto M = Loaded(Piece);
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
  // During the fade-out the stream still counts as playing, until the wait below sees it end.
  EXPECT_TRUE(M->IsPlaying());
  EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
  EXPECT_TRUE(WaitUntilStopped(30000));
}

TEST_F(Music, UnloadOfAnEmptyObjectLeavesOtherMusicPlaying) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  TfwSDLMusic Empty;
  // Halting is tied to holding a piece, so an empty object leaves the shared stream alone.
  Empty.Unload();
  EXPECT_TRUE(A->IsPlaying());
}

TEST_F(Music, UnloadOfAnObjectWithAPieceHaltsWhateverPlays) {
  auto A = Loaded(Piece);
  auto B = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  // B was not started, yet its piece is enough for Unload to halt the one stream, which A is
  // using.
  B->Unload();
  EXPECT_FALSE(A->IsPlaying());
  EXPECT_EQ(B->SDLMusic(), nullptr);
}

TEST_F(Music, LoadingOverAPlayingPieceHaltsItFirst) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  // The old piece is halted and let go even though the new file cannot be opened, so nothing of it
  // is left to play.
  EXPECT_FALSE(A->LoadFromFile(File("missing.wav"), 0));
  EXPECT_FALSE(A->IsPlaying());
  EXPECT_EQ(A->SDLMusic(), nullptr);
}

TEST_F(Music, DestroyingAPlayingPieceStopsTheMusic) {
  auto A = Loaded(Piece);
  ASSERT_TRUE(A->Play(20, true, 0));
  A.reset();
  // The object is gone, so the mixer itself is asked.
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}
