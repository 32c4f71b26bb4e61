/* The scripted joystick: SDL's joystick calls served from a script or from a
 * test's own settings instead of a device (see scripted_joystick.h). */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "scripted_joystick.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "SDL.h"

/* Size of the button arrays and also the limit in Number, so a number from a script, at most 1023,
   can be used as an index directly. */
#define MAX_BUTTONS 1024
#define NUM_AXES 2

/* SDL.h only declares this type, so it can be defined here. A handle is recognised by its address,
   not by its content. */
struct _SDL_Joystick {
  int Index;
};

/* A full picture of the controls from Ms onwards, not a change to the step before: a button not
   listed is up and an axis not listed is centred. */
typedef struct {
  long Ms;
  unsigned char Buttons[MAX_BUTTONS];
  Sint16 Axes[NUM_AXES];
} TStep;

static struct _SDL_Joystick Stick0 = {0};
static int Joysticks = 0;
static int Buttons = 10;
static int OpenFails = 0;
/* A flag, not a count: after two opens a single close closes the joystick. */
static int Opened = 0;
static int EventsEnabledCount = 0;

/* The test's own settings, used once ScriptedJoystickConfigure was called. */
static int Controlled = 0;
static unsigned char SetButtons[MAX_BUTTONS];
static Sint16 SetAxes[NUM_AXES];

static TStep *Steps = NULL;
static size_t StepCount = 0;

static struct timespec Start;
static int Started = 0;
/* With "frame-clock <ms>": the clock advances this much per presented frame. */
static long FrameClockMs = 0;
static long (*ProbeFrames)(void) = NULL;
static pthread_once_t LoadOnce = PTHREAD_ONCE_INIT;

/* Does not return, so callers carry on without a check of their own; it ends the whole test
   program with status 97. */
static void Fail(const char *What, const char *Detail, long Line) {
  fprintf(stderr, "scripted joystick: %s: %s (line %ld)\n", What, Detail, Line);
  exit(97);
}

static Sint16 AxisValue(const char *Text, long Line) {
  char *End;
  /* strtol sets errno only on failure, so it is cleared first. End equal to Text means there were
     no digits, and a character left at End means something follows the number. The range check
     keeps the cast to Sint16 exact. */
  errno = 0;
  long V = strtol(Text, &End, 10);
  if (errno || *End || End == Text || V < -32768 || V > 32767) Fail("bad axis value", Text, Line);
  return (Sint16)V;
}

static int Number(const char *Text, long Line) {
  char *End;
  errno = 0;
  long V = strtol(Text, &End, 10);
  if (errno || *End || End == Text || V < 0 || V >= MAX_BUTTONS) Fail("bad number", Text, Line);
  return (int)V;
}

static void ParseStep(char *Words, long Ms, long Line) {
  TStep *Grown = realloc(Steps, (StepCount + 1) * sizeof *Steps);
  if (!Grown) Fail("out of memory", "", Line);
  Steps = Grown;
  /* Taken after the realloc, which may move the array, and cleared because realloc leaves the new
     part unset. */
  TStep *S = &Steps[StepCount++];
  memset(S, 0, sizeof *S);
  S->Ms = Ms;
  /* CurrentStep stops at the first step still to come, so times must not go back. Equal times are
     accepted, and the later line then wins. */
  if (StepCount > 1 && Ms < Steps[StepCount - 2].Ms) Fail("times must not decrease", Words, Line);
  char *Save = NULL;
  for (char *W = strtok_r(Words, " \t", &Save); W; W = strtok_r(NULL, " \t", &Save)) {
    if (strncmp(W, "buttons=", 8) == 0) {
      /* The inner list needs its own save pointer, as sharing Save would lose the outer loop's
         place. A line "500 buttons=5,9 axis0=-20000" gives Ms 500, buttons 5 and 9 down, axis 0 at
         -20000 and axis 1 at 0. */
      char *Save2 = NULL;
      for (char *B = strtok_r(W + 8, ",", &Save2); B; B = strtok_r(NULL, ",", &Save2))
        S->Buttons[Number(B, Line)] = 1;
    } else if (strncmp(W, "axis0=", 6) == 0) {
      S->Axes[0] = AxisValue(W + 6, Line);
    } else if (strncmp(W, "axis1=", 6) == 0) {
      S->Axes[1] = AxisValue(W + 6, Line);
    } else {
      Fail("unknown word", W, Line);
    }
  }
}

