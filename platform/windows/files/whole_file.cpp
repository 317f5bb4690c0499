// Windows: the text goes into a hidden temporary in the same folder (a
// leading dot, as on Linux, so folder followers pass it by), is flushed, and
// replaces the file in one move that is written through.
#include "platform/files/whole_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/folder_of.h"
#include "platform/win_types.h"
#include "system/paths.h"

namespace {

// Replaces a file's contents through a temporary beside it, and reads a file whole into a string.
// ReplaceFileWhole leaves the old file in place until the new text is written and flushed; a
// failure before the move removes the temporary instead. Failures return false with errno set from
// the system's error code by this mapping.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EACCES;
  }
}

// Must directly follow the failed call, before another one changes the last error.
bool Failed() {
  errno = ErrnoOf(GetLastError());
  return false;
}

// The process number keeps two programs apart and the counter two calls: for b.txt in process 42
// the first name is ".b.txt.42-1". Staying in the target's folder lets the move be a rename within
// one volume.
std::string TemporaryName(const std::string& path) {
  const size_t separator = path.find_last_of(kPathSeparators);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const std::string folder = separator == std::string::npos ? "." : FolderOf(path);
  static unsigned counter = 0;
  return folder + kPathSeparator + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++counter);
}

bool WriteAll(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const DWORD part = static_cast<DWORD>(std::min<size_t>(text.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, text.data(), part, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view text) {
  const std::string temporary = TemporaryName(path);
  const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed();
  const bool written = WriteAll(file, text) && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  // The move carries the attributes along, so without this the replaced file would end up hidden.
  SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!written || !MoveFileExA(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // After a failed write the code saved above counts, since closing and the attribute call may
    // have changed the last error.
    const DWORD failure = written ? GetLastError() : error;
    DeleteFileA(temporary.c_str());
    errno = ErrnoOf(failure);
    return false;
  }
  return true;
}

bool ReadFileWhole(const std::string& path, std::string& text) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed();
  // Checked before the first read, which could wait without end on a pipe or a console.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    errno = EINVAL;
    return false;
  }
  // Cleared this late, `text` keeps its old value when the file cannot be opened or is refused; a
  // read error further on leaves the part read so far.
  text.clear();
  char buffer[8192];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      errno = ErrnoOf(error);
      return false;
    }
    if (count == 0) break;
    text.append(buffer, count);
  }
  CloseHandle(file);
  return true;
}
