// Windows: the event log's file, opened for appending and shared with other
// copies of the program, by default %LOCALAPPDATA%\Telvorant\<program>.log.
#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/last_error.h"
#include "platform/log/log_file.h"
#include "platform/win_types.h"

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;
bool standardError = false;

HANDLE OpenAppending(const std::string& path) {
  return CreateFileA(path.c_str(), FILE_APPEND_DATA,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string DefaultLogPath(const char* program) {
  const std::string folder = TelvorantStateFolder();
  return (folder.empty() ? std::string(".") : folder) + "\\" + program + ".log";
}

void OpenLogFile(const std::string& path, bool) {
  standardError = path == "-";
  if (standardError) {
    logFile = GetStdHandle(STD_ERROR_HANDLE);
    return;
  }
  logFile = OpenAppending(path);
  if (logFile == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
    CreatePrivateFolders(FolderOf(path));
    logFile = OpenAppending(path);
  }
}

void CloseLogFile() {
  if (logFile != INVALID_HANDLE_VALUE && !standardError) CloseHandle(logFile);
  logFile = INVALID_HANDLE_VALUE;
}

bool LogFileIsOpen() { return logFile != INVALID_HANDLE_VALUE && logFile != nullptr; }

// One appending write, so that lines of two processes never mix.
void WriteLogFile(const char* line, size_t length) {
  DWORD written = 0;
  if (!WriteFile(logFile, line, static_cast<DWORD>(length), &written, nullptr)) CloseLogFile();
}

bool LogFileReaches(long long bytes) {
  LARGE_INTEGER size{};
  return !standardError && GetFileType(logFile) == FILE_TYPE_DISK &&
         GetFileSizeEx(logFile, &size) && size.QuadPart >= bytes;
}

// Another program may hold an old file without sharing its deletion, or keep
// one read-only: the move is refused, and the old file stays as it was.
const char* RenameLogFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ||
      GetLastError() == ERROR_FILE_NOT_FOUND) {
    return nullptr;
  }
  return ErrorReason(GetLastError(), 0);
}
