// GoogleTest's configuration for the Windows build of the suite: found
// through its gtest/internal/custom/gtest-port.h hook, ahead of the
// package's own empty one, by GoogleTest itself and every test.
#ifndef FW_WINE_GTEST_CUSTOM_GTEST_PORT_H
#define FW_WINE_GTEST_CUSTOM_GTEST_PORT_H

// No thread support. The thread-safe Windows port starts a watcher thread
// the first time a per-thread value is read (every SCOPED_TRACE does); a
// program that ends while wine 8 is still setting that thread up dies at
// exit, after its tests passed. Every test here asserts on one thread.
#define GTEST_IS_THREADSAFE 0

namespace testing {
namespace internal {

// The Windows death tests keep their handles in an AutoHandle, which
// gtest-port.h declares only for thread-safe builds; auto_handle.cpp, built
// into the library, defines it. Handle is HANDLE, kept void * so that no
// test sees <windows.h> through gtest.h.
class AutoHandle {
public:
  typedef void *Handle;
  AutoHandle();
  explicit AutoHandle(Handle AHandle);
  ~AutoHandle();
  AutoHandle(const AutoHandle &) = delete;
  AutoHandle &operator=(const AutoHandle &) = delete;

  Handle Get() const;
  void Reset();
  void Reset(Handle AHandle);

private:
  bool IsCloseable() const;
  Handle FHandle;
};

}  // namespace internal
}  // namespace testing

#endif
