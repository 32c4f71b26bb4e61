/* A frame probe, loaded with LD_PRELOAD into an unchanged game program, that
 * lets a test watch the unchanged program from outside. It passes every call
 * on to SDL and SDL_ttf and, as the environment asks:
 *   FRAME_PROBE_JOURNAL=<file>   one line per SDL_Flip:
 *       t=<ms> caveman=<src x>,<src y>,<dest x>,<dest y> text=<text>|<text>...
 *     t is the scripted joystick's clock when it is loaded (else the probe's
 *     own, from its first call); caveman is the last 40 by 44 blit of the
 *     frame (the caveman's frame size), "none" without one; text lists the
 *     texts rendered since the previous flip, the overlay's lines.
 *   FRAME_PROBE_DELAY_MS=<n>     sleeps n ms in every SDL_Flip, pacing the
 *     frames like a handheld's display would.
 * FrameProbeFrames() counts the SDL_Flip calls so far, the current one
 * included; the scripted joystick's frame clock goes by it.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "SDL.h"
#include "SDL_ttf.h"

#define MAX_TEXT 4096

typedef int (*TFlip)(SDL_Surface *);
typedef int (*TUpperBlit)(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *);
typedef SDL_Surface *(*TRenderBlended)(TTF_Font *, const char *, SDL_Color);

static FILE *Journal = NULL;
static long DelayMs = 0;
static char Texts[MAX_TEXT];
static size_t TextLen = 0;
static int HaveCaveman = 0;
static SDL_Rect CavemanSrc, CavemanDest;
static long (*ScriptClock)(void) = NULL;
static struct timespec Start;

static int Initialised = 0;
static long Frames = 0;

long FrameProbeFrames(void) { return Frames; }

static void *Next(const char *Name) {
  void *F = dlsym(RTLD_NEXT, Name);
  if (!F) {
    fprintf(stderr, "frame probe: %s not found\n", Name);
    exit(98);
  }
  return F;
}

static void Init(void) {
  if (Initialised) return;
  Initialised = 1;
  clock_gettime(CLOCK_MONOTONIC, &Start);
  ScriptClock = (long (*)(void))dlsym(RTLD_DEFAULT, "ScriptedJoystickElapsedMs");
  const char *Path = getenv("FRAME_PROBE_JOURNAL");
  if (Path && *Path) {
    Journal = fopen(Path, "w");
    if (!Journal) {
      fprintf(stderr, "frame probe: cannot write %s\n", Path);
      exit(98);
    }
  }
  const char *Delay = getenv("FRAME_PROBE_DELAY_MS");
  if (Delay) DelayMs = atol(Delay);
}

static long Now(void) {
  if (ScriptClock) return ScriptClock();
  struct timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  return (long)(T.tv_sec - Start.tv_sec) * 1000 + (T.tv_nsec - Start.tv_nsec) / 1000000;
}

int SDL_Flip(SDL_Surface *Screen) {
  static TFlip Real = NULL;
  if (!Real) Real = (TFlip)Next("SDL_Flip");
  Init();
  ++Frames;
  long T = Now();
  if (Journal) {
    if (HaveCaveman)
      fprintf(Journal, "t=%ld caveman=%d,%d,%d,%d text=%.*s\n", T, CavemanSrc.x, CavemanSrc.y,
              CavemanDest.x, CavemanDest.y, (int)TextLen, Texts);
    else
      fprintf(Journal, "t=%ld caveman=none text=%.*s\n", T, (int)TextLen, Texts);
    fflush(Journal);
  }
  TextLen = 0;
  HaveCaveman = 0;
  int Result = Real(Screen);
  if (DelayMs > 0) {
    struct timespec D = {DelayMs / 1000, (DelayMs % 1000) * 1000000L};
    nanosleep(&D, NULL);
  }
  return Result;
}

int SDL_UpperBlit(SDL_Surface *Src, SDL_Rect *SrcRect, SDL_Surface *Dst, SDL_Rect *DstRect) {
  static TUpperBlit Real = NULL;
  if (!Real) Real = (TUpperBlit)Next("SDL_UpperBlit");
  Init();
  if (SrcRect && DstRect && SrcRect->w == 40 && SrcRect->h == 44) {
    /* Taken before SDL clips the destination in place. */
    HaveCaveman = 1;
    CavemanSrc = *SrcRect;
    CavemanDest = *DstRect;
  }
  return Real(Src, SrcRect, Dst, DstRect);
}

SDL_Surface *TTF_RenderText_Blended(TTF_Font *Font, const char *Text, SDL_Color Fg) {
  static TRenderBlended Real = NULL;
  if (!Real) Real = (TRenderBlended)Next("TTF_RenderText_Blended");
  Init();
  if (Text) {
    size_t Len = strlen(Text);
    if (TextLen + Len + 1 < MAX_TEXT) {
      if (TextLen > 0) Texts[TextLen++] = '|';
      memcpy(Texts + TextLen, Text, Len);
      TextLen += Len;
    }
  }
  return Real(Font, Text, Fg);
}
