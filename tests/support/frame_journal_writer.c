/* A stand-in for a program whose frames a test counts:
 *   frame_journal_writer FILE LINES INTERVAL_MS HOLD_MS
 * writes LINES journal lines to FILE, INTERVAL_MS apart, then the start of
 * one more (no line end), and lives HOLD_MS longer. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void SleepMs(long Ms) {
  struct timespec T = {Ms / 1000, (Ms % 1000) * 1000000L};
  while (nanosleep(&T, &T) != 0) {
  }
}

static void WriteAll(int Fd, const char *Text) {
  size_t Len = strlen(Text);
  if (write(Fd, Text, Len) != (ssize_t)Len) exit(3);
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s FILE LINES INTERVAL_MS HOLD_MS\n", argv[0]);
    return 2;
  }
  int Fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Fd < 0) return 3;
  long Lines = atol(argv[2]), Interval = atol(argv[3]);
  char Line[64];
  for (long I = 0; I < Lines; ++I) {
    snprintf(Line, sizeof Line, "t=%ld caveman=none text=\n", I * 17);
    WriteAll(Fd, Line);
    SleepMs(Interval);
  }
  WriteAll(Fd, "t=");
  SleepMs(atol(argv[4]));
  close(Fd);
  return 0;
}
