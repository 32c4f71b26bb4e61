/* Sends a window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW)
   to the window given by its id, as a click on a close button would. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
    return 2;
  }
  Display *D = XOpenDisplay(NULL);
  if (!D) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  Window W = (Window)strtoul(argv[1], NULL, 0);
  XEvent E;
  memset(&E, 0, sizeof E);
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = (long)XInternAtom(D, "WM_DELETE_WINDOW", False);
  E.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(D, W, False, NoEventMask, &E)) {
    fprintf(stderr, "XSendEvent failed\n");
    return 1;
  }
  XSync(D, False);
  XCloseDisplay(D);
  return 0;
}
