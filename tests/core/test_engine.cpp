/*
 * Checks the engine layer's shared behaviour without a real device: presenting frames, passing
 * loader calls through, handing over input states, holding the global engine and drawing text. The
 * test engine records its calls and takes its clock from a field, while a loader subclass and a
 * fake font let a test choose the results that come back. The draw journal and the count of
 * destroyed surfaces outlive a single test, so they are cleared or compared with an earlier value.
 */
#include <gtest/gtest.h>

#include "TestEngine.h"
#include "fwCustomEngine.h"

namespace {
// Hands back what it was given, so a test sees the loaders pass it through.
class TLoaderEngine : public TTestEngine {
public:
  std::string LastName;
  int32_t LastParam = 0;
  TfwCESurface *SurfaceResult = nullptr;
  TfwCESurface *DoLoadSurface(const std::string &N, int32_t P) override {
    LastName = N;
    LastParam = P;
    return SurfaceResult;
  }
  TfwCESound *DoLoadSound(const std::string &N, int32_t P) override {
    LastName = N;
    LastParam = P;
    return nullptr;
  }
  TfwCEFont *DoLoadFont(const std::string &N, int32_t P) override {
    LastName = N;
    LastParam = P;
    return nullptr;
  }
  TfwCEMusic *DoLoadMusic(const std::string &N) override {
    LastName = N;
    return nullptr;
  }
};

// A font whose rendering the test controls.
class TFakeFont : public TfwCEFont {
public:
  bool Renders = true;
  TTestSurface *Last = nullptr;
  bool LoadFromFile(const std::string &, int32_t) override { return true; }
  TfwCESurface *RenderText(const std::string &Text, uint32_t) override {
    if (!Renders) return nullptr;
    // Whoever asked for the surface must free it. DrawText does so before it returns, so Last must
    // not be dereferenced after that.
    return Last = new TTestSurface(static_cast<int32_t>(Text.size()) * 7, 14);
  }
  TfwCESurface *RenderTextShaded(const std::string &T, uint32_t C, uint32_t) override { return RenderText(T, C); }
  int32_t TextWidth(const std::string &T) override { return static_cast<int32_t>(T.size()) * 7; }
};
}  // namespace

#if !defined(FW_TARGET_WINDOWS)
// The handhelds present at once; the Windows build paces its frames.
TEST(EngineLayer, ShowFrameCountsFlipsAndRecordsTheTicksAfterFlip) {
  TTestEngine E;
  TTestSurface Screen(320, 240);
  E.ScreenSurface = &Screen;
  E.Ticks = 1000;
  E.TicksPerRead = 5;
  for (bool Wait : {true, false, true}) {
    E.Calls.clear();
    // The frame time must be the tick value from before ShowFrame, so the step the clock makes
    // when it is read must not show up in it.
    uint32_t Before = E.Ticks;
    E.ShowFrame(&Screen, Wait);
    EXPECT_EQ(E.Calls, (std::vector<std::string>{"Flip screen", "GetTicks"}));
    EXPECT_EQ(E.LastFrameTicks(), Before);
  }
  EXPECT_EQ(E.FrameCount(), 3u);
  // A null surface still counts as a frame and still ends with a clock read, so the count goes
  // from 3 to 4.
  E.ShowFrame(nullptr, true);
  EXPECT_EQ(E.Calls.back(), "GetTicks");
  EXPECT_EQ(E.FrameCount(), 4u);
  // Screen is declared after E and is destroyed first, so the engine must let go of it here.
  E.ScreenSurface = nullptr;
}
#endif

