// The C++ frame counter (FrameJournal.h) on real journals: the table of
// journals frame_journal.py is tested with, and the waits on a real process
// that writes one (frame_journal_writer).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "FrameJournal.h"

namespace {

// The file's bytes from the table's notation: \n a line end, \r a carriage return.
std::string Unescape(const std::string &Text) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\\' && I + 1 < Text.size() && (Text[I + 1] == 'n' || Text[I + 1] == 'r')) {
      Out += Text[++I] == 'n' ? '\n' : '\r';
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

std::string JournalPath(const TTempDir &Dir) { return Dir.File("frames.journal"); }

// The writer's frames to Journal: Lines lines IntervalMs apart, the start of
// one more, then HoldMs more of life.
std::vector<std::string> WriterArgs(const TTempDir &Dir, int Lines, int IntervalMs, int HoldMs) {
  return {JournalPath(Dir), std::to_string(Lines), std::to_string(IntervalMs), std::to_string(HoldMs)};
}

long MsSince(std::chrono::steady_clock::time_point Start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count());
}

const int Short = 300;   // a wait meant to time out
const int Long = 60000;  // one that must not

}  // namespace

TEST(FrameJournal, CountsOnlyTheWholeLinesOfEachJournalOfTheTable) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  EXPECT_EQ(Journal.Count(), 0) << "no journal yet";
  std::ifstream Cases(FRAME_JOURNAL_CASES);
  ASSERT_TRUE(Cases) << FRAME_JOURNAL_CASES;
  int Seen = 0;
  for (std::string Line; std::getline(Cases, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    size_t Bar = Line.find('|');
    ASSERT_NE(Bar, std::string::npos) << Line;
    {
      std::ofstream Out(JournalPath(Dir), std::ios::binary | std::ios::trunc);
      Out << Unescape(Line.substr(Bar + 1));
    }
    EXPECT_EQ(Journal.Count(), std::stoi(Line.substr(0, Bar))) << Line;
    ++Seen;
  }
  EXPECT_GT(Seen, 5) << "the table was read";
}

TEST(FrameJournal, WaitsForTheFramesWhileTheProgramPresentsThem) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild Writer(FRAME_JOURNAL_WRITER, WriterArgs(Dir, 1000, 10, Long), Dir.Path(), {});
  EXPECT_TRUE(Journal.WaitFor(10, Writer, Long));
  EXPECT_GE(Journal.Count(), 10);
  EXPECT_TRUE(Journal.WaitForMore(10, Writer, Long));
  EXPECT_GE(Journal.Count(), 20);
}

// Three frames and the start of a fourth, from a program that goes on.
TEST(FrameJournal, WaitsForCountsInAllAndMoreThanNowUntilTheTimeRunsOut) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild Writer(FRAME_JOURNAL_WRITER, WriterArgs(Dir, 3, 0, Long), Dir.Path(), {});
  ASSERT_TRUE(Journal.WaitFor(3, Writer, Long));
  auto Partial = [&] {
    std::string Text = ReadFile(JournalPath(Dir));
    return Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "t=") == 0;
  };
  for (int I = 0; I < Long / 10 && !Partial(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  struct {
    bool More;
    int Frames;
    bool Reached;
  } const Cases[] = {{false, 2, true}, {false, 3, true}, {false, 4, false},
                     {true, 0, true},  {true, 1, false}, {true, 2, false}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(std::string(C.More ? "more " : "in all ") + std::to_string(C.Frames));
    auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(C.More ? Journal.WaitForMore(C.Frames, Writer, Short) : Journal.WaitFor(C.Frames, Writer, Short),
              C.Reached);
    if (!C.Reached) {
      EXPECT_GE(MsSince(Start), Short);
    }
    EXPECT_EQ(Journal.Count(), 3);
  }
  EXPECT_TRUE(Writer.Running());
}

TEST(FrameJournal, StopsWaitingWhenTheProgramEnds) {
  TTempDir Dir;
  TFrameJournal Journal(Dir);
  TChild Writer(FRAME_JOURNAL_WRITER, WriterArgs(Dir, 3, 0, 0), Dir.Path(), {});
  auto Start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Journal.WaitFor(100, Writer, Long));
  EXPECT_LT(MsSince(Start), Long / 2);
  EXPECT_FALSE(Writer.Running());
  EXPECT_EQ(Journal.Count(), 3);
  EXPECT_EQ(Writer.Wait(Long), 0);
}
