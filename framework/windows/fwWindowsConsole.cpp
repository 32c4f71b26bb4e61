#include "windows/fwWindowsConsole.h"

#if defined(_WIN32)
#include <windows.h>

static void (*ConsoleQuit)() = nullptr;

// Windows ends the process as soon as the handler returns from a close,
// log-off or shut-down event, and after 5 s (close) at the latest. So the
// handler does not return while the program shuts down: the program's own
// ExitProcess, after the log is closed, ends this thread with the rest and
// the process keeps its own exit status. The bound stays under Windows' own.
static const DWORD ShutDownWaitMs = 4000;

static BOOL WINAPI OnConsoleEvent(DWORD Event) {
  switch (Event) {
    case CTRL_BREAK_EVENT:
      // The process goes on once this returns true, like after Ctrl+C.
      ConsoleQuit();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ConsoleQuit();
      Sleep(ShutDownWaitMs);
      return TRUE;
    default:
      return FALSE;  // Ctrl+C: on to the C run time's SIGINT
  }
}

void fwInstallConsoleQuit(void (*Quit)()) {
  ConsoleQuit = Quit;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
#endif
