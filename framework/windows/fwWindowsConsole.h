// The Windows program's console events: Ctrl+Break and the console's close,
// log-off and shut-down events end it through its normal shut-down, as Ctrl+C
// (SIGINT) does.
#pragma once

// Installs the console control handler, which calls Quit for those events
// (on the thread Windows starts for each). Ctrl+C is left to the C run
// time's handler, which turns it into SIGINT. Only in the _WIN32 build.
void fwInstallConsoleQuit(void (*Quit)());
