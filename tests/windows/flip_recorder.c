/* Preloaded into an unchanged game: notes the monotonic time at the start of
 * every SDL_Flip, one line of nanoseconds each, in the file that
 * FLIP_RECORD_FILE names, then calls SDL's own SDL_Flip. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct SDL_Surface;
typedef int (*flip_fn)(struct SDL_Surface *);

static flip_fn real_flip;
static int record_fd = -2;

static void open_record(void) {
  const char *name = getenv("FLIP_RECORD_FILE");
  record_fd = name && *name ? open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
}

int SDL_Flip(struct SDL_Surface *screen) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (record_fd == -2) open_record();
  if (record_fd >= 0) {
    /* One write per frame, so a program ended by a signal loses nothing. */
    char line[32];
    int len = snprintf(line, sizeof line, "%lld\n",
                       (long long)now.tv_sec * 1000000000LL + (long long)now.tv_nsec);
    if (len > 0 && write(record_fd, line, (size_t)len) != len) {
      /* A short record shows up as missing frames; nothing else to do here. */
    }
  }
  if (!real_flip) real_flip = (flip_fn)dlsym(RTLD_NEXT, "SDL_Flip");
  return real_flip ? real_flip(screen) : -1;
}
