// Windows: the event log's file, opened for appending and shared with other
// copies of the program, rotated by size, and given up quietly where it
// cannot be written. By default %LOCALAPPDATA%\Telvorant\<program>.log.
#include "platform/log/event_log.h"

#include <cstdarg>
#include <mutex>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/log/log_line.h"

namespace {

constexpr LONGLONG kRotateAtBytes = 1 << 20;
constexpr int kOldFilesKept = 3;
constexpr char kDefaultProgram[] = "telvorant";

// The station thread and the windows' thread both log; a line is written
// whole under this lock, and the file is opened and rotated under it.
std::mutex logLock;
std::string logPath;
bool pathChosen = false;
HANDLE logFile = INVALID_HANDLE_VALUE;

std::string DefaultLogPath(const char* program) {
  const std::string folder = TelvorantStateFolder();
  return (folder.empty() ? std::string(".") : folder) + "\\" + program + ".log";
}

bool IsStandardError() { return logPath == "-"; }

void CloseLogFile() {
  if (logFile != INVALID_HANDLE_VALUE && !IsStandardError()) CloseHandle(logFile);
  logFile = INVALID_HANDLE_VALUE;
}

HANDLE OpenAppending() {
  return CreateFileA(logPath.c_str(), FILE_APPEND_DATA,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenLogFile() {
  if (IsStandardError()) return GetStdHandle(STD_ERROR_HANDLE);
  HANDLE file = OpenAppending();
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
    CreatePrivateFolders(FolderOf(logPath));
    file = OpenAppending();
  }
  return file;
}

std::string OldFileName(int number) { return logPath + "." + std::to_string(number); }

// Only a regular file is rotated; standard error or a device is not.
void RotateWhenFull() {
  LARGE_INTEGER size{};
  if (IsStandardError() || GetFileType(logFile) != FILE_TYPE_DISK ||
      !GetFileSizeEx(logFile, &size) || size.QuadPart < kRotateAtBytes) {
    return;
  }
  CloseLogFile();
  for (int number = kOldFilesKept - 1; number >= 1; --number) {
    MoveFileExA(OldFileName(number).c_str(), OldFileName(number + 1).c_str(),
                MOVEFILE_REPLACE_EXISTING);
  }
  MoveFileExA(logPath.c_str(), OldFileName(1).c_str(), MOVEFILE_REPLACE_EXISTING);
  logFile = OpenLogFile();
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
  if (logFile == INVALID_HANDLE_VALUE) logFile = OpenLogFile();
  if (logFile == INVALID_HANDLE_VALUE) return;
  RotateWhenFull();
  if (logFile == INVALID_HANDLE_VALUE) return;

  char line[kLogLineCapacity];
  va_list arguments;
  va_start(arguments, format);
  const size_t length = FormatLogLine(line, level, part, format, arguments);
  va_end(arguments);
  // One appending write, so that lines of two processes never mix.
  DWORD written = 0;
  if (!WriteFile(logFile, line, static_cast<DWORD>(length), &written, nullptr)) {
    CloseLogFile();
  }
}
