/* A test-only SDL.dll that stands between the unchanged Windows program
 * (and the other DLLs) and the real SDL, renamed SDL_real.dll: every export
 * is forwarded to it (the .def file made at configure time), except SDL_Flip,
 * which notes the time of each call, in microseconds, one line each, in the
 * file FLIP_LOG names, and then calls the real one.
 *
 * With CONSOLE_EVENT set to a console control event's number, it also plays
 * Windows delivering that event, which wine does not do for a program started
 * from a shell. As it loads, it points the program's import of
 * SetConsoleCtrlHandler at its own, which notes each handler and passes the
 * call on. After the frame CONSOLE_EVENT_FRAME it calls the noted handlers,
 * the latest first, on a new thread, as Windows does, and then does what
 * Windows does next: when a handler returns true from a close, log-off or
 * shut-down event, or when none takes the event, the process ends at once
 * with STATUS_CONTROL_C_EXIT; Ctrl+C that no handler of the program takes
 * goes on to the C run time's handler, that is SIGINT. CONSOLE_EVENT_LOG
 * names the file where it notes the frame of the call and each handler's
 * answer. */
#include <windows.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "SDL.h"

typedef int(SDLCALL *TFlip)(SDL_Surface *);

static TFlip RealFlip;
static FILE *Log;
static LARGE_INTEGER Frequency;
static long Frames;

static PHANDLER_ROUTINE Handlers[8];
static int HandlerCount;
static DWORD Event;
static long EventFrame = -1;
static FILE *EventLog;

static void note(const char *Format, long Value) {
  if (!EventLog) return;
  fprintf(EventLog, Format, Value);
  fflush(EventLog);
}

static BOOL WINAPI NotingSetConsoleCtrlHandler(PHANDLER_ROUTINE Handler, BOOL Add) {
  if (Handler && Add && HandlerCount < (int)(sizeof Handlers / sizeof Handlers[0])) Handlers[HandlerCount++] = Handler;
  return SetConsoleCtrlHandler(Handler, Add);
}

static DWORD WINAPI deliver(void *Unused) {
  (void)Unused;
  for (int i = HandlerCount - 1; i >= 0; i--) {
    BOOL Taken = Handlers[i](Event);
    note("handler answered %ld\n", (long)Taken);
    if (!Taken) continue;
    if (Event == CTRL_CLOSE_EVENT || Event == CTRL_LOGOFF_EVENT || Event == CTRL_SHUTDOWN_EVENT)
      TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return 0;
  }
  if (Event == CTRL_C_EVENT)
    raise(SIGINT);
  else
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return 0;
}

/* Points the program's import of SetConsoleCtrlHandler, by name, at ours. */
static void redirect_import(void) {
  BYTE *Base = (BYTE *)GetModuleHandleA(NULL);
  IMAGE_NT_HEADERS *Nt = (IMAGE_NT_HEADERS *)(Base + ((IMAGE_DOS_HEADER *)Base)->e_lfanew);
  IMAGE_DATA_DIRECTORY Dir = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!Dir.VirtualAddress) return;
  for (IMAGE_IMPORT_DESCRIPTOR *D = (IMAGE_IMPORT_DESCRIPTOR *)(Base + Dir.VirtualAddress); D->Name; D++) {
    if (!D->OriginalFirstThunk) continue;
    IMAGE_THUNK_DATA *Names = (IMAGE_THUNK_DATA *)(Base + D->OriginalFirstThunk);
    IMAGE_THUNK_DATA *Slots = (IMAGE_THUNK_DATA *)(Base + D->FirstThunk);
    for (; Names->u1.AddressOfData; Names++, Slots++) {
      if (IMAGE_SNAP_BY_ORDINAL(Names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME *Name = (IMAGE_IMPORT_BY_NAME *)(Base + Names->u1.AddressOfData);
      if (strcmp((const char *)Name->Name, "SetConsoleCtrlHandler") != 0) continue;
      DWORD Old;
      VirtualProtect(&Slots->u1.Function, sizeof Slots->u1.Function, PAGE_READWRITE, &Old);
      Slots->u1.Function = (ULONG_PTR)NotingSetConsoleCtrlHandler;
      VirtualProtect(&Slots->u1.Function, sizeof Slots->u1.Function, Old, &Old);
    }
  }
}

BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, LPVOID Reserved) {
  (void)Instance;
  (void)Reserved;
  if (Reason != DLL_PROCESS_ATTACH) return TRUE;
  const char *E = getenv("CONSOLE_EVENT");
  const char *F = getenv("CONSOLE_EVENT_FRAME");
  if (E && F) {
    Event = (DWORD)strtoul(E, NULL, 10);
    EventFrame = strtol(F, NULL, 10);
    const char *Name = getenv("CONSOLE_EVENT_LOG");
    if (Name) EventLog = fopen(Name, "w");
    redirect_import();
  }
  return TRUE;
}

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
  int Result = RealFlip ? RealFlip(screen) : -1;
  if (++Frames == EventFrame) {
    note("called after frame %ld\n", Frames);
    HANDLE Thread = CreateThread(NULL, 0, deliver, NULL, 0, NULL);
    if (Thread) CloseHandle(Thread);
  }
  return Result;
}
