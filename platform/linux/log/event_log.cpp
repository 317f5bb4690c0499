// The event log's file: opened for appending without blocking, rotated by
// size, and given up quietly where it cannot be written.
#include "platform/log/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"

namespace {

constexpr off_t kRotateAtBytes = 1 << 20;
constexpr int kOldFilesKept = 3;
constexpr size_t kLineCapacity = 1024;
constexpr mode_t kFileMode = 0600;
constexpr char kDefaultProgram[] = "telvorant";

// The station thread and the windows' thread both log; a line is written
// whole under this lock, and the file is opened and rotated under it.
std::mutex logLock;
std::string logPath;
bool pathChosen = false;
int logFd = -1;

std::string DefaultLogPath(const char* program) {
  const std::string folder = TelvorantStateFolder();
  return (folder.empty() ? std::string("/tmp/telvorant") : folder) + "/" + program + ".log";
}

void CloseLogFile() {
  if (logFd >= 0 && logFd != STDERR_FILENO) close(logFd);
  logFd = -1;
}

int OpenLogFile() {
  if (logPath == "-") return STDERR_FILENO;
  int fd = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, kFileMode);
  if (fd < 0 && errno == ENOENT) {
    CreatePrivateFolders(FolderOf(logPath));
    fd = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, kFileMode);
  }
  return fd;
}

std::string OldFileName(int number) { return logPath + "." + std::to_string(number); }

// Only a regular file is rotated; standard error, a FIFO or a device is not.
void RotateWhenFull() {
  struct stat status;
  if (logFd == STDERR_FILENO || fstat(logFd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size < kRotateAtBytes) {
    return;
  }
  CloseLogFile();
  for (int number = kOldFilesKept - 1; number >= 1; --number) {
    rename(OldFileName(number).c_str(), OldFileName(number + 1).c_str());
  }
  rename(logPath.c_str(), OldFileName(1).c_str());
  logFd = OpenLogFile();
}

const char* LevelWord(LogLevel level) {
  switch (level) {
    case LogLevel::kWarning: return "warning";
    case LogLevel::kError: return "error";
    case LogLevel::kInfo: break;
  }
  return "info";
}

size_t FormatTimeAndLevel(char* line, LogLevel level, const char* part) {
  const time_t now = std::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  const size_t length = std::strftime(line, kLineCapacity, "%Y-%m-%dT%H:%M:%S", &local);
  const int more = std::snprintf(line + length, kLineCapacity - length, " %s %s: ",
                                 LevelWord(level), part);
  return length + static_cast<size_t>(more > 0 ? more : 0);
}

void ChooseLogPath(const char* path, const char* program) {
  CloseLogFile();
  logPath = path != nullptr ? std::string(path) : DefaultLogPath(program);
  pathChosen = true;
}

}  // namespace

void SetEventLogPath(const char* path, const char* program) {
  const std::lock_guard<std::mutex> hold(logLock);
  ChooseLogPath(path, program);
}

std::string EventLogPath() {
  const std::lock_guard<std::mutex> hold(logLock);
  if (!pathChosen) ChooseLogPath(nullptr, kDefaultProgram);
  return logPath;
}

void LogEvent(LogLevel level, const char* part, const char* format, ...) {
  const std::lock_guard<std::mutex> hold(logLock);
  if (!pathChosen) ChooseLogPath(nullptr, kDefaultProgram);
  if (logFd < 0) logFd = OpenLogFile();
  if (logFd < 0) return;
  RotateWhenFull();
  if (logFd < 0) return;

  char line[kLineCapacity];
  size_t length = std::min(FormatTimeAndLevel(line, level, part), kLineCapacity - 2);
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(line + length, kLineCapacity - 1 - length, format, arguments);
  va_end(arguments);
  if (written > 0) length = std::min(length + static_cast<size_t>(written), kLineCapacity - 2);
  for (size_t index = 0; index < length; ++index) {
    if (line[index] == '\n' || line[index] == '\r') line[index] = ' ';
  }
  line[length++] = '\n';
  // One write, so that lines of two processes sharing the file never mix;
  // a full pipe or disk drops the line rather than wait.
  if (write(logFd, line, length) < 0 && errno != EAGAIN) {
    CloseLogFile();
  }
}
