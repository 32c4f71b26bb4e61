// The one log of the process: "output.log" in the working directory, one plain
// line per message, written through a 256-byte buffer. The handheld builds also
// echo every line on standard output.
#pragma once

#include <cstdio>
#include <string>

class TfwLogger {
public:
  // Creates or empties "output.log"; raises EInOutError when it cannot.
  TfwLogger();
  // Writes out what the buffer still holds; a failure is lost here, so the
  // shut-down step calls Close first to see it.
  ~TfwLogger();

  TfwLogger(const TfwLogger &) = delete;
  TfwLogger &operator=(const TfwLogger &) = delete;

  void Log(const std::string &Msg);
  // Writes out the buffer and closes the file, then, on the handheld builds,
  // writes out what standard output still holds; raises EInOutError when any
  // of it fails.
  void Close();

  static constexpr size_t BufferSize = 256;

private:
  void WriteFile(const char *Data, size_t Len);
  void FlushBuffer();

  std::FILE *FFile = nullptr;
  char FBuffer[BufferSize];
  size_t FBufLen = 0;
};

// The logger of the process; null before start-up and after shut-down.
extern TfwLogger *Logger;

// The only way the system writes to the log.
void Log(const std::string &Msg);

// Module start-up and shut-down, run around the program body.
void fwLoggingStartup();
void fwLoggingShutdown();
