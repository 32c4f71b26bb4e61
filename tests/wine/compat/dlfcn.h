/* dlsym(RTLD_NEXT, name) for the Windows build of the tests: a test that
 * defines an SDL call of its own reaches the real one in the DLL it came
 * from. See tests/wine/compat/README.md. */
#pragma once
#include <windows.h>
#undef DrawText

#define RTLD_NEXT ((void *)-1)
#define RTLD_DEFAULT ((void *)0)

static inline void *dlsym(void *handle, const char *name) {
  static const char *const dlls[] = {"SDL.dll", "SDL_mixer.dll", "SDL_ttf.dll", "SDL_image.dll"};
  (void)handle;
  for (unsigned i = 0; i < sizeof dlls / sizeof dlls[0]; ++i) {
    HMODULE m = GetModuleHandleA(dlls[i]);
    FARPROC p = m ? GetProcAddress(m, name) : NULL;
    if (p) return (void *)p;
  }
  return NULL;
}
