// The event log's path, lock and rotation, the same on every system; the
// file itself is the system's (log_file.h).
#include "platform/log/event_log.h"

#include <cstdarg>
#include <mutex>

#include "platform/log/log_file.h"
#include "platform/log/log_line.h"

namespace {

constexpr long long kRotateAtBytes = 1 << 20;
constexpr int kOldFilesKept = 3;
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

std::string OldFileName(int number) { return logPath + "." + std::to_string(number); }

// The line of `format` and its arguments, written whole; under logLock.
void WriteLine(LogLevel level, const char* part, const char* format, va_list arguments) {
  char line[kLogLineCapacity];
  WriteLogFile(line, FormatLogLine(line, level, part, format, arguments));
}

TELVORANT_PRINTF(3, 4) void WriteLineOf(LogLevel level, const char* part, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(level, part, format, arguments);
  va_end(arguments);
}

// A rename that fails (a folder in the way, a folder that cannot be written,
// a file another program holds) ends the rotation before an older file is
// overwritten: the log then grows in its file for the rest of the run, and
// says why once.
void RotateWhenFull() {
  if (rotationGivenUp || logPath == "-" || !LogFileReaches(kRotateAtBytes)) return;
  CloseLogFile();
  std::string failure;
  for (int number = kOldFilesKept - 1; number >= 0 && failure.empty(); --number) {
    const char* reason =
        RenameLogFile(number == 0 ? logPath : OldFileName(number), OldFileName(number + 1));
    if (reason != nullptr) failure = reason;
  }
  OpenLogFile(logPath, followLinks);
  if (!failure.empty() && LogFileIsOpen()) {
    rotationGivenUp = true;
    WriteLineOf(LogLevel::kWarning, "log", "%s not rotated: %s; the log grows in it",
                logPath.c_str(), failure.c_str());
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
  if (!LogFileIsOpen() && !logPath.empty()) OpenLogFile(logPath, followLinks);
  if (!LogFileIsOpen()) return;
  RotateWhenFull();
  if (!LogFileIsOpen()) return;
  va_list arguments;
  va_start(arguments, format);
  WriteLine(level, part, format, arguments);
  va_end(arguments);
}
