// The Windows build's GoogleTest (tests/wine/googletest): built without
// thread support, and its death tests still working on our AutoHandle.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

// Every test sees the custom header; with thread support the library's
// per-thread values would not match the tests' build of the same headers.
#if GTEST_IS_THREADSAFE
#error "tests/wine/googletest/include is not ahead of GoogleTest's own headers"
#endif

namespace {

int ThreadsOfThisProcess() {
  const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (Snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 Entry;
  Entry.dwSize = sizeof Entry;
  int Count = 0;
  for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
    if (Entry.th32OwnerProcessID == GetCurrentProcessId()) ++Count;
  CloseHandle(Snapshot);
  return Count;
}

}  // namespace

// A thread still starting when the program ends kills it under wine, after
// its tests passed; the thread-safe build starts one at the first trace.
TEST(WindowsGoogleTest, ATraceStartsNoThreadOfItsOwn) {
  ASSERT_EQ(ThreadsOfThisProcess(), 1);
  { SCOPED_TRACE("the first trace of the program"); }
  EXPECT_EQ(ThreadsOfThisProcess(), 1);
}

// The death tests run the program again as a child, their pipe, event and
// process handles held by AutoHandle.
TEST(WindowsGoogleTest, DeathTestsSeeTheChildsStatusAndMessage) {
  EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
  EXPECT_DEATH(
      {
        std::fputs("the child's last words\n", stderr);
        std::abort();
      },
      "last words");
}
