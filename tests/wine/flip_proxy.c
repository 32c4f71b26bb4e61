/* A test-only SDL.dll that stands between the unchanged Windows program
 * (and the other DLLs) and the real SDL, renamed SDL_real.dll: every export
 * is forwarded to it (the .def file made at configure time), except SDL_Flip,
 * which notes the time of each call, in microseconds, one line each, in the
 * file FLIP_LOG names, and then calls the real one. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "SDL.h"

typedef int(SDLCALL *TFlip)(SDL_Surface *);

static TFlip RealFlip;
static FILE *Log;
static LARGE_INTEGER Frequency;

__declspec(dllexport) int SDLCALL SDL_Flip(SDL_Surface *screen) {
  LARGE_INTEGER Now;
  QueryPerformanceCounter(&Now);
  if (!RealFlip) {
    RealFlip = (TFlip)(void (*)(void))GetProcAddress(GetModuleHandleA("SDL_real.dll"), "SDL_Flip");
    QueryPerformanceFrequency(&Frequency);
    const char *Name = getenv("FLIP_LOG");
    if (Name) Log = fopen(Name, "w");
  }
  if (Log) {
    fprintf(Log, "%lld\n", (long long)(Now.QuadPart * 1000000 / Frequency.QuadPart));
    fflush(Log);
  }
  return RealFlip ? RealFlip(screen) : -1;
}
