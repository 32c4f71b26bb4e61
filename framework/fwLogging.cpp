#include "fwLogging.h"

#include <cerrno>
#include <cstring>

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

static EInOutError IoError(const char *What, int Err) {
  return EInOutError(std::string("I/O error: ") + What + " \"" + LogFileName + "\": " + std::strerror(Err));
}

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
  if (std::fwrite(FBuffer, 1, Len, FFile) != Len) throw IoError("cannot write", errno ? errno : EIO);
}

void TfwLogger::Log(const std::string &Msg) {
#if FW_LOG_TO_STDOUT
  // Standard output keeps the C library's buffering: line by line on a terminal,
  // in blocks otherwise.
  errno = 0;
  if (std::fwrite(Msg.data(), 1, Msg.size(), stdout) != Msg.size() ||
      std::fputs(LineEnd, stdout) == EOF)
    throw EInOutError(std::string("I/O error: cannot write standard output: ") +
                      std::strerror(errno ? errno : EIO));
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