static void LoadScript(void) {
  if (Controlled) return;
  const char *Path = getenv("SCRIPTED_JOYSTICK");
  if (!Path || !*Path) {
    Joysticks = 0;
    return;
  }
  FILE *F = fopen(Path, "r");
  if (!F) Fail("cannot open script", Path, 0);
  /* A script stands for one joystick unless a "joysticks" line says otherwise. */
  Joysticks = 1;
  char Buf[4096];
  long Line = 0;
  while (fgets(Buf, sizeof Buf, F)) {
    ++Line;
    char *Hash = strchr(Buf, '#');
    if (Hash) *Hash = 0;
    Buf[strcspn(Buf, "\r\n")] = 0;
    char *P = Buf + strspn(Buf, " \t");
    if (!*P) continue;
    if (strncmp(P, "joysticks ", 10) == 0) {
      Joysticks = Number(P + 10, Line);
    } else if (strncmp(P, "buttons ", 8) == 0) {
      Buttons = Number(P + 8, Line);
    } else if (strcmp(P, "open-fails") == 0) {
      OpenFails = 1;
    } else if (strncmp(P, "frame-clock ", 12) == 0) {
      FrameClockMs = Number(P + 12, Line);
      /* Looked up at run time, so the probe need not be linked in. Since a missing one ends the
         program here, NowMs can call it without a test. */
      ProbeFrames = (long (*)(void))dlsym(RTLD_DEFAULT, "FrameProbeFrames");
      if (!ProbeFrames) Fail("frame-clock needs the frame probe loaded", P, Line);
    } else if (*P >= '0' && *P <= '9') {
      char *End;
      long Ms = strtol(P, &End, 10);
      ParseStep(End, Ms, Line);
    } else {
      Fail("unknown line", P, Line);
    }
  }
  fclose(F);
}

static long NowMs(void) {
  /* Time then follows the frames and not the speed of the machine: with 20 ms per frame, 30 frames
     make 600 ms. */
  if (FrameClockMs > 0) return ProbeFrames() * FrameClockMs;
  struct timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  /* The nanosecond part may be negative and the sum still comes out right: from 1.9 s to 3.1 s is
     2 * 1000 - 800 = 1200 ms. */
  return (long)(T.tv_sec - Start.tv_sec) * 1000 + (T.tv_nsec - Start.tv_nsec) / 1000000;
}

/* Every joystick call starts here: the first one loads the script and starts
 * the clock. */
static void Touch(void) {
  pthread_once(&LoadOnce, LoadScript);
  /* The clock starts after the loading, so reading the script takes nothing from its time line. */
  if (!Started) {
    clock_gettime(CLOCK_MONOTONIC, &Start);
    Started = 1;
  }
}

/* The step in force now, or none before the first. */
static const TStep *CurrentStep(void) {
  long Now = NowMs();
  const TStep *Found = NULL;
  /* With steps at 0, 500 and 900 and the time at 600, the loop stops at 900 and the step of 500 is
     returned. */
  for (size_t I = 0; I < StepCount && Steps[I].Ms <= Now; ++I) Found = &Steps[I];
  return Found;
}

static int IsOpen(SDL_Joystick *J) { return J == &Stick0 && Opened; }

static int ButtonDown(int Button) {
  /* The caller has checked the index against Buttons, which never exceeds the array size. */
  if (Controlled) return SetButtons[Button];
  const TStep *S = CurrentStep();
  return S ? S->Buttons[Button] : 0;
}

static Sint16 Axis(int A) {
  if (Controlled) return SetAxes[A];
  const TStep *S = CurrentStep();
  return S ? S->Axes[A] : 0;
}

/* --- the test's side --- */

void ScriptedJoystickConfigure(int AJoysticks, int AButtons, int AOpenFails) {
  /* Done first, so that the one-time loading is over before the settings below replace what it may
     have set. */
  Touch();
  Controlled = 1;
  Joysticks = AJoysticks;
  Buttons = AButtons < 0 ? 0 : AButtons > MAX_BUTTONS ? MAX_BUTTONS : AButtons;
  OpenFails = AOpenFails;
  /* A handle from an earlier test reads as closed from here on, until SDL_JoystickOpen hands out
     the same address again. */
  Opened = 0;
  EventsEnabledCount = 0;
  memset(SetButtons, 0, sizeof SetButtons);
  memset(SetAxes, 0, sizeof SetAxes);
}