TEST(EngineLayer, LoadersPassTheirArgumentsAndResultsThrough) {
  TLoaderEngine E;
  TTestSurface S(1, 1);
  E.SurfaceResult = &S;
  EXPECT_EQ(E.LoadSurface("data/images/floor1.bmp", 0xFF00FF), &S);
  EXPECT_EQ(E.LastName, "data/images/floor1.bmp");
  EXPECT_EQ(E.LastParam, 0xFF00FF);
  // A loader that yields null is passed on as null and not turned into an error.
  E.SurfaceResult = nullptr;
  EXPECT_EQ(E.LoadSurface("x", 0), nullptr);
  EXPECT_EQ(E.LoadSound("data/sound/steps.wav", 250), nullptr);
  EXPECT_EQ(E.LastParam, 250);
  EXPECT_EQ(E.LoadFont("data/font/arial.ttf", 14), nullptr);
  EXPECT_EQ(E.LastParam, 14);
  EXPECT_EQ(E.LoadMusic("data/music/prologue.mp3"), nullptr);
  EXPECT_EQ(E.LastName, "data/music/prologue.mp3");
}

TEST(EngineLayer, WithoutInputStatesInputOperationsDoNothing) {
  auto *E = new TTestEngine();
  E->UpdateInput();
  EXPECT_FALSE(E->AnyInputPressed());
  EXPECT_EQ(E->AddInputState(nullptr), nullptr);
  auto *S = new TfwCEInputState();
  // A null result means the engine did not take the state, so it still belongs to the caller and
  // is deleted here.
  EXPECT_EQ(E->AddInputState(S), nullptr);
  delete S;
  delete E;  // an engine whose Init never ran can be destroyed
}

TEST(EngineLayer, AddInputStateHandsTheStateToTheInputStates) {
  TTestEngine E;
  E.Init(320, 240, 16);
  auto *S = new TfwCEInputState();
  EXPECT_EQ(E.AddInputState(S), S);
  EXPECT_EQ(S->Owner(), E.InputStates);
  // The test frees the screen that Init left and clears the pointer so that the engine does not
  // keep a dangling one. S is not deleted, because the input states own it now.
  delete E.ScreenSurface;
  E.ScreenSurface = nullptr;
}

TEST(GlobalEngine, SetEngineReplacesWithoutDestroying) {
  TTestEngine A, B;
  fwCustomEngineStartup();
  EXPECT_EQ(GetEngine(), nullptr);
  SetEngine(&A);
  EXPECT_EQ(GetEngine(), &A);
  SetEngine(&B);
  EXPECT_EQ(GetEngine(), &B);
  // A and B live on the stack, so the global must let go of them before the shutdown, which
  // destroys an engine it still holds.
  SetEngine(nullptr);
  EXPECT_EQ(GetEngine(), nullptr);
  fwCustomEngineShutdown();  // nothing held: nothing destroyed
}

TEST(Font, DrawTextDrawsTheRenderedLineOnceAndFreesIt) {
  TFakeFont Font;
  TTestSurface Target(320, 240);
  DrawJournal().clear();
  int DestroyedBefore = TTestSurface::Destroyed();
  Font.DrawText(&Target, 10, 200, "Draw  3", 0xFFFFFF);
  ASSERT_EQ(DrawJournal().size(), 1u);
  EXPECT_EQ(DrawJournal()[0].Kind, "DrawAt");
  EXPECT_EQ(DrawJournal()[0].X, 10);
  EXPECT_EQ(DrawJournal()[0].Y, 200);
  EXPECT_EQ(TTestSurface::Destroyed(), DestroyedBefore + 1);

  // Without a rendered surface there is nothing to draw or to free, so both counts stay where the
  // first call left them.
  Font.Renders = false;
  Font.DrawText(&Target, 0, 0, "", 0xFFFFFF);
  EXPECT_EQ(DrawJournal().size(), 1u);
  EXPECT_EQ(TTestSurface::Destroyed(), DestroyedBefore + 1);
}

TEST(Surface, TheBaseSetAlphaReportsFailure) {
  TTestSurface S(4, 4);
  EXPECT_FALSE(S.SetAlpha(128));
  EXPECT_FALSE(S.Loaded());
}
