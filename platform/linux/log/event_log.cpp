// Linux: the event log's file, opened for appending without blocking,
// rotated by size, and given up quietly where it cannot be written.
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
#include <mutex>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/log/log_line.h"

namespace {

constexpr off_t kRotateAtBytes = 1 << 20;
constexpr int kOldFilesKept = 3;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
constexpr char kDefaultProgram[] = "telvorant";

// The station thread and the windows' thread both log; a line is written
// whole under this lock, and the file is opened and rotated under it.
std::mutex logLock;
std::string logPath;
bool pathChosen = false;
// A path the user gave may be a link (/dev/stderr is one); the default
// path's file is opened only as itself.
bool followLinks = false;
bool rotationGivenUp = false;
int logFd = -1;

// Without XDG_STATE_HOME and HOME: a folder of this user's own in the
// temporary folder, made 0700 and taken only when it is a real folder (not a
// link), ours and private, so that no other user can plant the log or read
// it. Empty, and no log, when it is not.
std::string PrivateTemporaryFolder() {
  const char* temporary = std::getenv("TMPDIR");
  const std::string folder = std::string(temporary != nullptr && temporary[0] == '/' ? temporary
                                                                                      : "/tmp") +
                             "/telvorant-" + std::to_string(getuid());
  mkdir(folder.c_str(), kFolderMode);
  struct stat status;
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != getuid() || (status.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

std::string DefaultLogPath(const char* program) {
  std::string folder = TelvorantStateFolder();
  if (folder.empty()) folder = PrivateTemporaryFolder();
  return folder.empty() ? std::string() : folder + "/" + program + ".log";
}

void CloseLogFile() {
  if (logFd >= 0 && logFd != STDERR_FILENO) close(logFd);
  logFd = -1;
}

int OpenLogFile() {
  if (logPath == "-") return STDERR_FILENO;
  if (logPath.empty()) return -1;
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC |
                    (followLinks ? 0 : O_NOFOLLOW);
  int fd = open(logPath.c_str(), flags, kFileMode);
  if (fd < 0 && errno == ENOENT) {
    CreatePrivateFolders(FolderOf(logPath));
    fd = open(logPath.c_str(), flags, kFileMode);
  }
  return fd;
}

std::string OldFileName(int number) { return logPath + "." + std::to_string(number); }

// The line of `format` and its arguments, written whole; under logLock.
void WriteLine(LogLevel level, const char* part, const char* format, va_list arguments) {
  char line[kLogLineCapacity];
  const size_t length = FormatLogLine(line, level, part, format, arguments);
  // One write, so that lines of two processes sharing the file never mix;
  // a full pipe or disk drops the line rather than wait.
  if (write(logFd, line, length) < 0 && errno != EAGAIN) {
    CloseLogFile();
  }
}

TELVORANT_PRINTF(3, 4) void WriteLineOf(LogLevel level, const char* part, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(level, part, format, arguments);
  va_end(arguments);
}

// Only a regular file is rotated; standard error, a FIFO or a device is not.
// A rename that fails (a folder in the way, a folder that cannot be written)
// ends the rotation before an older file is overwritten: the log then grows
// in its file for the rest of the run, and says why once.
void RotateWhenFull() {
  struct stat status;
  if (rotationGivenUp || logFd == STDERR_FILENO || fstat(logFd, &status) != 0 ||
      !S_ISREG(status.st_mode) || status.st_size < kRotateAtBytes) {
    return;
  }
  CloseLogFile();
  int failure = 0;
  for (int number = kOldFilesKept - 1; number >= 0 && failure == 0; --number) {
    const std::string from = number == 0 ? logPath : OldFileName(number);
    if (rename(from.c_str(), OldFileName(number + 1).c_str()) != 0 && errno != ENOENT) {
      failure = errno;
    }
  }
  logFd = OpenLogFile();
  if (failure != 0 && logFd >= 0) {
    rotationGivenUp = true;
    WriteLineOf(LogLevel::kWarning, "log", "%s not rotated: %s; the log grows in it",
                logPath.c_str(), std::strerror(failure));
  }
}

void ChooseLogPath(const char* path, const char* program) {
  CloseLogFile();
  logPath = path != nullptr ? std::string(path) : DefaultLogPath(program);
  followLinks = path != nullptr;
  rotationGivenUp = false;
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
  va_list arguments;
  va_start(arguments, format);
  WriteLine(level, part, format, arguments);
  va_end(arguments);
}