void ScriptedJoystickSetButton(int Button, int Pressed) {
  /* Also takes buttons the joystick does not have; SDL_JoystickGetButton reads those at or past
     Buttons as 0. */
  if (Button >= 0 && Button < MAX_BUTTONS) SetButtons[Button] = Pressed ? 1 : 0;
}

void ScriptedJoystickSetAxis(int A, int Value) {
  if (A >= 0 && A < NUM_AXES) SetAxes[A] = (Sint16)Value;
}

int ScriptedJoystickEventsEnabled(void) { return EventsEnabledCount; }

/* 0 until the first joystick call, since the clock has no start before that; asking does not start
   it. */
long ScriptedJoystickElapsedMs(void) { return Started ? NowMs() : 0; }

/* --- SDL's side: the joystick API of SDL 1.2 --- */

int SDL_NumJoysticks(void) {
  Touch();
  return Joysticks;
}

const char *SDL_JoystickName(int Index) {
  Touch();
  return Index >= 0 && Index < Joysticks ? "Scripted joystick" : NULL;
}

SDL_Joystick *SDL_JoystickOpen(int Index) {
  Touch();
  if (Index < 0 || Index >= Joysticks) {
    SDL_SetError("Joystick index out of range");
    return NULL;
  }
  /* Only joystick 0 has controls; the others cannot be opened. */
  if (OpenFails || Index != 0) {
    SDL_SetError(SCRIPTED_JOYSTICK_OPEN_ERROR);
    return NULL;
  }
  Opened = 1;
  return &Stick0;
}

int SDL_JoystickOpened(int Index) {
  Touch();
  return Index == 0 && Opened;
}

int SDL_JoystickIndex(SDL_Joystick *J) {
  Touch();
  return IsOpen(J) ? 0 : -1;
}

int SDL_JoystickNumAxes(SDL_Joystick *J) {
  Touch();
  return IsOpen(J) ? NUM_AXES : -1;
}

int SDL_JoystickNumBalls(SDL_Joystick *J) {
  Touch();
  return IsOpen(J) ? 0 : -1;
}

int SDL_JoystickNumHats(SDL_Joystick *J) {
  Touch();
  return IsOpen(J) ? 0 : -1;
}

int SDL_JoystickNumButtons(SDL_Joystick *J) {
  Touch();
  return IsOpen(J) ? Buttons : -1;
}

/* Nothing to refresh: buttons and axes are worked out at the moment they are read. */
void SDL_JoystickUpdate(void) { Touch(); }

int SDL_JoystickEventState(int State) {
  Touch();
  /* Switching events on is only counted, for ScriptedJoystickEventsEnabled; a query or switching
     off leaves the count alone. */
  if (State == SDL_ENABLE) ++EventsEnabledCount;
  return State == SDL_QUERY ? SDL_IGNORE : State;
}

/* As SDL does, a joystick that is not open, an axis, button, hat or ball it
 * does not have reads 0. */
Sint16 SDL_JoystickGetAxis(SDL_Joystick *J, int A) {
  Touch();
  if (!IsOpen(J) || A < 0 || A >= NUM_AXES) return 0;
  return Axis(A);
}

Uint8 SDL_JoystickGetHat(SDL_Joystick *J, int Hat) {
  (void)J;
  (void)Hat;
  Touch();
  return SDL_HAT_CENTERED;
}

int SDL_JoystickGetBall(SDL_Joystick *J, int Ball, int *DX, int *DY) {
  (void)J;
  (void)Ball;
  (void)DX;
  (void)DY;
  Touch();
  SDL_SetError("Joystick has no balls");
  return -1;
}

Uint8 SDL_JoystickGetButton(SDL_Joystick *J, int Button) {
  Touch();
  if (!IsOpen(J) || Button < 0 || Button >= Buttons) return 0;
  return (Uint8)ButtonDown(Button);
}

void SDL_JoystickClose(SDL_Joystick *J) {
  Touch();
  /* A null handle or a second close changes nothing. */
  if (IsOpen(J)) Opened = 0;
}
