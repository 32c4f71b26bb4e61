#include "fwLogging.h"

#include <cerrno>
#include <cstring>
#if !defined(_WIN32)
#include <signal.h>
#endif

#include "fwRuntime.h"

static const char LogFileName[] = "output.log";

#if defined(FW_TARGET_WINDOWS)
static const char LineEnd[] = "\r\n";
#define FW_LOG_TO_STDOUT 0
#elif defined(FW_TARGET_CAANOO) || defined(FW_TARGET_PANDORA)
static const char LineEnd[] = "\n";
#define FW_LOG_TO_STDOUT 1
#else
#error "no target defined: FW_TARGET_CAANOO, FW_TARGET_PANDORA or FW_TARGET_WINDOWS"
#endif

TfwLogger *Logger = nullptr;

// Holds back the asynchronous signals for the time of one write (those the
// write itself may raise pass). The SDL engine's quit handlers do not restart
// the calls they interrupt, and a write cut short by one would lose its text:
// C stdio drops what it had buffered when a write fails. The signal is
// delivered as soon as the write is done (so while standard output is
// stalled, a quit signal waits for it).
class TWriteGuard {
public:
  TWriteGuard() {
#if !defined(_WIN32)
    sigset_t All;
    sigfillset(&All);
    for (int Sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGPIPE}) sigdelset(&All, Sig);
    FBlocked = pthread_sigmask(SIG_BLOCK, &All, &FOld) == 0;
#endif
  }
  ~TWriteGuard() {
#if !defined(_WIN32)
    if (FBlocked) pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
#endif
  }
  TWriteGuard(const TWriteGuard &) = delete;
  TWriteGuard &operator=(const TWriteGuard &) = delete;

private:
#if !defined(_WIN32)
  sigset_t FOld;
  bool FBlocked = false;
#endif
};

static EInOutError IoError(const char *What, int Err) {
  return EInOutError(std::string("I/O error: ") + What + " \"" + LogFileName + "\": " + std::strerror(Err));
}

#if FW_LOG_TO_STDOUT
static EInOutError StdoutError(int Err) {
  return EInOutError(std::string("I/O error: cannot write standard output: ") + std::strerror(Err ? Err : EIO));
}
#endif

TfwLogger::TfwLogger() {
  FFile = std::fopen(LogFileName, "wb");
  if (!FFile) throw IoError("cannot create", errno);
  // Our own buffer decides when the file is written, so the stream passes
  // every block straight through.
  std::setvbuf(FFile, nullptr, _IONBF, 0);
}

TfwLogger::~TfwLogger() {
  try {
    Close();
  } catch (const EfwError &) {
  }
}

void TfwLogger::WriteFile(const char *Data, size_t Len) {
  while (Len > 0) {
    if (FBufLen == BufferSize) FlushBuffer();
    size_t Room = BufferSize - FBufLen;
    size_t Part = Len < Room ? Len : Room;
    std::memcpy(FBuffer + FBufLen, Data, Part);
    FBufLen += Part;
    Data += Part;
    Len -= Part;
  }
}

void TfwLogger::FlushBuffer() {
  if (FBufLen == 0) return;
  if (!FFile) throw EInOutError(std::string("I/O error: file not open \"") + LogFileName + "\"");
  size_t Len = FBufLen;
  FBufLen = 0;
  errno = 0;
  size_t Written;
  {
    TWriteGuard Guard;
    Written = std::fwrite(FBuffer, 1, Len, FFile);
  }
  if (Written != Len) throw IoError("cannot write", errno ? errno : EIO);
}

void TfwLogger::Log(const std::string &Msg) {
#if FW_LOG_TO_STDOUT
  // Standard output keeps the C library's buffering: line by line on a terminal,
  // in blocks otherwise.
  errno = 0;
  bool Written;
  {
    TWriteGuard Guard;
    Written = std::fwrite(Msg.data(), 1, Msg.size(), stdout) == Msg.size() &&
              std::fputs(LineEnd, stdout) != EOF;
  }
  if (!Written) throw StdoutError(errno);
#endif
  WriteFile(Msg.data(), Msg.size());
  WriteFile(LineEnd, sizeof LineEnd - 1);
}

void TfwLogger::Close() {
  if (!FFile) return;
  try {
    FlushBuffer();
  } catch (...) {
    std::fclose(FFile);
    FFile = nullptr;
    throw;
  }
  std::FILE *F = FFile;
  FFile = nullptr;
  if (std::fclose(F) != 0) throw IoError("cannot close", errno);
#if FW_LOG_TO_STDOUT
  // The echo's last lines are still in stdio's buffer; writing them out is a
  // log write like any other, and so is its failure. The file is complete by
  // now whatever standard output does.
  errno = 0;
  int Flushed;
  {
    TWriteGuard Guard;
    Flushed = std::fflush(stdout);
  }
  if (Flushed != 0) throw StdoutError(errno);
#endif
}

void Log(const std::string &Msg) {
  if (Logger) Logger->Log(Msg);
}

void fwLoggingStartup() { Logger = new TfwLogger(); }

void fwLoggingShutdown() {
  TfwLogger *L = Logger;
  Logger = nullptr;
  if (!L) return;
  try {
    L->Close();
  } catch (...) {
    delete L;
    throw;
  }
  delete L;
}
