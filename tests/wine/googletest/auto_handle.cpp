// The handle owner GoogleTest's Windows death tests use, for the build
// without thread support (include/gtest/internal/custom/gtest-port.h).
#include <windows.h>

#include "gtest/gtest.h"

namespace testing {
namespace internal {

AutoHandle::AutoHandle() : FHandle(INVALID_HANDLE_VALUE) {}

AutoHandle::AutoHandle(Handle AHandle) : FHandle(AHandle) {}

AutoHandle::~AutoHandle() { Reset(); }

AutoHandle::Handle AutoHandle::Get() const { return FHandle; }

void AutoHandle::Reset() { Reset(INVALID_HANDLE_VALUE); }

void AutoHandle::Reset(Handle AHandle) {
  if (AHandle == FHandle) {
    // Taking over the handle it already owns would close it twice later.
    GTEST_CHECK_(!IsCloseable()) << "AutoHandle reset to the handle it already owns";
    return;
  }
  if (IsCloseable()) ::CloseHandle(FHandle);
  FHandle = AHandle;
}

// Windows calls answer "no handle" with either value.
bool AutoHandle::IsCloseable() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }

}  // namespace internal
}  // namespace testing
